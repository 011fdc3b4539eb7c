#pragma once
// What a clock paced by the host's time does the same on every host: machine
// time moves only to the times the machine asks for, as on the virtual clock,
// and a key posted by the host leaves the keyboard at a whole millisecond of
// machine time that the post's mark (the machine time the host's time had
// reached) fixes. The same bytes at the same times replay the game exactly
// on the virtual clock. The host brings the waiting.
#include "platform/machine.h"

// The machine may run this far ahead of the host's time before it waits, so
// that a run of port accesses (a microsecond each) does not wait at each one.
inline constexpr MachineTime kPacedLead = kPicosecondsPerMillisecond;
// Advances this short are an instruction's own bus time, inside which the
// machine cannot stop for a key without running the program differently from
// a run whose key byte was scheduled there from the start.
inline constexpr MachineTime kPacedBusStride = 2 * kPicosecondsPerMicrosecond;

class PacedPosts {
 public:
  // Power-on: no post yet.
  void Reset();
  // Where a wait from machine time now towards t must end, given the mark of
  // the oldest post not yet taken (kNoDeadline: none): at t, or at the time
  // that post leaves at, as it would for a key byte scheduled there from the
  // start. kNoDeadline: nowhere, a wait for ever with nothing posted.
  MachineTime WaitTarget(MachineTime t, MachineTime now, MachineTime first_mark) const;
  // The machine takes a post of this mark at machine time now: the time its
  // bytes leave at, which later posts keep their distance from.
  MachineTime Take(MachineTime mark, MachineTime now);

 private:
  MachineTime PostTime(MachineTime mark, MachineTime now) const;

  MachineTime last_key_time_ = 0;  // when the last post's bytes left
  MachineTime last_posted_ = 0;    // and the whole millisecond it was posted in
};
