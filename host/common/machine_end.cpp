#include "host/common/machine_end.h"

#include <cstdio>

#include "platform/firmware/firmware.h"
#include "platform/chips/pit.h"
#include "platform/chips/vga.h"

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

uint32_t PitCountedDivisor() { return PitDivisor(0) == 0 ? 65536u : PitDivisor(0); }

std::string ExitRecord(const RunResult& result) {
  char line[160];
  std::snprintf(line, sizeof line, "exit_code=%d ended_by=%s video_mode=%02X pit_divisor=%u vector08=%s vector09=%s\n",
                result.exit_code, EndedByName(result.ended_by), VgaMode(), PitCountedDivisor(), VectorOwner(0x08),
                VectorOwner(0x09));
  return line;
}

bool WriteExitRecord(const std::string& path, const RunResult& result) {
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  const std::string record = ExitRecord(result);
  const bool written = std::fwrite(record.data(), 1, record.size(), f) == record.size();
  return std::fclose(f) == 0 && written;
}
