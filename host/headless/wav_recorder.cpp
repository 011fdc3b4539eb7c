#include "host/headless/wav_recorder.h"

#include <cstring>

namespace {

constexpr int kChannels = 1;
constexpr int kBitsPerSample = 16;
constexpr int kHeaderBytes = 44;
// Rendering waits this far behind the machine: an edge's band-limited step
// begins that many samples before its instant.
constexpr MachineTime kLookBehind = (kStepHalfLength + 1) * kPicosecondsPerSecond / kSpeakerSampleRate;
constexpr MachineTime kFlushInterval = 100 * kPicosecondsPerMillisecond;

void PutLe(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void Header(uint8_t* h, uint32_t data_bytes) {
  const uint32_t block = kChannels * kBitsPerSample / 8;
  std::memcpy(h, "RIFF", 4);
  PutLe(h + 4, 36 + data_bytes, 4);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutLe(h + 16, 16, 4);
  PutLe(h + 20, 1, 2);  // PCM
  PutLe(h + 22, kChannels, 2);
  PutLe(h + 24, kSpeakerSampleRate, 4);
  PutLe(h + 28, kSpeakerSampleRate * block, 4);
  PutLe(h + 32, block, 2);
  PutLe(h + 34, kBitsPerSample, 2);
  std::memcpy(h + 36, "data", 4);
  PutLe(h + 40, data_bytes, 4);
}

}  // namespace

WavRecorder::~WavRecorder() {
  if (file_) std::fclose(file_);
}

bool WavRecorder::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  uint8_t header[kHeaderBytes];
  Header(header, 0);
  return std::fwrite(header, 1, sizeof header, file_) == sizeof header;
}

void WavRecorder::RenderUntil(MachineTime t) {
  if (!file_) return;
  samples_.clear();
  renderer_.Render(t, samples_);
  if (samples_.empty()) return;
  pcm_.resize(samples_.size());
  SamplesToInt16(samples_, pcm_);
  bytes_.resize(pcm_.size() * 2);
  for (size_t i = 0; i < pcm_.size(); ++i) PutLe(&bytes_[2 * i], static_cast<uint16_t>(pcm_[i]), 2);
  std::fwrite(bytes_.data(), 1, bytes_.size(), file_);
  samples_written_ += pcm_.size();
}

void WavRecorder::OnSpeaker(MachineTime t, bool on, uint32_t divisor) {
  if (!file_) return;
  renderer_.OnSpeaker(t, on, divisor);
}

void WavRecorder::OnScanOut(MachineTime t, const ScanOut&) {
  if (!file_ || t < next_flush_) return;
  next_flush_ = t + kFlushInterval;
  if (t > kLookBehind) RenderUntil(t - kLookBehind);
}

bool WavRecorder::Finish(MachineTime end) {
  if (!file_) return true;
  RenderUntil(end + kLookBehind);
  const uint32_t data_bytes = static_cast<uint32_t>(samples_written_ * 2);
  uint8_t header[kHeaderBytes];
  Header(header, data_bytes);
  bool ok = std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(header, 1, sizeof header, file_) == sizeof header;
  ok = std::ferror(file_) == 0 && ok;
  ok = std::fclose(file_) == 0 && ok;
  file_ = nullptr;
  return ok;
}
