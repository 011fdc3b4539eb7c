#pragma once
// The ports' poll detector, as the machine tells it what happened between reads.

// The next port read repeats nothing: an interrupt ran.
void PortsForgetLastRead();
