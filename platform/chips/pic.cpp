#include "platform/chips/pic.h"

namespace {

struct Pic {
  uint8_t requested = 0;   // IRR
  uint8_t in_service = 0;  // ISR
  uint8_t mask = 0;        // IMR
  int init_words_left = 0;
};

Pic g_pic;

constexpr uint8_t kInitCommand = 0x10;
constexpr uint8_t kSpecificEoi = 0x60;

}  // namespace

void PicReset() { g_pic = Pic{}; }

uint8_t PicRead(uint16_t port) {
  if (port == kPicData) return g_pic.mask;
  return g_pic.requested;
}

bool PicWrite(uint16_t port, uint8_t value) {
  if (port == kPicData) {
    // ICW2..ICW4 after a re-initialisation; the vector base stays the PC's.
    if (g_pic.init_words_left > 0) {
      --g_pic.init_words_left;
      return false;
    }
    g_pic.mask = value;
    return true;
  }
  if (value & kInitCommand) {
    g_pic = Pic{};
    g_pic.init_words_left = (value & 0x01) ? 3 : 2;
    return true;
  }
  if (value == kEndOfInterrupt) {
    // A non-specific EOI ends the highest-priority interrupt in service.
    for (int irq = 0; irq < 8; ++irq) {
      if (g_pic.in_service & (1u << irq)) {
        g_pic.in_service = static_cast<uint8_t>(g_pic.in_service & ~(1u << irq));
        return true;
      }
    }
    return true;
  }
  if ((value & 0xF8) == kSpecificEoi) {
    g_pic.in_service = static_cast<uint8_t>(g_pic.in_service & ~(1u << (value & 7)));
    return true;
  }
  // OCW3 and the other OCW2 commands: rotation, priority, no-operation.
  return false;
}

void PicRaise(int irq) { g_pic.requested = static_cast<uint8_t>(g_pic.requested | (1u << irq)); }

int PicPendingIrq() {
  // Asked at every interrupt point, and nearly always nothing is requested.
  if ((g_pic.requested & ~g_pic.mask) == 0) return -1;
  for (int irq = 0; irq < 8; ++irq) {
    uint8_t bit = static_cast<uint8_t>(1u << irq);
    // An interrupt in service holds off its own line and every lower one.
    if (g_pic.in_service & bit) return -1;
    if ((g_pic.requested & bit) && !(g_pic.mask & bit)) return irq;
  }
  return -1;
}

void PicAcknowledge(int irq) {
  uint8_t bit = static_cast<uint8_t>(1u << irq);
  g_pic.requested = static_cast<uint8_t>(g_pic.requested & ~bit);
  g_pic.in_service = static_cast<uint8_t>(g_pic.in_service | bit);
}

uint8_t PicInService() { return g_pic.in_service; }
