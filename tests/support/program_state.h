#pragma once
// What tests and benchmarks set up before they call into the program: its
// globals as a run starts, and the screens and state in which play runs.

// Every global of game/, graphics/, picture/ and services/ back to its start
// value, zero, as the run-time library's start-up leaves it. MachineBoot
// resets the machine and the run-time library; this is the program's half.
// A module's private variables are set by its own entry points before they
// are read, so they need no reset.
void ResetProgram();

// What start-up leaves for drawing, without a picture: mode 13h, the
// BackgroundBuffer holding a pattern of indices 16-255 (no sprite or text
// colour is among them), the BackBuffer a copy of it, the firmware's font.
void SetUpScreens();

// The program as the attract mode hands it to play: the screens above, the
// timer's and keyboard's start-up steps taken, the paddle at 10, the ball at
// (33, 44) moving left and down, a frame ready, DemoMode set, and the attract
// mode's score 5, best score 7, "BRAVO !" and PaddleHit cue still there.
void SetUpEndOfAttractMode();
