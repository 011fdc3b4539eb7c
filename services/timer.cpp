#include "services/timer.h"

#include "platform/firmware/dos.h"
#include "platform/chips/pic.h"
#include "platform/chips/pit.h"
#include "platform/ports.h"
#include "platform/runtime/runtime.h"

TickProcedure TickCallback = nullptr;
InterruptHandler SavedTimerVector = nullptr;
uint16_t TickPhase = 0;
uint8_t CallbackBusy = 0;

namespace {

// Channel 0, low byte then high byte, mode 2 (rate generator), binary.
constexpr uint8_t kChannel0RateGenerator = 0x34;
// Loaded as 0, the PIT counts 65,536: the firmware's 18.2 Hz.
constexpr uint16_t kFirmwareDivisor = 0;

// The exit chain's head as TimerStart found it, and whether TimerStart is in it.
ExitProcedure SavedTimerExit = nullptr;
bool TimerExitJoined = false;

void ProgramChannel0(uint16_t divisor) {
  outb(kPitControl, kChannel0RateGenerator);
  outb(kPitChannel0, static_cast<uint8_t>(divisor & 0xFF));
  outb(kPitChannel0, static_cast<uint8_t>(divisor >> 8));
}

// Whatever ends the program (Ctrl+Alt+Del, a run-time error, the host), the
// machine gets back the handler and the rate it had; after ShutDown's own
// TimerStop there is nothing left to undo.
void StopTimerAtExit() {
  ExitChain = SavedTimerExit;
  TimerExitJoined = false;
  if (DosGetInterruptVector(kTimerVector) == TimerHandler) TimerStop();
}

}  // namespace

void TimerInit() {
  SavedTimerVector = DosGetInterruptVector(kTimerVector);
  TimerExitJoined = false;
}

void TimerStart() {
  TickPhase = 0;
  if (TickCallback == nullptr) return;
  CallbackBusy = 0;
  // Joined before the vector is set, so no end of the program can find the
  // handler hooked and the exit procedure missing; a second start joins once.
  if (!TimerExitJoined) {
    SavedTimerExit = ExitChain;
    ExitChain = StopTimerAtExit;
    TimerExitJoined = true;
  }
  DosSetInterruptVector(kTimerVector, TimerHandler);
  ProgramChannel0(kTimerDivisor);
}

void TimerStop() {
  ProgramChannel0(kFirmwareDivisor);
  DosSetInterruptVector(kTimerVector, SavedTimerVector);
}

void TimerHandler() {
  const uint16_t before = TickPhase;
  TickPhase = static_cast<uint16_t>(TickPhase + kTimerDivisor);
  if (TickPhase < before) {
    // One call per 65,536 input cycles keeps the old handler at its own rate;
    // it sends the end-of-interrupt itself. The guard stands for the flags
    // that the interrupt pushes and the handler's IRET restores.
    InterruptsOff as_an_interrupt;
    SavedTimerVector();
  } else {
    outb(kPicCommand, kEndOfInterrupt);
  }
  if (CallbackBusy == 0) {
    CallbackBusy = 1;
    TickCallback();
    CallbackBusy = 0;
  }
}
