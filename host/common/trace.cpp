#include "host/common/trace.h"

#if PADDLE13_HAVE_ISAL
#include <isa-l/crc.h>
#elif PADDLE13_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif
#if !defined(__EMSCRIPTEN__)
#include <zlib.h>
#endif

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "host/common/game_probe.h"
#include "host/common/hex_text.h"
#include "platform/host.h"

namespace {

// The CRC-32 of zlib and PNG, continued from seed (0 to start): each frame's
// costs more than the game's whole frame. ISA-L folds with the widest
// carry-less multiply the CPU has, about four times libdeflate's speed, which
// in turn is over twice zlib's.
uint32_t Crc32(uint32_t seed, const uint8_t* bytes, size_t count) {
#if PADDLE13_HAVE_ISAL
  return crc32_gzip_refl(seed, bytes, count);
#elif PADDLE13_HAVE_LIBDEFLATE
  return libdeflate_crc32(seed, bytes, count);
#elif defined(__EMSCRIPTEN__)
  // The browser build links neither library; one trace line a frame is slow
  // enough for the plain bytewise method.
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = ~seed;
  for (size_t i = 0; i < count; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
#else
  return static_cast<uint32_t>(crc32(seed, bytes, static_cast<uInt>(count)));
#endif
}

// Unicode of code page 437's upper half.
constexpr uint16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Appends in place: a traced run formats a line for each of its tens of
// thousands of frames, and temporaries for every field showed in its profile.
template <typename Number>
void AppendNumber(std::string& out, Number value) {
  char digits[24];
  out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void AppendMilliseconds(std::string& out, MachineTime t) {
  if (t < 0) {
    out += '-';
    t = -t;
  }
  AppendNumber(out, t / kPicosecondsPerMillisecond);
  MachineTime fraction = t % kPicosecondsPerMillisecond;
  if (fraction == 0) return;
  // Nine digits of picoseconds, trailing zeros dropped.
  char digits[9];
  for (int i = 8; i >= 0; --i, fraction /= 10) digits[i] = static_cast<char>('0' + fraction % 10);
  int length = 9;
  while (digits[length - 1] == '0') --length;
  out += '.';
  out.append(digits, length);
}

void AppendJsonString(std::string& out, std::string_view cp437) {
  out += '"';
  for (char ch : cp437) {
    const auto c = static_cast<uint8_t>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\u";
      AppendHex(out, c, 4, false);
    } else if (c >= 0x80) {
      AppendUtf8(out, kCp437High[c - 0x80]);
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

}  // namespace

std::string FormatMilliseconds(MachineTime t) {
  std::string out;
  AppendMilliseconds(out, t);
  return out;
}

std::string JsonString(std::string_view cp437) {
  std::string out;
  AppendJsonString(out, cp437);
  return out;
}

std::string TraceExitLine(const EndRecord& end) {
  const auto quoted = [](const char* word) { return std::string("\"") + word + "\""; };
  std::string keys = "[";
  for (uint16_t key : end.key_buffer) {
    if (keys.size() > 1) keys += ',';
    keys += std::to_string(key);
  }
  keys += "]";
  return "{\"t\":" + FormatMilliseconds(end.result.end_time) + ",\"ev\":\"exit\",\"code\":" +
         std::to_string(end.result.exit_code) + ",\"video_mode\":" + std::to_string(end.video_mode) +
         ",\"pit_divisor\":" + std::to_string(end.pit_divisor) + ",\"vector08\":" + quoted(end.vector08) +
         ",\"vector09\":" + quoted(end.vector09) + ",\"ticks\":" + std::to_string(end.ticks) +
         ",\"bios_ticks\":" + std::to_string(end.bios_ticks) + ",\"irq0\":" + std::to_string(end.irq0) +
         ",\"key_buffer\":" + keys + ",\"ended_by\":" + quoted(EndedByName(end.result.ended_by)) + "}";
}

TraceWriter::~TraceWriter() = default;

bool TraceWriter::Open(const std::string& path, std::string& error) { return file_.Open(path, error); }

void TraceWriter::Write(std::string line) {
  line += '\n';
  file_.Write(line.data(), line.size());
}

void TraceWriter::OnVideoMemoryMove(MachineTime t, uint32_t offset, uint32_t count) {
  // A Move that told no changes (the browser's, or one heard through an
  // observer that does not pass the beginning on) leaves the CRC to be read
  // whole at the next frame.
  if (!move_told_) shown_crc_known_ = false;
  move_told_ = false;
  if (offset != 0 || count != kMode13hFrameBytes) return;
  ++frames_;
  const uint8_t* shown = MachineVideoMemory();
  const uint32_t crc = ShownCrc(shown);
  const GameFacts s = ProbeGame();
  std::string& line = frame_line_;
  line = "{\"t\":";
  AppendMilliseconds(line, t);
  line += ",\"ev\":\"frame\",\"n\":";
  AppendNumber(line, frames_);
  line += s.attract ? ",\"mode\":\"attract\",\"BallX\":" : ",\"mode\":\"play\",\"BallX\":";
  AppendNumber(line, s.ball_x);
  line += ",\"BallY\":";
  AppendNumber(line, s.ball_y);
  line += ",\"PaddleX\":";
  AppendNumber(line, s.paddle_x);
  line += ",\"Score\":";
  AppendNumber(line, s.score);
  line += ",\"BestScore\":";
  AppendNumber(line, s.best_score);
  line += ",\"Message\":";
  AppendJsonString(line, s.message);
  line += ",\"ScrollOffset\":";
  AppendNumber(line, s.scroll_offset);
  line += ",\"crc32\":";
  AppendNumber(line, crc);
  line += "}\n";
  file_.Write(line.data(), line.size());
}

bool TraceWriter::OnVideoMemoryMoveBegin() {
  move_told_ = file_.IsOpen();
  return move_told_;
}

void TraceWriter::OnVideoMode(MachineTime, uint8_t) { shown_crc_known_ = false; }

// The CRC-32 is linear: a frame's is the last one's XORed with that of the
// changed bytes XORed with the old ones, taken from a register of zero and
// followed by as many zero bytes as the frame has after them; the zeros are a
// multiplication, one per run.
void TraceWriter::OnVideoMemoryChange(MachineTime, uint32_t offset, const uint8_t* incoming, uint32_t count) {
#if !defined(__EMSCRIPTEN__)
  if (!shown_crc_known_ || offset >= kMode13hFrameBytes) return;
  count = std::min<uint32_t>(count, kMode13hFrameBytes - offset);
  const uint8_t* old = MachineVideoMemory() + offset;
  // The run's XOR from a register of zero, without the final inversion: the
  // old bytes' and the new ones' so taken, XORed (their inversions cancel).
  const uint32_t bare = Crc32(~0u, old, count) ^ Crc32(~0u, incoming, count);
  const uint32_t after = kMode13hFrameBytes - offset - count;
  if (zeros_after_.empty()) zeros_after_.resize(kMode13hFrameBytes + 1);
  uint32_t& op = zeros_after_[after];  // never 0 once made
  if (op == 0) op = static_cast<uint32_t>(crc32_combine_gen(after));
  shown_crc_ ^= static_cast<uint32_t>(crc32_combine_op(bare, 0, op));
#else
  (void)offset, (void)incoming, (void)count;
#endif
}

uint32_t TraceWriter::ShownCrc(const uint8_t* shown) {
  if (!shown_crc_known_) {
    shown_crc_ = Crc32(0, shown, kMode13hFrameBytes);
    shown_crc_known_ = true;
  }
  return shown_crc_;
}

void TraceWriter::OnSpeaker(MachineTime t, bool on, uint32_t divisor) {
  divisor = PitCounts(divisor);
  if (tone_on_ && (!on || divisor != tone_divisor_)) {
    const long hz = std::lround(static_cast<double>(kPitInputHz) / tone_divisor_);
    Write("{\"t\":" + FormatMilliseconds(tone_start_) + ",\"ev\":\"tone\",\"hz\":" + std::to_string(hz) +
          ",\"ms\":" + FormatMilliseconds(t - tone_start_) + "}");
    tone_on_ = false;
  }
  if (on && !tone_on_) {
    tone_on_ = true;
    tone_divisor_ = divisor;
    tone_start_ = t;
  }
}

void TraceWriter::OnConsoleLine(MachineTime t, std::string_view text) {
  Write("{\"t\":" + FormatMilliseconds(t) + ",\"ev\":\"console\",\"text\":" + JsonString(text) + "}");
}

void TraceWriter::OnUnmodelledPortWrite(MachineTime t, uint16_t port, uint8_t value) {
  Write("{\"t\":" + FormatMilliseconds(t) + ",\"ev\":\"unmodelled\",\"port\":" + std::to_string(port) +
        ",\"value\":" + std::to_string(value) + "}");
}

bool TraceWriter::Finish(const EndRecord& end, std::string& error) {
  if (!file_.IsOpen()) return true;
  if (tone_on_) OnSpeaker(end.result.end_time, false, tone_divisor_);
  Write(TraceExitLine(end));
  return file_.Commit(error);
}
