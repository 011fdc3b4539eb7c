#pragma once
// Turns the machine's speaker events into audio samples: PIT channel 2's square
// wave with every edge drawn as a band-limited step, so a tone of a few cycles
// sounds as the speaker plays it and nothing above the output's band aliases.
// Not thread-safe: one caller feeds events and renders, in time order.
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "platform/machine.h"

inline constexpr int kSpeakerSampleRate = 48000;
// Peak level of the square wave in full-scale units: -12 dBFS leaves room for
// the overshoot that a band-limited edge carries.
inline constexpr float kSpeakerAmplitude = 0.25f;
// Half the length of a band-limited step in samples: an edge reaches this far
// before and after its instant.
inline constexpr int kStepHalfLength = 32;

struct SpeakerStepTable;

class SpeakerRenderer {
 public:
  // Sample 0 stands for machine time `origin`.
  explicit SpeakerRenderer(int sample_rate = kSpeakerSampleRate, MachineTime origin = 0);

  // The speaker starts a square wave of the channel 2 divisor (counted as
  // PitCounts does), or falls silent. Times must not decrease; a time already
  // rendered is heard at the next sample to render.
  void OnSpeaker(MachineTime t, bool on, uint32_t divisor);

  // Renders every sample whose instant lies before machine time `until`
  // (appended to out). Events up to kStepHalfLength samples past `until`
  // should already be in, or their leading half is cut.
  void Render(MachineTime until, std::vector<float>& out);
  // Renders the next out.size() samples.
  void Render(std::span<float> out);

  // Index of the next sample to render and the machine time it stands for.
  int64_t SamplesRendered() const { return rendered_; }
  MachineTime NextSampleTime() const { return SampleTime(rendered_); }
  // Machine time of a sample's instant.
  MachineTime SampleTime(int64_t sample) const;
  // Silent: the speaker off, no event waiting and no edge still ringing.
  bool Quiet() const;
  // When Quiet: moves the next sample to machine time t, skipping or repeating
  // silence (lets an audio device's clock be kept in step with the machine's).
  void Resync(MachineTime t);

 private:
  struct Event {
    MachineTime t;
    bool on;
    uint32_t divisor;
  };
  // A position on the sample axis: whole sample and fraction in [0, 1).
  struct Position {
    int64_t sample;
    double fraction;
  };

  Position ToPosition(MachineTime t) const;
  // Earliest pending edge or event, as a sample position; false when none.
  bool NextChange(Position& at) const;
  void ApplyNextChange();
  void AddStep(Position at, float delta);
  void RenderOne(float& out);

  int rate_;
  MachineTime origin_;
  const SpeakerStepTable* table_ = nullptr;  // the band-limited step for this rate, from the first edge on
  int64_t rendered_ = 0;
  std::deque<Event> events_;

  // The square wave while the speaker is on: edge k lies edge_counts_ PIT
  // input-clock counts after the on edge, so edge times stay exact.
  bool on_ = false;
  bool high_ = false;
  uint32_t divisor_ = 0;
  uint32_t next_divisor_ = 0;
  Position wave_start_{};
  int64_t edge_counts_ = 0;
  Position next_edge_{};

  // Residues of band-limited steps and the naive level's steps, by sample index.
  static constexpr int kRing = 256;
  float residue_[kRing] = {};
  float level_step_[kRing] = {};
  float level_ = 0.0f;
  float target_level_ = 0.0f;
  int64_t last_touched_ = -1;
};

// Converts float samples in [-1, 1] to signed 16-bit, saturating.
void SamplesToInt16(std::span<const float> in, std::span<int16_t> out);
