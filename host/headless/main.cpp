/*
 * Passes the command line and ProgramMain to HeadlessMain, whose result becomes the exit code.
 */
#include "game/startup.h"
#include "host/headless/headless.h"

int main(int argc, char** argv) { return HeadlessMain(argc, argv, ProgramMain); }
