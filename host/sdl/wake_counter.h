#pragma once
// The system's half of the window's wake-ups: what a post sets from any
// thread and the window's sleep waits on (wakeup.h's SleepForWakeup).

// Once, from WakeupInit; false when the system gives no such object.
bool WakeCounterInit();
// From any thread.
void WakeCounterPost();
