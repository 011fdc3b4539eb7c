/*
 * Renders speaker events to float samples and measures the waveform: when a tone starts and stops,
 * its pitch, its spectrum, and whether the size of the blocks matters. Events carry machine times
 * in picoseconds, while positions in the output are measured in fractions of a sample, so an edge
 * can be located between two samples. A test hands the renderer its events before it renders the
 * samples they fall in. Rendering goes either up to a given machine time or through a block of
 * given size, and both continue from where the last call stopped.
 */
#include "host/common/speaker_audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "platform/chips/pit.h"

namespace {

constexpr MachineTime kMs = kPicosecondsPerMillisecond;

// The division drops its remainder, so the tone is not exactly hz; pitch is therefore compared
// with ToneHz of the divisor.
uint32_t DivisorFor(int hz) { return static_cast<uint32_t>(kPitInputHz / hz); }
double ToneHz(uint32_t divisor) { return static_cast<double>(kPitInputHz) / divisor; }

std::vector<float> RenderTone(MachineTime on, MachineTime off, uint32_t divisor, MachineTime until) {
  SpeakerRenderer renderer;
  renderer.OnSpeaker(on, true, divisor);
  renderer.OnSpeaker(off, false, 0);
  std::vector<float> out;
  renderer.Render(until, out);
  return out;
}

double SampleOf(MachineTime t) {
  return static_cast<double>(t) * kSpeakerSampleRate / kPicosecondsPerSecond;
}

// Instant (in samples) at which |x| first / last crosses the level, linearly
// interpolated between the samples either side.
double FirstCrossing(const std::vector<float>& x, float level) {
  // Starts at 1 so that there is always a sample to interpolate from. With level 0.5, samples 9
  // and 10 at 0.2 and 0.8 give 9 + 0.3 / 0.6 = 9.5. The result is -1 if the level is never
  // reached.
  for (size_t i = 1; i < x.size(); ++i) {
    if (std::abs(x[i]) >= level) {
      const double a = std::abs(x[i - 1]);
      const double b = std::abs(x[i]);
      return static_cast<double>(i - 1) + (level - a) / (b - a);
    }
  }
  return -1;
}
double LastCrossing(const std::vector<float>& x, float level) {
  // Walks back from the end, so a is the last sample at or above the level and b the one after it,
  // below. x must hold at least one sample.
  for (size_t i = x.size() - 1; i > 0; --i) {
    if (std::abs(x[i - 1]) >= level) {
      const double a = std::abs(x[i - 1]);
      const double b = std::abs(x[i]);
      return static_cast<double>(i - 1) + (a - level) / (a - b);
    }
  }
  return -1;
}

TEST(SpeakerAudio, TenMillisecondToneSoundsForTenMillisecondsAndIsSilentAround) {
  // The extra 123,456,789 ps are about 5.93 samples, which puts the edge near sample 4805.93.
  const MachineTime on = 100 * kMs + 123'456'789;  // off the sample grid on purpose
  const MachineTime off = on + 10 * kMs;
  const std::vector<float> out = RenderTone(on, off, DivisorFor(100), 200 * kMs);
  ASSERT_EQ(out.size(), 9600u);

  const double on_at = SampleOf(on);
  const double off_at = SampleOf(off);
  for (size_t i = 0; i < out.size(); ++i) {
    const double n = static_cast<double>(i);
    // A band-limited step spreads kStepHalfLength samples to either side of its edge; beyond that
    // the output must be exactly zero.
    if (n < on_at - kStepHalfLength || n > off_at + kStepHalfLength) {
      ASSERT_EQ(out[i], 0.0f) << "sample " << i;
    }
  }
  // A band-limited step passes half its height at the edge's instant.
  const double first = FirstCrossing(out, kSpeakerAmplitude / 2);
  const double last = LastCrossing(out, kSpeakerAmplitude / 2);
  EXPECT_NEAR(first, on_at, 0.25);
  EXPECT_NEAR(last, off_at, 0.25);
  EXPECT_NEAR((last - first) * 1000.0 / kSpeakerSampleRate, 10.0, 0.01);

  // One cycle of 100 Hz: high for the first half, low for the second.
  double energy = 0;
  const int start = static_cast<int>(std::ceil(on_at));
  const int stop = static_cast<int>(off_at);
  for (int i = start; i < stop; ++i) energy += out[i] * out[i];
  // The mean square of a full square wave is its amplitude squared. The 2% leaves room for the
  // ripple around the edges.
  EXPECT_NEAR(energy / (stop - start), kSpeakerAmplitude * kSpeakerAmplitude, 0.02 * kSpeakerAmplitude * kSpeakerAmplitude);
  const double mid = on_at + (off_at - on_at) / 2;
  // Looks at the middle of each half cycle, 2.5 ms and 7.5 ms into the tone, well away from the
  // edges.
  EXPECT_GT(out[static_cast<size_t>(on_at + (mid - on_at) / 2)], 0.9f * kSpeakerAmplitude);
  EXPECT_LT(out[static_cast<size_t>(mid + (off_at - mid) / 2)], -0.9f * kSpeakerAmplitude);
}

TEST(SpeakerAudio, PitchFollowsTheDivisor) {
  for (int hz : {100, 200, 300, 1000, 4000}) {
    const uint32_t divisor = DivisorFor(hz);
    const std::vector<float> out = RenderTone(0, 1000 * kMs, divisor, 1000 * kMs);
    // Rising zero crossings, interpolated; the first and last cycle are skipped.
    std::vector<double> rising;
    for (size_t i = 100; i + 100 < out.size(); ++i) {
      if (out[i - 1] < 0 && out[i] >= 0) {
        // The fraction is how far zero lies between the two samples: -0.2 and 0.6 give -0.2 / -0.8
        // = 0.25.
        rising.push_back(static_cast<double>(i - 1) + out[i - 1] / (out[i - 1] - out[i]));
      }
    }
    ASSERT_GT(rising.size(), 10u) << hz;
    // n crossings enclose n - 1 cycles. Measuring from first to last spreads the interpolation
    // error over all of them, which allows the tight tolerance.
    const double cycles = static_cast<double>(rising.size() - 1);
    const double measured = cycles * kSpeakerSampleRate / (rising.back() - rising.front());
    EXPECT_NEAR(measured, ToneHz(divisor), ToneHz(divisor) * 1e-5) << hz;
  }
}

// An in-place radix-2 transform; the size must be a power of two. It first puts the elements in
// bit-reversed order, then combines blocks of 2, 4, 8 and so on up to the whole.
void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    // Adds one to j with the carry running from the top bit down, which keeps j the bit reversal
    // of i: for n = 8, i = 3 gives j = 6.
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    // Swaps each pair once; without the test a second swap would undo the first.
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1.0;
      for (size_t k = 0; k < len / 2; ++k, wk *= w) {
        const auto u = a[i + k];
        const auto v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// The strongest component below 20 kHz that is not a harmonic of the tone,
// in dB against the fundamental: what aliasing adds to a square wave.
double WorstSpuriousDb(const std::vector<float>& x, double tone_hz) {
  constexpr size_t kN = 65536;
  std::vector<std::complex<double>> a(kN);
  for (size_t i = 0; i < kN; ++i) {
    // 4-term Blackman-Harris: side lobes under -92 dB, so leakage does not pass for aliases.
    const double p = 2.0 * std::numbers::pi * static_cast<double>(i) / (kN - 1);
    const double w = 0.35875 - 0.48829 * std::cos(p) + 0.14128 * std::cos(2 * p) - 0.01168 * std::cos(3 * p);
    // Skips the first 2400 samples, 50 ms, to stay clear of the tone's start. x therefore needs at
    // least 67,936 samples; the two seconds rendered give 96,000.
    a[i] = x[i + 2400] * w;
  }
  Fft(a);
  const double bin_hz = static_cast<double>(kSpeakerSampleRate) / kN;
  auto power = [&](size_t bin) { return std::norm(a[bin]); };
  double fundamental = 0;
  const size_t f0 = static_cast<size_t>(std::lround(tone_hz / bin_hz));
  // The tone seldom falls on the centre of a bin and the window widens its peak, so the largest of
  // seven bins is taken.
  for (size_t b = f0 - 3; b <= f0 + 3; ++b) fundamental = std::max(fundamental, power(b));
  double worst = 0;
  for (size_t b = 10; b < static_cast<size_t>(20000 / bin_hz); ++b) {
    const double f = static_cast<double>(b) * bin_hz;
    const double harmonic = std::round(f / tone_hz);
    // Leaves out the six bins around each true harmonic, about 4.4 Hz to either side, where the
    // window spreads its energy.
    if (std::abs(f - harmonic * tone_hz) < 6 * bin_hz) continue;
    worst = std::max(worst, power(b));
  }
  // std::norm gives squared magnitudes, so the factor is 10 and not 20.
  return 10.0 * std::log10(worst / fundamental);
}

TEST(SpeakerAudio, EdgesAreBandLimitedSoNothingAliases) {
  // 2998 Hz: its harmonics above 24 kHz would fold back between the true ones.
  const uint32_t divisor = DivisorFor(3000);
  const std::vector<float> out = RenderTone(0, 2000 * kMs, divisor, 2000 * kMs);
  EXPECT_LT(WorstSpuriousDb(out, ToneHz(divisor)), -80.0);

  // The same measure on a naive square wave shows what it catches.
  std::vector<float> naive(out.size());
  const double half_period = divisor / 2.0 * kSpeakerSampleRate / kPitInputHz;
  for (size_t i = 0; i < naive.size(); ++i) {
    // Changes sign only at whole samples, which is what folds the high harmonics back into the
    // audible range.
    naive[i] = std::fmod(static_cast<double>(i) / half_period, 2.0) < 1.0 ? kSpeakerAmplitude : -kSpeakerAmplitude;
  }
  EXPECT_GT(WorstSpuriousDb(naive, ToneHz(divisor)), -50.0);
}

TEST(SpeakerAudio, BlockSizesDoNotChangeTheOutput) {
  auto feed = [](SpeakerRenderer& r) {
    r.OnSpeaker(3 * kMs + 17, true, DivisorFor(300));
    r.OnSpeaker(13 * kMs + 17, false, 0);
    r.OnSpeaker(20 * kMs + 999'999, true, DivisorFor(200));
    r.OnSpeaker(25 * kMs, true, DivisorFor(100));  // a new count while sounding
    r.OnSpeaker(40 * kMs + 5, false, 0);
  };
  SpeakerRenderer whole;
  feed(whole);
  // 60 ms of samples, past the last event at 40 ms, so the tail of the final edge is included.
  std::vector<float> expected(48 * 60);
  whole.Render(expected);

  SpeakerRenderer pieces;
  feed(pieces);
  std::vector<float> got;
  const size_t sizes[] = {1, 7, 512, 31, 64, 999};
  for (size_t i = 0; got.size() < expected.size(); ++i) {
    // The last block is trimmed to what remains, so both outputs have the same length.
    std::vector<float> block(std::min(sizes[i % 6], expected.size() - got.size()));
    pieces.Render(block);
    got.insert(got.end(), block.begin(), block.end());
  }
  // Exact equality, with no tolerance: where a block ends must not alter even the rounding.
  EXPECT_EQ(got, expected);
  EXPECT_TRUE(pieces.Quiet());
}

TEST(SpeakerAudio, ResyncMovesSilenceButNotAToneInProgress) {
  SpeakerRenderer r;
  std::vector<float> out;
  r.Render(10 * kMs, out);
  ASSERT_TRUE(r.Quiet());
  r.Resync(50 * kMs);
  EXPECT_EQ(r.NextSampleTime(), 50 * kMs);

  r.OnSpeaker(52 * kMs, true, DivisorFor(100));
  r.OnSpeaker(62 * kMs, false, 0);
  out.clear();
  r.Render(56 * kMs, out);
  EXPECT_FALSE(r.Quiet());
  r.Resync(500 * kMs);
  // The tone is still sounding, so Resync leaves the time where rendering stopped instead of
  // jumping to 500 ms.
  EXPECT_EQ(r.NextSampleTime(), 56 * kMs);

  // The tone still starts and ends where the machine put it.
  out.clear();
  SpeakerRenderer from_fifty(kSpeakerSampleRate, 50 * kMs);
  from_fifty.OnSpeaker(52 * kMs, true, DivisorFor(100));
  from_fifty.OnSpeaker(62 * kMs, false, 0);
  from_fifty.Render(70 * kMs, out);
  // Sample 0 is at 50 ms here, so the edges at 52 and 62 ms fall 2 and 12 ms in, at samples 96 and
  // 576.
  EXPECT_NEAR(FirstCrossing(out, kSpeakerAmplitude / 2), 96.0, 0.25);
  EXPECT_NEAR(LastCrossing(out, kSpeakerAmplitude / 2), 576.0, 0.25);
}

TEST(SpeakerAudio, Int16ConversionSaturates) {
  const float in[] = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 2.0f, -3.0f};
  int16_t out[7];
  SamplesToInt16(in, out);
  // Full scale is 32767 on both sides, so -1 gives -32767; 0.5 makes 16383.5, which rounds to
  // 16384, and values beyond 1 are held at the limit.
  const int16_t expected[] = {0, 16384, -16384, 32767, -32767, 32767, -32767};
  EXPECT_TRUE(std::equal(std::begin(out), std::end(out), std::begin(expected)));
}

}  // namespace
