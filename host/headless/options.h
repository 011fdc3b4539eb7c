#pragma once
// The command line of paddle13-headless.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/common/key_script.h"
#include "platform/machine.h"

// A picture of the screen as shown at a machine time.
struct PngRequest {
  MachineTime when;
  std::string path;
};

struct HeadlessOptions {
  std::string keys_path;            // --keys: the key script, none when empty
  std::vector<std::string> holds;   // --hold: keys held when the program starts
  // --until: when the run is ended the orderly way; none: the key script's
  // own end (ReplayDeadline).
  std::optional<MachineTime> until;
  std::string trace_path;
  std::vector<PngRequest> pngs;
  std::string gif_path;
  bool window_shape = false;        // --aspect 4:3: PNGs and the GIF at the window's shape
  std::string wav_path;
  std::string self_path;            // empty: the tool's own executable
  std::string cwd;                  // empty: the process's current directory
  std::optional<uint32_t> heap_bytes;  // none: the machine's default
  bool check_invariants = false;    // --check-invariants: the game's state after every tick
  MachineTime memory_report = 0;    // --memory-report: interval of memory lines, 0 for none
  bool help = false;                // --help: print the usage and run nothing
};

// Reads argv[1..]; false with a message naming the bad argument.
bool ParseHeadlessOptions(int argc, const char* const* argv, HeadlessOptions& options, std::string& error);
// The usage text.
const char* HeadlessUsage();
