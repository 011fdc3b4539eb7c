#include "tests/support/machine_setup.h"

#include "platform/chips/pit.h"
#include "platform/ports.h"

namespace {

// Channel 0, low byte then high byte, mode 2 (rate generator), binary.
constexpr uint8_t kChannel0RateGenerator = 0x34;

}  // namespace

void ProgramPitChannel0(uint16_t divisor) {
  outb(kPitControl, kChannel0RateGenerator);
  outb(kPitChannel0, static_cast<uint8_t>(divisor & 0xFF));
  outb(kPitChannel0, static_cast<uint8_t>(divisor >> 8));
}
