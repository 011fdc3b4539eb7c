#include "platform/chips/keyboard_controller.h"

#include <algorithm>
#include <deque>

#include "platform/chips/pic.h"
#include "platform/chips/speaker.h"

namespace {

constexpr uint8_t kOutputBufferFull = 0x01;

// Bytes queued for one time, kept as a count so that a long key script
// queued at once costs a byte a byte.
struct PendingRun {
  MachineTime when;
  uint64_t count;
};

struct Controller {
  uint8_t data = 0;
  bool output_full = false;
  MachineTime last_arrival = -kKeyboardByteTime;
  std::deque<PendingRun> pending;  // in the order the keyboard sends them
  std::deque<uint8_t> pending_bytes;
  uint8_t system_control = 0;
};

Controller g_kbc;

// The keyboard holds its next byte until the controller's buffer is read, and
// the serial line carries at most one byte a millisecond.
void ScheduleNext() {
  if (g_kbc.pending.empty() || g_kbc.output_full) {
    MachineCancelEvent(KeyboardControllerEvent);
    return;
  }
  MachineTime when = std::max(g_kbc.pending.front().when, g_kbc.last_arrival + kKeyboardByteTime);
  MachineScheduleEvent(KeyboardControllerEvent, when);
}

}  // namespace

void KeyboardControllerReset() {
  g_kbc.data = 0;
  g_kbc.output_full = false;
  g_kbc.last_arrival = -kKeyboardByteTime;
  g_kbc.pending.clear();
  g_kbc.pending_bytes.clear();
  g_kbc.system_control = 0;
}

uint8_t KeyboardControllerRead(uint16_t port) {
  if (port == kKeyboardData) {
    bool was_full = g_kbc.output_full;
    g_kbc.output_full = false;
    if (was_full) ScheduleNext();
    return g_kbc.data;
  }
  if (port == kSystemControl) return g_kbc.system_control;
  if (port == kKeyboardStatus) return g_kbc.output_full ? kOutputBufferFull : 0;
  return 0xFF;
}

bool KeyboardControllerWrite(uint16_t port, uint8_t value) {
  if (port != kSystemControl) return false;
  uint8_t before = g_kbc.system_control;
  g_kbc.system_control = value;
  // The rising edge of bit 7 clears the keyboard's latch, freeing it for the next byte.
  if ((value & kKeyboardAcknowledge) && !(before & kKeyboardAcknowledge)) {
    g_kbc.output_full = false;
    ScheduleNext();
  }
  if ((value ^ before) & (kSpeakerGate | kSpeakerData)) SpeakerUpdate();
  return true;
}

void KeyboardControllerQueue(MachineTime when, uint8_t byte) {
  // Bytes keep the order in which they were sent; a byte sent for an earlier
  // time than one still queued leaves after it.
  if (!g_kbc.pending.empty()) when = std::max(when, g_kbc.pending.back().when);
  if (g_kbc.pending.empty() || g_kbc.pending.back().when != when) g_kbc.pending.push_back({when, 0});
  ++g_kbc.pending.back().count;
  g_kbc.pending_bytes.push_back(byte);
  ScheduleNext();
}

void KeyboardControllerEvent(MachineTime now) {
  if (g_kbc.pending.empty()) return;
  g_kbc.data = g_kbc.pending_bytes.front();
  g_kbc.pending_bytes.pop_front();
  if (--g_kbc.pending.front().count == 0) g_kbc.pending.pop_front();
  g_kbc.output_full = true;
  g_kbc.last_arrival = now;
  PicRaise(1);
  ScheduleNext();
}

void KeyboardControllerPreset(uint8_t byte) {
  g_kbc.data = byte;
  g_kbc.output_full = false;
}

uint8_t SystemControlPort() { return g_kbc.system_control; }
