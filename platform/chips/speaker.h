#pragma once
// The PC speaker: sounds PIT channel 2's square wave while port 61h has both
// the gate and the data bit set.
#include <cstdint>

void SpeakerReset();
// Port 61h or channel 2 changed: tells the observer when the output changes.
void SpeakerUpdate();

// Not modelled: sound made by toggling port 61h bit 1 with channel 2's gate
// off, the cone's own response (the output is an ideal square wave).
