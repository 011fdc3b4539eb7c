/*
 * Installs ReadGameFacts as the game probe, then hands the command line to HeadlessMain.
 */
#include "host/headless/headless.h"
#include "host/program/program.h"

int main(int argc, char** argv) {
  SetGameProbe(ReadGameFacts);
  return HeadlessMain(argc, argv, ProgramEntry);
}
