#pragma once
// The headless host's key script: one event a line, "<ms> down|up|tap <Key>"
// or "<ms> byte <hex>", '#' starting a comment; turned into keyboard bytes
// with their machine times.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

// A tap holds its key this long before the release.
inline constexpr MachineTime kTapHold = 50 * kPicosecondsPerMillisecond;

// One byte the keyboard sends, and when.
struct ScriptedByte {
  MachineTime when;
  uint8_t byte;
};

// What a script failed on: its line (from 1) and why.
struct KeyScriptError {
  uint64_t line = 0;
  std::string message;
};

// The largest key script read: far beyond any played by hand or recorded, and
// small enough to hold in memory.
inline constexpr uint64_t kLargestKeyScript = uint64_t{256} << 20;

// Reads a key script file whole; false with "PATH: cause" in error. Only a
// regular file of at most kLargestKeyScript bytes is read, so a directory,
// device or FIFO is refused at once rather than waited on or read for ever.
bool ReadKeyScriptFile(const std::string& path, std::string& text, std::string& error);

// Parses a script into bytes in time order (bytes of one time in script
// order); false with the first bad line's error.
bool ParseKeyScript(std::string_view text, std::vector<ScriptedByte>& bytes, KeyScriptError& error);
// Reads and parses a key script file; false with one line in error, "PATH:
// cause" or "PATH:LINE: what is wrong there".
bool LoadKeyScript(const std::string& path, std::vector<ScriptedByte>& bytes, std::string& error);
// A time in milliseconds ("1500", "12.25") as machine time; false when it is
// not a non-negative decimal number of at most nine fractional digits.
bool ParseMilliseconds(std::string_view text, MachineTime& time);

// Script lines for keyboard bytes sent at one time, which ParseKeyScript
// turns back into the same bytes at the same time: "down" and "up" with the
// key's name where the bytes are a key's, "byte" lines for the rest.
std::string KeyScriptLines(MachineTime when, std::span<const uint8_t> bytes);

// Writes a key script as bytes are sent, so that a run cut short still leaves
// what it played.
class KeyScriptWriter {
 public:
  KeyScriptWriter() = default;
  ~KeyScriptWriter();
  KeyScriptWriter(const KeyScriptWriter&) = delete;
  KeyScriptWriter& operator=(const KeyScriptWriter&) = delete;

  // Creates the file with a comment line; false when it cannot be written.
  bool Open(const std::string& path, std::string_view comment);
  void Add(MachineTime when, std::span<const uint8_t> bytes);
  // Closes the file; false when any writing failed.
  bool Finish();

 private:
  FILE* file_ = nullptr;
  bool failed_ = false;
};
