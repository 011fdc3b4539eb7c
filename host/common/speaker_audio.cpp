#include "host/common/speaker_audio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <numbers>

#include "platform/host.h"
#include "platform/host_lock.h"

namespace {
constexpr int kPhases = 256;
constexpr int kTaps = 2 * kStepHalfLength;
}  // namespace

// The table holds S(x) - u(x): the band-limited step minus the ideal one, for
// tap j at x = j - kStepHalfLength + phase / kPhases samples after the edge, so
// that adding it to a plain level step turns that into a band-limited one.
struct SpeakerStepTable {
  std::array<std::array<float, kTaps>, kPhases + 1> residue;
};

namespace {
constexpr double kCutoffHz = 20000.0;
// Kaiser window shape: about 90 dB of stop-band attenuation, enough that the
// harmonics of a square wave folded back from above the output's band stay
// far below hearing.
constexpr double kKaiserBeta = 9.0;
// Below this divisor the wave is far above hearing and its edges would come
// several to a sample: the speaker's cone only follows the average.
constexpr uint32_t kMinToneDivisor = 40;

double BesselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
    if (term < sum * 1e-17) break;
  }
  return sum;
}

SpeakerStepTable MakeSpeakerStepTable(int sample_rate) {
  const double fc = std::min(kCutoffHz, 0.42 * sample_rate) / sample_rate;
  const double half = kStepHalfLength;
  const double norm = BesselI0(kKaiserBeta);
  auto impulse = [&](double x) {
    const double r = x / half;
    if (r <= -1.0 || r >= 1.0) return 0.0;
    const double window = BesselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / norm;
    const double arg = 2.0 * fc * x;
    const double sinc = arg == 0.0 ? 1.0 : std::sin(std::numbers::pi * arg) / (std::numbers::pi * arg);
    return 2.0 * fc * sinc * window;
  };
  // The integral on a grid of 1 / kPhases, Simpson's rule on each cell. A
  // cell's right edge is the next one's left, the same number exactly (every
  // point is a multiple of 1 / kPhases), so each is computed once: the table
  // is built while the game plays, at its first tone.
  const int points = kTaps * kPhases;
  std::vector<double> integral(points + 1, 0.0);
  const double dx = 1.0 / kPhases;
  double left = impulse(-half);
  for (int i = 0; i < points; ++i) {
    const double a = -half + i * dx;
    const double right = impulse(a + dx);
    integral[i + 1] = integral[i] + (left + 4.0 * impulse(a + dx / 2) + right) * dx / 6.0;
    left = right;
  }
  const double total = integral[points];
  SpeakerStepTable table;
  for (int phase = 0; phase <= kPhases; ++phase) {
    for (int j = 0; j < kTaps; ++j) {
      const int i = j * kPhases + phase;
      const double step = i >= points ? 1.0 : integral[i] / total;
      // The plain step lands on tap kStepHalfLength at every phase, also at
      // the last one, where that tap's instant is the edge's own.
      table.residue[phase][j] = static_cast<float>(step - (j >= kStepHalfLength ? 1.0 : 0.0));
    }
  }
  return table;
}

// One table per sample rate, built once and never freed; renderers on other
// threads share it.
const SpeakerStepTable* TableFor(int sample_rate) {
  static HostLock lock;
  static std::map<int, std::unique_ptr<const SpeakerStepTable>> tables;
  std::lock_guard<HostLock> guard(lock);
  auto& table = tables[sample_rate];
  if (!table) table = std::make_unique<const SpeakerStepTable>(MakeSpeakerStepTable(sample_rate));
  return table.get();
}

}  // namespace

SpeakerRenderer::SpeakerRenderer(int sample_rate, MachineTime origin)
    : rate_(sample_rate), origin_(origin) {}

MachineTime SpeakerRenderer::SampleTime(int64_t sample) const {
  return origin_ + (sample / rate_) * kPicosecondsPerSecond +
         (sample % rate_) * kPicosecondsPerSecond / rate_;
}

SpeakerRenderer::Position SpeakerRenderer::ToPosition(MachineTime t) const {
  MachineTime d = t - origin_;
  int64_t seconds = d / kPicosecondsPerSecond;
  int64_t rest = d % kPicosecondsPerSecond;
  if (rest < 0) {
    rest += kPicosecondsPerSecond;
    --seconds;
  }
  const int64_t scaled = rest * rate_;
  return {seconds * rate_ + scaled / kPicosecondsPerSecond,
          static_cast<double>(scaled % kPicosecondsPerSecond) / static_cast<double>(kPicosecondsPerSecond)};
}

void SpeakerRenderer::OnSpeaker(MachineTime t, bool on, uint32_t divisor) {
  events_.push_back({t, on, divisor});
}

bool SpeakerRenderer::Quiet() const {
  return !on_ && events_.empty() && last_touched_ < rendered_ && level_ == 0.0f;
}

void SpeakerRenderer::Resync(MachineTime t) {
  if (!Quiet()) return;
  origin_ += t - SampleTime(rendered_);
}

namespace {

bool Before(int64_t sa, double fa, int64_t sb, double fb) {
  return sa < sb || (sa == sb && fa < fb);
}

}  // namespace

bool SpeakerRenderer::NextChange(Position& at) const {
  bool found = false;
  if (!events_.empty()) {
    at = ToPosition(events_.front().t);
    if (at.sample < rendered_) at = {rendered_, 0.0};
    found = true;
  }
  if (on_ && divisor_ >= kMinToneDivisor &&
      (!found || Before(next_edge_.sample, next_edge_.fraction, at.sample, at.fraction))) {
    at = next_edge_;
    found = true;
  }
  return found;
}

void SpeakerRenderer::AddStep(Position at, float delta) {
  if (delta == 0.0f) return;
  // Built at the first edge rather than with the renderer: the page's is made
  // before its first frame, and most of a headless player's runs make no WAV.
  if (!table_) table_ = TableFor(rate_);
  const auto& table = *table_;
  // The ideal step lands on the first whole sample at or after the instant.
  const int64_t first_at = at.sample + (at.fraction > 0.0 ? 1 : 0);
  const double offset = static_cast<double>(first_at - at.sample) - at.fraction;  // in [0, 1)
  const double scaled = offset * kPhases;
  const int phase = std::min(static_cast<int>(scaled), kPhases - 1);
  const float mix = static_cast<float>(scaled - phase);
  const auto& lo = table.residue[phase];
  const auto& hi = table.residue[phase + 1];
  const int64_t base = first_at - kStepHalfLength;
  for (int j = 0; j < kTaps; ++j) {
    const int64_t k = base + j;
    if (k < rendered_) continue;
    residue_[k & (kRing - 1)] += delta * (lo[j] + mix * (hi[j] - lo[j]));
  }
  level_step_[first_at & (kRing - 1)] += delta;
  target_level_ += delta;
  last_touched_ = std::max(last_touched_, base + kTaps - 1);
}

void SpeakerRenderer::ApplyNextChange() {
  const bool edge_first =
      on_ && divisor_ >= kMinToneDivisor &&
      (events_.empty() || [&] {
        Position e = ToPosition(events_.front().t);
        if (e.sample < rendered_) e = {rendered_, 0.0};
        return Before(next_edge_.sample, next_edge_.fraction, e.sample, e.fraction);
      }());

  auto schedule_edge = [&](Position from, int64_t counts) {
    const int64_t scaled = counts * rate_;
    double fraction = from.fraction + static_cast<double>(scaled % kPitInputHz) / kPitInputHz;
    int64_t sample = from.sample + scaled / kPitInputHz;
    if (fraction >= 1.0) {
      fraction -= 1.0;
      ++sample;
    }
    next_edge_ = {sample, fraction};
  };
  // PIT mode 3 keeps the output high for the larger half of an odd count.
  auto half_counts = [](uint32_t counts, bool high) { return high ? (counts + 1) / 2 : counts / 2; };
  auto start_wave = [&](Position at, uint32_t divisor) {
    divisor_ = PitCounts(divisor);
    next_divisor_ = 0;
    const float amplitude = kSpeakerAmplitude;
    if (divisor_ < kMinToneDivisor) {
      // The average of a wave that is high for ceil(n/2) of n counts.
      const float mean = amplitude * static_cast<float>(divisor_ % 2) / static_cast<float>(divisor_);
      AddStep(at, mean - target_level_);
      return;
    }
    high_ = true;
    AddStep(at, amplitude - target_level_);
    wave_start_ = at;
    edge_counts_ = half_counts(divisor_, true);
    schedule_edge(wave_start_, edge_counts_);
  };

  if (edge_first) {
    const Position at = next_edge_;
    high_ = !high_;
    AddStep(at, high_ ? 2.0f * kSpeakerAmplitude : -2.0f * kSpeakerAmplitude);
    // A new count takes effect when the current half-cycle ends.
    if (next_divisor_ != 0) {
      divisor_ = next_divisor_;
      next_divisor_ = 0;
      wave_start_ = at;
      edge_counts_ = 0;
    }
    edge_counts_ += half_counts(divisor_, high_);
    schedule_edge(wave_start_, edge_counts_);
    return;
  }

  const Event event = events_.front();
  events_.pop_front();
  Position at = ToPosition(event.t);
  if (at.sample < rendered_) at = {rendered_, 0.0};
  if (!event.on) {
    if (on_) {
      // The speaker's cone rests midway between the wave's two levels: it
      // passes no steady current, so silence is the average, not a rail.
      AddStep(at, -target_level_);
      on_ = false;
      next_divisor_ = 0;
    }
    return;
  }
  const uint32_t counts = PitCounts(event.divisor);
  if (!on_) {
    on_ = true;
    start_wave(at, event.divisor);
  } else if (divisor_ < kMinToneDivisor) {
    if (counts != divisor_) start_wave(at, event.divisor);
  } else if (counts != divisor_ || next_divisor_ != 0) {
    next_divisor_ = counts == divisor_ ? 0 : counts;
  }
}

void SpeakerRenderer::RenderOne(float& out) {
  Position at;
  while (NextChange(at) &&
         (at.sample < rendered_ + kStepHalfLength ||
          (at.sample == rendered_ + kStepHalfLength && at.fraction == 0.0))) {
    ApplyNextChange();
  }
  const int64_t index = rendered_ & (kRing - 1);
  level_ += level_step_[index];
  out = level_ + residue_[index];
  level_step_[index] = 0.0f;
  residue_[index] = 0.0f;
  ++rendered_;
  // Keep silence exact: the float sum of a step and its reverse may leave dust.
  if (!on_ && last_touched_ < rendered_ && std::abs(level_) < 1e-6f) {
    level_ = 0.0f;
    target_level_ = 0.0f;
  }
}

void SpeakerRenderer::Render(std::span<float> out) {
  size_t i = 0;
  while (i < out.size()) {
    // In silence nothing is pending in the rings: skip ahead to where the
    // next event's step begins to reach.
    if (!on_ && last_touched_ < rendered_ && level_ == 0.0f) {
      int64_t quiet_until = rendered_ + static_cast<int64_t>(out.size() - i);
      if (!events_.empty()) {
        quiet_until = std::min(quiet_until, ToPosition(events_.front().t).sample - kStepHalfLength);
      }
      if (quiet_until > rendered_) {
        const size_t n = static_cast<size_t>(quiet_until - rendered_);
        std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(i), n, 0.0f);
        rendered_ = quiet_until;
        i += n;
        continue;
      }
    }
    RenderOne(out[i++]);
  }
}

void SpeakerRenderer::Render(MachineTime until, std::vector<float>& out) {
  const Position end = ToPosition(until);
  const int64_t stop = end.sample + (end.fraction > 0.0 ? 1 : 0);
  if (stop <= rendered_) return;
  const size_t first = out.size();
  out.resize(first + static_cast<size_t>(stop - rendered_));
  Render(std::span<float>(out).subspan(first));
}

void SamplesToInt16(std::span<const float> in, std::span<int16_t> out) {
  const size_t n = std::min(in.size(), out.size());
  for (size_t i = 0; i < n; ++i) {
    const float v = std::clamp(in[i], -1.0f, 1.0f) * 32767.0f;
    out[i] = static_cast<int16_t>(std::lrintf(v));
  }
}
