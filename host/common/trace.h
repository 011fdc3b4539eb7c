#pragma once
// The run's trace as JSON Lines: every presented frame with the game's state,
// every speaker tone, every console line, every port write the machine does
// not carry out, and last how the run ended.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/common/machine_end.h"
#include "host/common/output_file.h"
#include "platform/host.h"

// Machine time in milliseconds as an exact decimal number ("1234.5").
std::string FormatMilliseconds(MachineTime t);
// A code page 437 string as a quoted JSON string.
std::string JsonString(std::string_view cp437);
// The end record as the trace's exit event: one JSON object, no newline.
std::string TraceExitLine(const EndRecord& end);

class TraceWriter : public MachineObserver {
 public:
  TraceWriter() = default;
  ~TraceWriter() override;
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // Creates the file; false with a message when it cannot be created.
  bool Open(const std::string& path, std::string& error);
  // The program's presentation: a Move of the whole screen into video memory.
  void OnVideoMemoryMove(MachineTime t, uint32_t offset, uint32_t count) override;
  bool OnVideoMemoryMoveBegin() override;
  void OnVideoMemoryChange(MachineTime t, uint32_t offset, const uint8_t* incoming, uint32_t count) override;
  void OnVideoMode(MachineTime t, uint8_t mode) override;
  void OnSpeaker(MachineTime t, bool on, uint32_t divisor) override;
  void OnConsoleLine(MachineTime t, std::string_view text) override;
  // Something the program asked of the machine that it does not do.
  void OnUnmodelledPortWrite(MachineTime t, uint16_t port, uint8_t value) override;
  // A tone still sounding, then the exit event; puts the file in place; false
  // with a message when writing failed.
  bool Finish(const EndRecord& end, std::string& error);

 private:
  void Write(std::string line);
  // The CRC-32 of the frame in video memory, from the changes since the last
  // one where it can be.
  uint32_t ShownCrc(const uint8_t* shown);

  OutputFile file_;
  std::string frame_line_;  // kept so that its room is reused, frame after frame
  uint64_t frames_ = 0;
  uint32_t shown_crc_ = 0;
  bool shown_crc_known_ = false;       // false until a whole frame is read, and after a mode set
  bool move_told_ = false;             // the Move under way tells its changes
  std::vector<uint32_t> zeros_after_;  // by count: the multiplier for that many zero bytes
  bool tone_on_ = false;
  uint32_t tone_divisor_ = 0;
  MachineTime tone_start_ = 0;
};
