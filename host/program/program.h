#pragma once
// The program as its hosts start and read it: the one file of the hosts that
// knows the game's own headers.
#include "host/common/game_probe.h"

// The program's entry, for MachineRun.
void ProgramEntry();
// The picture file the program looks for in its folder.
const char* ProgramPictureFileName();
// The game probe that each host's main sets (SetGameProbe).
GameFacts ReadGameFacts();
