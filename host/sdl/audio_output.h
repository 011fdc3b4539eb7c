#pragma once
// The speaker through SDL's audio device: the machine's thread hands over its
// speaker events, SDL's audio thread renders them a fixed latency behind the
// machine's clock. Without a device the game plays on silently.
#include <SDL.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "host/common/speaker_audio.h"
#include "host/sdl/host_clock.h"
#include "platform/host.h"

class AudioOutput : public MachineObserver {
 public:
  explicit AudioOutput(const HostClock& clock) : clock_(clock) {}
  ~AudioOutput() override { Close(); }
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens and starts the device; on failure says so on stderr and stays silent.
  void Open();
  void Close();
  // From the machine's thread.
  void OnSpeaker(MachineTime t, bool on, uint32_t divisor) override;
  // The speaker goes on sounding to no one: the machine is not told.
  void SetMuted(bool muted) { muted_.store(muted); }
  // Percent of full loudness; 0 writes silence.
  void SetVolume(int percent) { volume_.store(percent); }
  // While the machine's clock stands still, so does the device: a tone held
  // at the pause must not ring on.
  void SetPaused(bool paused);

 private:
  struct SpeakerEvent {
    MachineTime t;
    bool on;
    uint32_t divisor;
  };

  bool OpenDevice();
  static void Callback(void* self, Uint8* stream, int length);
  void Fill(int16_t* out, size_t count);

  const HostClock& clock_;
  SDL_AudioDeviceID device_ = 0;      // the window's thread's own
  std::atomic<bool> playing_{false};  // sound wanted and a device there (but while paused)
  std::atomic<bool> muted_{false};
  std::atomic<int> volume_{100};
  std::mutex lock_;
  std::vector<SpeakerEvent> pending_;  // under lock_
  // The audio thread's own.
  std::optional<SpeakerRenderer> renderer_;
  std::vector<float> block_;
};
