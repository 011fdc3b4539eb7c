#include "host/sdl/audio_output.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <span>

#include "host/sdl/quiet_sound_library.h"

namespace {

constexpr int kAudioBufferSamples = 512;
// The callback renders the speaker as it was this long ago: one buffer of
// 10.7 ms, the band-limited step's reach, room for the device clock to
// wander before it is pulled back (2 ms), and some 3 ms for the machine's
// lead and the window thread's own lateness. While the game is shown the
// machine catches up with real time only at each scan-out, so it may tell
// of a tone's first edge up to a VGA frame after its time: such a tone
// starts late but whole (Fill), and the window then runs the machine at
// each of its own waits until the speaker is off, so that the tone's later
// edges come in time.
constexpr MachineTime kAudioLatency = 17 * kPicosecondsPerMillisecond;
constexpr MachineTime kAudioResyncThreshold = 2 * kPicosecondsPerMillisecond;
// Silence this long closes the device: the game's tones last 10 ms and in
// play the next is most often a second or more away, the device opens again
// in milliseconds, and by then the last tone's tail has long been played
// (a buffer or two behind what was rendered).
constexpr int64_t kQuietSamplesBeforeClose = kSpeakerSampleRate / 20;
// A tone told late, or whose device opened slower than the latency, starts
// rendering this long before its first edge: late but whole, its edge's
// leading half included.
constexpr MachineTime kEdgeReach = kPicosecondsPerMillisecond;

}  // namespace

void AudioOutput::Open() {
  QuietSoundLibrary();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "paddle13: no audio (%s); playing without sound\n", SDL_GetError());
    if (no_device_) no_device_();
    return;
  }
  if (!OpenDevice()) {
    std::fprintf(stderr, "paddle13: no audio device (%s); playing without sound\n", SDL_GetError());
    if (no_device_) no_device_();
    return;
  }
  playing_.store(true);
  open_ = true;
  keeper_ = std::thread([this] { Keep(); });
}

bool AudioOutput::OpenDevice() {
  SDL_AudioSpec want{};
  want.freq = kSpeakerSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kAudioBufferSamples;
  want.callback = &AudioOutput::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) return false;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

bool AudioOutput::Close() {
  playing_.store(false);
  if (left_behind_) return false;
  if (!keeper_.joinable()) return true;
  // The keeper closes the device itself, so that a close that never returns
  // (SDL joins an audio thread stuck in a write) holds up only the keeper.
  std::unique_lock lock(lock_);
  quit_ = true;
  keep_.notify_one();
  if (!ended_.wait_for(lock, std::chrono::milliseconds(kCloseWaitMs), [this] { return kept_; })) {
    lock.unlock();
    std::fprintf(stderr, "paddle13: the audio device did not close within %d ms; leaving it behind\n",
                 kCloseWaitMs);
    keeper_.detach();
    left_behind_ = true;
    return false;
  }
  lock.unlock();
  keeper_.join();
  return true;
}

void AudioOutput::Keep() {
  pthread_setname_np(pthread_self(), "audio-keeper");
  std::unique_lock lock(lock_);
  for (;;) {
    keep_.wait(lock, [this] { return quit_ || WantOpen() != open_; });
    if (quit_) {
      lock.unlock();
      if (device_ != 0) SDL_CloseAudioDevice(device_);
      device_ = 0;
      lock.lock();
      kept_ = true;
      ended_.notify_all();
      return;
    }
    const bool open = WantOpen();
    lock.unlock();
    bool opened = false;
    if (open) {
      opened = OpenDevice();
      if (!opened) {
        std::fprintf(stderr, "paddle13: the audio device did not come back (%s); playing without sound\n",
                     SDL_GetError());
        playing_.store(false);
        if (no_device_) no_device_();
      }
    } else {
      SDL_CloseAudioDevice(device_);
      device_ = 0;
    }
    lock.lock();
    open_ = opened;
    // Set only now: the new device's first callback may already wait for the lock.
    fresh_ = opened;
  }
}

void AudioOutput::SetPaused(bool paused) {
  {
    std::lock_guard guard(lock_);
    paused_ = paused;
  }
  keep_.notify_one();
}

void AudioOutput::OnSpeaker(MachineTime t, bool on, uint32_t divisor) {
  speaker_on_ = false;
  if (!playing_.load()) return;
  speaker_on_ = on;
  bool wake = false;
  {
    std::lock_guard guard(lock_);
    pending_.push_back({t, on, divisor});
    if (keep_tones_ && told_.size() < kKeptTones) told_.push_back((clock_.PacedNow() - t) / 1000);
    wake = !sounding_;
    sounding_ = true;
  }
  if (wake) keep_.notify_one();
}

// Lock held, the renderer quiet, its events not yet given: where the first
// edge among them lands in this block, in the host's time.
void AudioOutput::KeepToneStart(MachineTime now) {
  const auto first = std::find_if(pending_.begin(), pending_.end(), [](const SpeakerEvent& e) { return e.on; });
  if (first == pending_.end() || tones_.size() >= kKeptTones) return;
  const SpeakerRenderer& renderer = *renderer_;
  // An edge already behind the renderer is heard at its next sample.
  const MachineTime at = std::max(first->t, renderer.NextSampleTime());
  const HostTime handed = clock_.WhenReached(now);
  tones_.push_back({clock_.WhenReached(first->t), handed + (at - renderer.NextSampleTime()) / 1000});
}

std::vector<HostTime> AudioOutput::EdgesTold() {
  std::lock_guard guard(lock_);
  return told_;
}

std::vector<AudioOutput::ToneStart> AudioOutput::ToneStarts() {
  std::lock_guard guard(lock_);
  return tones_;
}

void AudioOutput::Callback(void* self, Uint8* stream, int length) {
  auto* output = static_cast<AudioOutput*>(self);
  const size_t count = static_cast<size_t>(length) / sizeof(int16_t);
  if (!output->clock_.Booted()) {
    std::memset(stream, 0, static_cast<size_t>(length));
    return;
  }
  output->Fill(reinterpret_cast<int16_t*>(stream), count);
}

void AudioOutput::Fill(int16_t* out, size_t count) {
  const MachineTime now = clock_.PacedNow();
  const MachineTime target = now - kAudioLatency;
  if (!renderer_) renderer_.emplace(kSpeakerSampleRate, target);
  SpeakerRenderer& renderer = *renderer_;
  {
    std::lock_guard guard(lock_);
    if (fresh_) {
      fresh_ = false;
      quiet_samples_ = 0;
      // Silent since the device closed: start again now, or at the tone that opened it.
      renderer.Resync(pending_.empty() ? target : std::min(target, pending_.front().t - kEdgeReach));
    }
    if (renderer.Quiet()) {
      // A tone the machine told of later than the latency allows starts
      // late but whole, its edges' distances kept: the silence before it
      // is stretched, and pulled back in the silence after it.
      if (!pending_.empty() && pending_.front().t - kEdgeReach < renderer.NextSampleTime()) {
        renderer.Resync(pending_.front().t - kEdgeReach);
      }
      if (keep_tones_) KeepToneStart(now);
    }
    for (const SpeakerEvent& e : pending_) renderer.OnSpeaker(e.t, e.on, e.divisor);
    pending_.clear();
  }
  // The device's clock is not the machine's: pull the two together in
  // silence, never inside a tone.
  const MachineTime drift = target - renderer.NextSampleTime();
  if ((drift > kAudioResyncThreshold || drift < -kAudioResyncThreshold) && renderer.Quiet()) {
    renderer.Resync(target);
  }
  block_.resize(count);
  renderer.Render(block_);
  const int volume = muted_.load() ? 0 : volume_.load();
  if (volume < 100) {
    const float gain = static_cast<float>(volume) / 100.0f;
    for (float& sample : block_) sample *= gain;
  }
  SamplesToInt16(block_, std::span<int16_t>(out, count));
  quiet_samples_ = renderer.Quiet() ? quiet_samples_ + static_cast<int64_t>(count) : 0;
  if (quiet_samples_ >= kQuietSamplesBeforeClose) {
    bool wake = false;
    {
      std::lock_guard guard(lock_);
      // A tone that came meanwhile keeps the device.
      wake = pending_.empty() && sounding_;
      if (wake) sounding_ = false;
    }
    if (wake) keep_.notify_one();
  }
}
