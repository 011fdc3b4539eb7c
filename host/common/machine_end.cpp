/*
 * Captures the machine's state as a run leaves it and turns part of that into a one-line report.
 * TakeEndRecord reads the live chips, interrupt vectors and BIOS data area, so it has to run
 * before anything else changes them. EndRecordLine and WriteEndRecord work from the record alone;
 * the tick counts and waiting keystrokes stay in it and are left out of the line.
 */
#include "host/common/machine_end.h"

#include <cstdio>

#include "host/common/hex_text.h"
#include "platform/chips/pit.h"
#include "platform/chips/vga.h"
#include "platform/firmware/firmware.h"
#include "platform/memory.h"

namespace {

// The keystrokes waiting in the firmware's buffer, oldest first, as scan
// code << 8 | character.
std::vector<uint16_t> KeyBuffer() {
  // Low byte first: 61h followed by 1Eh reads as 1E61h.
  const auto word = [](uint16_t offset) {
    return static_cast<uint16_t>(MemB(kBiosDataSegment, offset) | MemB(kBiosDataSegment, offset + 1) << 8);
  };
  std::vector<uint16_t> keys;
  uint16_t head = word(kKeyBufferHead);
  const uint16_t tail = word(kKeyBufferTail);
  // Equal head and tail mean an empty buffer. The guard ends the walk after 16 words if the
  // pointers never meet, as with an even head and an odd tail.
  for (int guard = 0; head != tail && guard < 16; ++guard) {
    keys.push_back(word(head));
    head = static_cast<uint16_t>(head + 2);
    if (head >= kKeyBufferEnd) head = kKeyBufferStart;
  }
  return keys;
}

}  // namespace

const char* EndedByName(EndedBy ended_by) {
  switch (ended_by) {
    case EndedBy::Program: return "program";
    case EndedBy::Host: return "host";
    case EndedBy::Reset: return "reset";
  }
  return "program";
}

const char* VectorOwner(uint8_t number) {
  InterruptHandler firmware = number == 0x08 ? BiosTimerHandler : BiosKeyboardHandler;
  return MachineVector(number) == firmware ? "firmware" : "program";
}

uint32_t PitCountedDivisor() { return PitCounts(PitDivisor(0)); }

EndRecord TakeEndRecord(const RunResult& result) {
  EndRecord end;
  end.result = result;
  end.video_mode = VgaMode();
  end.pit_divisor = PitCountedDivisor();
  end.vector08 = VectorOwner(0x08);
  end.vector09 = VectorOwner(0x09);
  end.ticks = MachineProgramInterrupts(0);
  end.bios_ticks = MemL(kBiosDataSegment, kTimerCount);
  end.irq0 = PitIrqCount();
  end.key_buffer = KeyBuffer();
  return end;
}

std::string EndRecordLine(const EndRecord& end) {
  std::string line = "exit_code=" + std::to_string(end.result.exit_code) + " ended_by=" +
                     EndedByName(end.result.ended_by) + " video_mode=";
  AppendHex(line, end.video_mode, 2, true);
  return line + " pit_divisor=" + std::to_string(end.pit_divisor) + " vector08=" + end.vector08 +
         " vector09=" + end.vector09 + "\n";
}

bool WriteEndRecord(const std::string& path, const EndRecord& end) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  const std::string record = EndRecordLine(end);
  const bool written = std::fwrite(record.data(), 1, record.size(), f) == record.size();
  // fclose comes first so that the stream is closed even after a short write; its result counts
  // because buffered bytes may fail only when flushed here.
  return std::fclose(f) == 0 && written;
}
