#pragma once
// The headless host: a program run on the virtual clock from a key script,
// with its trace, pictures, animation and sound written to files.
#include <string>
#include <vector>

#include "host/common/key_script.h"
#include "host/headless/options.h"
#include "platform/host.h"

// How a headless run went.
struct HeadlessOutcome {
  bool started = false;             // false: an output could not be created, nothing ran
  RunResult result;
  bool invariant_broken = false;    // --check-invariants found a fault, written to stderr
  std::vector<std::string> errors;  // outputs that could not be written
};

// Boots a machine on the virtual clock with the options' files, held keys and
// end time, sends the key bytes, runs entry and writes the outputs.
HeadlessOutcome RunHeadless(const HeadlessOptions& options, KeyScript key_bytes, void (*entry)());
// The tool's exit codes besides the program's own and kInvariantBroken (3).
inline constexpr int kHeadlessUsageError = 2;    // a bad option or key script; nothing ran
inline constexpr int kHeadlessOutputFailed = 4;  // an output could not be written in full

// The tool's whole command line: exit code 2 for a usage error or a bad key
// script, 3 for a broken invariant, 4 for an output not written, else the
// program's own exit code.
int HeadlessMain(int argc, const char* const* argv, void (*entry)());
