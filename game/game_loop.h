#pragma once
// Play, from the end of the attract mode to the end of the program.

// Installs the keyboard service and sets the values with which play begins.
void StartGame();
// Composes and presents a frame after each tick, sounds its cue; returns on Esc.
void RunGameLoop();
// Takes the pending cue and sounds its tone for 10 ms.
void SoundPendingCue();
// Removes the services, returns to text mode and ends with exit code 0.
[[noreturn]] void ShutDown();
