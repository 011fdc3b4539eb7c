#include "host/sdl/audio_output.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>

#include "host/sdl/quiet_sound_library.h"

namespace {

constexpr int kAudioBufferSamples = 512;
// The callback renders the speaker as it was this long ago: one buffer of
// 10.7 ms, the band-limited step's reach and room for the device clock to
// wander before it is pulled back.
constexpr MachineTime kAudioLatency = 16 * kPicosecondsPerMillisecond;
constexpr MachineTime kAudioResyncThreshold = 2 * kPicosecondsPerMillisecond;

}  // namespace

void AudioOutput::Open() {
  QuietSoundLibrary();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "paddle13: no audio (%s); playing without sound\n", SDL_GetError());
    return;
  }
  if (!OpenDevice()) {
    std::fprintf(stderr, "paddle13: no audio device (%s); playing without sound\n", SDL_GetError());
    return;
  }
  playing_.store(true);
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

void AudioOutput::Close() {
  playing_.store(false);
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void AudioOutput::SetPaused(bool paused) {
  if (!playing_.load()) return;
  // A paused SDL device still wakes for every buffer of silence: closed, it
  // costs nothing while the game stands still.
  if (paused && device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  } else if (!paused && device_ == 0 && !OpenDevice()) {
    std::fprintf(stderr, "paddle13: the audio device did not come back (%s); playing without sound\n", SDL_GetError());
    playing_.store(false);
  }
}

void AudioOutput::OnSpeaker(MachineTime t, bool on, uint32_t divisor) {
  if (!playing_.load()) return;
  std::lock_guard guard(lock_);
  pending_.push_back({t, on, divisor});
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
  const MachineTime target = clock_.MachineNow() - kAudioLatency;
  if (!renderer_) renderer_.emplace(kSpeakerSampleRate, target);
  SpeakerRenderer& renderer = *renderer_;
  {
    std::lock_guard guard(lock_);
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
}
