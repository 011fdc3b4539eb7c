#pragma once
// The keyboard state service: a table of held keys kept by its own IRQ 1
// handler, the key-release wait at start and the Ctrl+Alt+Del exit.
#include <cstdint>

#include "platform/cpu.h"
#include "platform/runtime/runtime.h"

inline constexpr int kKeyTableEntries = 129;
inline constexpr uint8_t kScanEsc = 0x01;
inline constexpr uint8_t kScanCtrl = 0x1D;
inline constexpr uint8_t kScanAlt = 0x38;
inline constexpr uint8_t kScanLeft = 0x4B;
inline constexpr uint8_t kScanRight = 0x4D;
inline constexpr uint8_t kScanDel = 0x53;

// 1 while the key of that set-1 scan code is held.
extern uint8_t KeyTable[kKeyTableEntries];
// The keyboard handler found at program start.
extern InterruptHandler SavedKeyboardVector;
// The exit chain's head as KeyboardInstall found it.
extern ExitProcedure SavedExitChain;

// Start-up step: waits until no key is held, then remembers the keyboard vector.
void WaitForKeyRelease();
// Whether the firmware or the controller shows a key held.
bool AnyKeyHeld();
// Clears the table, hooks IRQ 1 and joins the exit chain.
void KeyboardInstall();
// Leaves the exit chain and puts the saved keyboard handler back.
void KeyboardRemove();
// The handler of IRQ 1 while the service is installed.
void KeyboardHandler();
