#pragma once
// The speaker through SDL's audio device: the machine hands over its speaker
// events, SDL's audio thread renders them a fixed latency behind the
// machine's clock. The device is open only while there is something to hear:
// it closes after a stretch of silence (an open device wakes its thread for
// every buffer, silent or not) and opens again at the next tone, on a thread
// of its own, so that neither the window nor the machine waits for the sound
// server. Without a device the game plays on silently.
#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "host/common/speaker_audio.h"
#include "host/common/paced_clock.h"
#include "platform/host.h"

class AudioOutput : public MachineObserver {
 public:
  explicit AudioOutput(PacedClock& clock) : clock_(clock) {}
  ~AudioOutput() override { Close(); }
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // Opens and starts the device; on failure says so on stderr and stays silent.
  void Open();
  // Closes the device and ends its keeper, waiting for them at most
  // kCloseWait: a device that does not answer (a sound server stopped, a
  // file that takes no more) is left behind, said on stderr. False then: the
  // keeper may still use this object and SDL's audio, so the process must
  // end without SDL_Quit and without destroying it.
  bool Close();
  static constexpr int kCloseWaitMs = 1000;
  // Called, from any thread, each time the sound goes for want of a device:
  // at Open, or when a device closed for a silence does not come back.
  void OnNoDevice(std::function<void()> said) { no_device_ = std::move(said); }
  // From the machine's thread.
  void OnSpeaker(MachineTime t, bool on, uint32_t divisor) override;
  // The machine's thread: whether the speaker's last word was on, with a
  // device to hear it.
  bool Sounding() const { return speaker_on_; }
  // The speaker goes on sounding to no one: the machine is not told.
  void SetMuted(bool muted) { muted_.store(muted); }
  // Percent of full loudness; 0 writes silence.
  void SetVolume(int percent) { volume_.store(percent); }
  // While the machine's clock stands still, so does the device: a tone held
  // at the pause must not ring on.
  void SetPaused(bool paused);

  // For the timing log: each tone's first edge after a silence, the host
  // time the machine reached it and the host time its sample went to the
  // device. Kept from KeepToneStarts on; read once the device is closed.
  struct ToneStart {
    HostTime edge;
    HostTime sample;
  };
  // And of every edge, how long after its time the machine told of it.
  std::vector<HostTime> EdgesTold();
  void KeepToneStarts() { keep_tones_ = true; }
  std::vector<ToneStart> ToneStarts();

 private:
  struct SpeakerEvent {
    MachineTime t;
    bool on;
    uint32_t divisor;
  };

  bool OpenDevice();
  // The keeper's loop: opens and closes the device as wanted.
  void Keep();
  bool WantOpen() const { return playing_.load() && !paused_ && sounding_; }
  static void Callback(void* self, Uint8* stream, int length);
  void Fill(int16_t* out, size_t count);
  void KeepToneStart(MachineTime now);
  static constexpr size_t kKeptTones = 100000;

  PacedClock& clock_;
  std::function<void()> no_device_;   // set before Open
  SDL_AudioDeviceID device_ = 0;      // the keeper's own once it runs
  std::atomic<bool> playing_{false};  // sound wanted and a device there (but while paused)
  std::atomic<bool> muted_{false};
  std::atomic<int> volume_{100};
  std::thread keeper_;
  std::mutex lock_;
  std::condition_variable keep_;      // the keeper waits on it, under lock_
  std::vector<SpeakerEvent> pending_;  // under lock_
  bool paused_ = false;                // under lock_
  bool sounding_ = true;               // under lock_: not silent long enough to close
  bool open_ = false;                  // under lock_: the device is open
  bool fresh_ = false;                 // under lock_: the device has just opened
  bool quit_ = false;                  // under lock_: the keeper is to end
  bool kept_ = false;                  // under lock_: the keeper has closed the device and ended
  bool left_behind_ = false;           // Close gave up waiting for the keeper
  std::condition_variable ended_;      // Close waits on it for kept_, under lock_
  // The audio thread's own.
  std::optional<SpeakerRenderer> renderer_;
  std::vector<float> block_;
  int64_t quiet_samples_ = 0;
  bool keep_tones_ = false;            // set before Open
  bool speaker_on_ = false;            // the machine's thread's own
  std::vector<ToneStart> tones_;       // under lock_
  std::vector<HostTime> told_;         // under lock_
};
