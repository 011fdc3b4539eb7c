#include "host/headless/wav_recorder.h"

#include <cstring>

namespace {

constexpr int kChannels = 1;
constexpr int kBitsPerSample = 16;
constexpr int kHeaderBytes = 44;
// The RIFF size field, 36 bytes more than the data, must fit 32 bits.
constexpr long double kLargestData = 0xFFFFFFFFu - 36;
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

WavRecorder::~WavRecorder() = default;

bool WavRecorder::Fits(MachineTime until) {
  // The samples of a run that lasts until then, with an edge's ringing after
  // it and a margin for rounding.
  const long double samples =
      static_cast<long double>(until + 2 * kLookBehind) * kSpeakerSampleRate / kPicosecondsPerSecond + 16;
  return samples * (kBitsPerSample / 8) <= kLargestData;
}

bool WavRecorder::Open(const std::string& path, std::string& error) {
  if (!file_.Open(path, error)) return false;
  uint8_t header[kHeaderBytes];
  Header(header, 0);
  file_.Write(header, sizeof header);
  return true;
}

void WavRecorder::RenderUntil(MachineTime t) {
  if (!file_.IsOpen()) return;
  samples_.clear();
  renderer_.Render(t, samples_);
  if (samples_.empty()) return;
  pcm_.resize(samples_.size());
  SamplesToInt16(samples_, pcm_);
  bytes_.resize(pcm_.size() * 2);
  for (size_t i = 0; i < pcm_.size(); ++i) PutLe(&bytes_[2 * i], static_cast<uint16_t>(pcm_[i]), 2);
  file_.Write(bytes_.data(), bytes_.size());
  samples_written_ += pcm_.size();
}

void WavRecorder::OnSpeaker(MachineTime t, bool on, uint32_t divisor) {
  if (!file_.IsOpen()) return;
  renderer_.OnSpeaker(t, on, divisor);
}

void WavRecorder::OnScanOut(MachineTime t, const ScanOut&) {
  if (!file_.IsOpen() || t < next_flush_) return;
  next_flush_ = t + kFlushInterval;
  if (t > kLookBehind) RenderUntil(t - kLookBehind);
}

void WavRecorder::Finish(const EndRecord& end, std::vector<std::string>& errors) {
  if (!file_.IsOpen()) return;
  RenderUntil(end.result.end_time + kLookBehind);
  // Fits refused every run long enough to wrap the size fields.
  const uint32_t data_bytes = static_cast<uint32_t>(samples_written_ * 2);
  uint8_t header[kHeaderBytes];
  Header(header, data_bytes);
  file_.WriteAt(0, header, sizeof header);
  if (std::string error; !file_.Commit(error)) errors.push_back(error);
}
