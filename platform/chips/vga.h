#pragma once
// The VGA adapter in the modes this machine knows: the DAC, the input status
// register with its retrace timeline, the attribute controller's overscan
// register and the video memory at A000:0000.
#include <cstdint>

#include "platform/devices.h"
#include "platform/machine.h"

inline constexpr uint16_t kAttributeController = 0x3C0;
inline constexpr uint16_t kDacReadIndex = 0x3C7;
inline constexpr uint16_t kDacWriteIndex = 0x3C8;
inline constexpr uint16_t kDacData = 0x3C9;
inline constexpr uint16_t kInputStatus1 = 0x3DA;
inline constexpr uint8_t kStatusDisplayDisabled = 0x01;
inline constexpr uint8_t kStatusVerticalRetrace = 0x08;
inline constexpr uint8_t kOverscanRegister = 0x11;
inline constexpr uint8_t kPaletteAddressSource = 0x20;

// 25.175 MHz dot clock, 800 dots a line, 449 lines a frame: 70.086 Hz.
inline constexpr int64_t kDotClockHz = 25'175'000;
inline constexpr int kDotsPerLine = 800;
inline constexpr int kVisibleDotsPerLine = 640;
inline constexpr int kLinesPerFrame = 449;
inline constexpr int kVisibleLines = 400;
inline constexpr int kRetraceStartLine = 412;
inline constexpr int kRetraceEndLine = 414;

// Power-on state: text mode, DAC black, border 0.
void VgaReset();
uint8_t VgaRead(uint16_t port);
// False for a write this model does not carry out.
bool VgaWrite(uint16_t port, uint8_t value);
// The schedule reached the VGA's next scan-out.
void VgaEvent(MachineTime now);
// The firmware's mode set: the adapter's side of it.
void VgaSetMode(uint8_t mode);
// The mode the adapter runs in (13h or 03h).
uint8_t VgaMode();
// The DAC's 768 six-bit components.
const uint8_t* VgaDac();
uint8_t* VgaDacForFirmware();
// The overscan colour and whether the attribute controller shows the picture.
uint8_t VgaBorder();
bool VgaDisplayEnabled();
// Start time of frame n of the timeline (frame 0 starts at power-on).
MachineTime VgaFrameStart(int64_t frame);
// The status register's value at a time.
uint8_t VgaStatusAt(MachineTime t);
// Reads the status register as of a time a poll waited for (resets the 3C0h flip-flop).
uint8_t VgaReadStatusAt(MachineTime t);
// The next retrace start or end after a time: when a poll of the status can see a change.
MachineTime VgaNextRetraceEdge(MachineTime t);

// Not modelled: the sequencer, graphics and CRT controllers (3C4h/3C5h,
// 3CEh/3CFh, 3D4h/3D5h), the miscellaneous output and feature control
// registers, the PEL mask (3C6h), the DAC state on 3C7h, the attribute
// palette's effect on the picture, planar modes and the text mode's picture.
