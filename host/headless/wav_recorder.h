#pragma once
// The speaker's sound as a WAV file: 16-bit mono PCM at 48 kHz from the
// band-limited renderer that the interactive host plays.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/common/speaker_audio.h"
#include "host/common/output_file.h"
#include "host/common/session.h"
#include "platform/host.h"

class WavRecorder : public SessionOutput {
 public:
  WavRecorder() = default;
  ~WavRecorder() override;
  WavRecorder(const WavRecorder&) = delete;
  WavRecorder& operator=(const WavRecorder&) = delete;

  // Whether a run that lasts until then fits the format's 4 GiB of data.
  static bool Fits(MachineTime until);
  // Creates the file; false with a message when it cannot be created.
  bool Open(const std::string& path, std::string& error);
  void OnSpeaker(MachineTime t, bool on, uint32_t divisor) override;
  void OnScanOut(MachineTime t, const ScanOut& scan) override;
  // Renders the sound up to the end of the run (and an edge's ringing past
  // it), completes the header and puts the file in place; a message in
  // errors when writing failed.
  void Finish(const EndRecord& end, std::vector<std::string>& errors) override;

 private:
  // Renders and writes every sample that no later event can still change.
  void RenderUntil(MachineTime t);

  OutputFile file_;
  SpeakerRenderer renderer_;
  std::vector<float> samples_;
  std::vector<int16_t> pcm_;
  std::vector<uint8_t> bytes_;
  uint64_t samples_written_ = 0;
  MachineTime next_flush_ = 0;
};
