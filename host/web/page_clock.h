#pragma once
// The machine on the page's clock: machine time follows the page's monotonic
// clock, and a wait gives the page back until it is due or an event handler
// of the page has handed the machine something.

// Starts the clock at the machine's present; call after MachineBoot.
void PageClockStart();
// An event handler handed the machine something: a waiting sleep ends now.
void PageClockWake();
