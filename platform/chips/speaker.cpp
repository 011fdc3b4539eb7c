/*
 * Turns port 61h's gate and data bits and channel 2's divisor into speaker changes, telling the
 * observer only when the sound differs from g_speaker.
 */
#include "platform/chips/speaker.h"

#include "platform/chips/keyboard_controller.h"
#include "platform/machine_internal.h"
#include "platform/chips/pit.h"

namespace {

struct Speaker {
  bool on = false;
  uint32_t divisor = 0;
};

Speaker g_speaker;

}  // namespace

void SpeakerReset() { g_speaker = Speaker{}; }

void SpeakerUpdate() {
  uint8_t control = SystemControlPort();
  bool on = (control & (kSpeakerGate | kSpeakerData)) == (kSpeakerGate | kSpeakerData);
  uint32_t divisor = PitCounts(PitDivisor(2));
  // While the speaker is silent a new divisor is inaudible, so it is not reported.
  if (on == g_speaker.on && (!on || divisor == g_speaker.divisor)) return;
  g_speaker.on = on;
  g_speaker.divisor = divisor;
  if (MachineObserver* o = MachineObserverOrNull()) o->OnSpeaker(MachineNow(), on, divisor);
}
