#include "platform/board.h"

#include "platform/chips/keyboard_controller.h"
#include "platform/chips/pic.h"
#include "platform/chips/pit.h"
#include "platform/chips/speaker.h"
#include "platform/chips/vga.h"
#include "platform/machine_internal.h"
#include "platform/ports_internal.h"

namespace {

struct Ports {
  uint16_t first = 0;
  uint16_t last = 0;
  PortRead read = nullptr;  // null: the device has no ports
  PortWrite write = nullptr;
};

struct Device {
  void (*reset)();
  Ports ports;
  DeviceEvent event = nullptr;  // null: the device keeps no time
  // The event raises no interrupt and shows only what the program alone
  // changes: the machine may take it early while the program sleeps.
  bool quiet = false;
  // Status ports that only the device's events change.
  uint16_t event_status[2] = {};
  // A status port that follows the device's timeline (0: none).
  uint16_t timeline_status = 0;
  StatusReadAt read_at = nullptr;
  StatusNextEdge next_edge = nullptr;
};

// Resets run in this order, and events due at one time too (the PIT's tick
// before the VGA's scan-out before a key byte).
const Device kBoard[] = {
    {.reset = PicReset, .ports = {kPicCommand, kPicData, PicRead, PicWrite}},
    {.reset = PitReset,
     .ports = {kPitChannel0, kPitControl, PitRead, PitWrite},
     .event = PitEvent},
    // A poll of the status goes from one retrace edge to the next, passing over
    // the display-enable bit's changes within each line (a retrace poll does
    // not test that bit).
    {.reset = VgaReset,
     .ports = {kAttributeController, kInputStatus1, VgaRead, VgaWrite},
     .event = VgaEvent,
     .quiet = true,
     .timeline_status = kInputStatus1,
     .read_at = VgaReadStatusAt,
     .next_edge = VgaNextRetraceEdge},
    {.reset = KeyboardControllerReset,
     .ports = {kKeyboardData, kKeyboardStatus, KeyboardControllerRead, KeyboardControllerWrite},
     .event = KeyboardControllerEvent,
     .event_status = {kKeyboardData, kKeyboardStatus}},
    // Driven through the keyboard controller's port 61h and PIT channel 2.
    {.reset = SpeakerReset, .ports = {}},
};

}  // namespace

void BoardPowerOn() {
  PortsClear();
  for (const Device& d : kBoard) {
    if (d.ports.read) PortsInstall(d.ports.first, d.ports.last, d.ports.read, d.ports.write);
    for (uint16_t port : d.event_status) {
      if (port != 0) PortsInstallEventStatus(port);
    }
    if (d.timeline_status != 0) PortsInstallTimelineStatus(d.timeline_status, d.read_at, d.next_edge);
    if (d.event) MachineInstallEvent(d.event, d.quiet);
  }
  for (const Device& d : kBoard) d.reset();
}

void BoardKeyByte(MachineTime when, uint8_t byte) { KeyboardControllerQueue(when, byte); }
