#pragma once
// The machine's firmware: the video services of interrupt 10h, the keyboard
// services of interrupt 16h, the data area at 0040:0000 and the default
// handlers of IRQ 0 (time of day) and IRQ 1 (keyboard).
#include <cstdint>
#include <span>

#include "platform/devices.h"
#include "platform/memory.h"

inline constexpr uint16_t kBiosDataSegment = 0x0040;
inline constexpr uint16_t kShiftFlags1 = 0x17;       // right/left Shift, Ctrl, Alt, lock states
inline constexpr uint16_t kShiftFlags2 = 0x18;       // left Ctrl/Alt, SysReq, pause, lock keys held
inline constexpr uint16_t kKeyBufferHead = 0x1A;
inline constexpr uint16_t kKeyBufferTail = 0x1C;
inline constexpr uint16_t kKeyBufferStart = 0x1E;
inline constexpr uint16_t kKeyBufferEnd = 0x3E;
inline constexpr uint16_t kCurrentVideoMode = 0x49;
inline constexpr uint16_t kTimerCount = 0x6C;        // ticks since midnight
inline constexpr uint16_t kTimerOverflow = 0x70;     // midnight passed
inline constexpr uint16_t kKeyboardStatus3 = 0x96;   // E0/E1 prefix seen, right Ctrl/Alt
inline constexpr uint32_t kTicksPerDay = 0x1800B0;

// Power-on: the data area, the ROM font, the default vectors 08h and 09h.
void FirmwareReset();
// INT 10h AX=1130h BH=03h: the ROM's 8x8 character table (256 glyphs).
FarPointer BiosFont8x8();
// INT 10h AH=00h: sets a video mode; the screen is cleared and the DAC loaded
// with the mode's default colours.
void BiosSetVideoMode(uint8_t mode);
// INT 10h AX=1017h: reads count DAC registers from first into buffer (RGB).
void BiosReadDacBlock(uint8_t first, uint16_t count, uint8_t* buffer);
// INT 16h AH=01h: whether a keystroke waits in the buffer; it stays there.
bool BiosKeyAvailable();
// INT 16h AH=00h: takes the next keystroke (scan code high, character low);
// 0 when the buffer is empty (the real service would wait).
uint16_t BiosReadKey();
// The default IRQ 0 handler: counts the time of day, sends the EOI.
void BiosTimerHandler();
// The default IRQ 1 handler: reads and acknowledges the byte, keeps the shift
// flags and the keystroke buffer; Ctrl+Alt+Del resets the machine.
void BiosKeyboardHandler();
// Hosts, before the program starts: a key went down before it, the firmware
// handled its make code and whoever started the program took the keystroke.
void FirmwareKeyHeldAtStart(std::span<const uint8_t> make_bytes);

// Not modelled: video services other than the ones above (teletype output,
// cursor, palette loads; any other mode sets text mode), keyboard services
// other than 00h and 01h and the wait of 00h, the timer handler's INT 1Ch and
// diskette motor count, Ctrl+Break, Print Screen, SysReq, the keyboard LEDs.
