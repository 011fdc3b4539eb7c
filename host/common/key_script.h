#pragma once
// A key script: one event a line, "<ms> down|up|tap <Key>"
// or "<ms> byte <hex>", '#' starting a comment; turned into keyboard bytes
// with their machine times.
#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine.h"

// A tap holds its key this long before the release.
inline constexpr MachineTime kTapHold = 50 * kPicosecondsPerMillisecond;

// A replay's run is ended the orderly way no sooner than this after its start
// when nothing else says when: ten minutes of machine time.
inline constexpr MachineTime kDefaultUntil = 600000 * kPicosecondsPerMillisecond;
// How long a game that a script ends may still run after the script's last
// byte: Esc is seen at the next frame and Ctrl+Alt+Del at its byte, so a
// second is ample.
inline constexpr MachineTime kReplayGrace = 1000 * kPicosecondsPerMillisecond;

// One byte the keyboard sends, and when.
struct ScriptedByte {
  MachineTime when;
  uint8_t byte;
};

// A script's bytes in time order, held as runs of bytes of one time, so that
// a large script costs little more than its bytes.
class KeyScript {
 public:
  // Walks the bytes in time order, each as a ScriptedByte.
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = ScriptedByte;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = ScriptedByte;

    Iterator(const KeyScript* script, size_t run, size_t at) : script_(script), run_(run), byte_(at) {}
    ScriptedByte operator*() const { return {script_->runs_[run_].when, script_->bytes_[byte_]}; }
    Iterator& operator++() {
      if (++byte_ == script_->runs_[run_].end) ++run_;
      return *this;
    }
    bool operator==(const Iterator& other) const { return byte_ == other.byte_; }

   private:
    const KeyScript* script_;
    size_t run_;
    size_t byte_;
  };

  Iterator begin() const { return {this, 0, 0}; }
  Iterator end() const { return {this, runs_.size(), bytes_.size()}; }
  size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  // When its last byte is sent; 0 for an empty script.
  MachineTime LastTime() const { return runs_.empty() ? 0 : runs_.back().when; }
  // Adds bytes sent at a time no earlier than those added before.
  void Append(MachineTime when, std::span<const uint8_t> bytes);
  // Makes room for this many runs of one time and bytes, so that a large
  // script is not copied as it grows.
  void Reserve(size_t runs, size_t bytes) {
    runs_.reserve(runs);
    bytes_.reserve(bytes);
  }
  // The memory its runs and bytes take (room made for more is never touched).
  size_t HeldBytes() const { return runs_.size() * sizeof(Run) + bytes_.size(); }

 private:
  struct Run {
    MachineTime when;
    size_t end;  // one past the run's last byte in bytes_
  };
  std::vector<Run> runs_;
  std::vector<uint8_t> bytes_;
};

// When a replay of the script is ended if nothing else says: a grace after
// its last byte, so that a game the script ends ends by itself whatever its
// length, and never before kDefaultUntil, so that one that does not end the
// game is still seen for a while.
inline MachineTime ReplayDeadline(const KeyScript& script) {
  return std::max(kDefaultUntil, script.LastTime() + kReplayGrace);
}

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
// order), a leading UTF-8 byte-order mark skipped; false with the first bad
// line's error, which quotes at most kLongestQuote characters of the line,
// every byte other than printable ASCII escaped ("\x1b", "\0").
bool ParseKeyScript(std::string_view text, KeyScript& script, KeyScriptError& error);
// Reads and parses a key script file; false with one line in error, "PATH:
// cause" or "PATH:LINE: what is wrong there".
bool LoadKeyScript(const std::string& path, KeyScript& script, std::string& error);
// The most characters of a script's line that an error quotes.
inline constexpr size_t kLongestQuote = 60;
// A time in milliseconds ("1500", "12.25") as machine time; false when it is
// not a non-negative decimal number of at most nine fractional digits.
bool ParseMilliseconds(std::string_view text, MachineTime& time);

// Script lines for keyboard bytes sent at one time, which ParseKeyScript
// turns back into the same bytes at the same time: "down" and "up" with the
// key's name where the bytes are a key's, "byte" lines for the rest.
std::string KeyScriptLines(MachineTime when, std::span<const uint8_t> bytes);
