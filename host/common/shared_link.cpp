/*
 * Turns the text of a link into a key script in three stages: base64url to bytes, raw DEFLATE to
 * text, and text to a parsed script, each stage stopping the chain with a reason when it fails.
 * The inflater takes the data block by block; each compressed block first gets its two Huffman
 * codes, then one shared loop decodes literals and copies. The output vector doubles as the
 * history that copies read from, and its size is what the limit is checked against.
 */
#include "host/common/shared_link.h"

#include <array>

namespace {

// The value of a base64url character, or -1.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

// A size as the page says it.
std::string Size(size_t bytes) {
  // Whole multiples of 1 MiB are shortened, so 4194304 gives "4 MiB" while 1500 gives "1500
  // bytes".
  return bytes % (size_t{1} << 20) == 0 ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes) + " bytes";
}

// DEFLATE's limits (RFC 1951).
constexpr int kMaxCodeBits = 15;
constexpr int kLiteralCodes = 288;
constexpr int kDistanceCodes = 32;
constexpr int kEndOfBlock = 256;
constexpr size_t kWindow = 32768;

// Indexed by symbol minus 257; the extra bits are added to the base. Symbol 266 is index 9, base
// 13 with one extra bit, so it means a length of 13 or 14.
constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> kDistanceBase = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                                    33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                                    1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                    6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a dynamic block gives its code length code's lengths.
constexpr std::array<uint8_t, 19> kLengthOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// A canonical Huffman code: how many codes of each length, and the symbols
// in code order.
struct Huffman {
  // counts[0] holds the unused symbols; decoding starts at length 1 and never looks at it.
  std::array<uint16_t, kMaxCodeBits + 1> counts{};
  std::array<uint16_t, kLiteralCodes> symbols{};
};

// Builds the code from each symbol's length (0: unused); false when the
// lengths ask for more codes than there are.
bool BuildHuffman(const uint8_t* lengths, int n, Huffman& h) {
  h.counts.fill(0);
  for (int s = 0; s < n; ++s) ++h.counts[lengths[s]];
  // Codes still free at the current length: each further bit doubles them, then the codes of that
  // length are taken off. Three codes of length 1 give 2 - 3 = -1 and are refused. Codes left over
  // are accepted here; Decode reports one if the data uses it.
  int left = 1;
  for (int len = 1; len <= kMaxCodeBits; ++len) {
    left = (left << 1) - h.counts[len];
    if (left < 0) return false;
  }
  // next[len] is where the symbols of that length start in symbols. Lengths {2, 1, 3, 3} give
  // starts 0, 1 and 2 for lengths 1 to 3, and so the order 1, 0, 2, 3.
  std::array<uint16_t, kMaxCodeBits + 2> next{};
  for (int len = 1; len <= kMaxCodeBits; ++len) next[len + 1] = static_cast<uint16_t>(next[len] + h.counts[len]);
  for (int s = 0; s < n; ++s) {
    if (lengths[s] != 0) h.symbols[next[lengths[s]]++] = static_cast<uint16_t>(s);
  }
  return true;
}

// Serves one Run: the read position and bit buffer are not reset. It keeps a view of the data and
// a reference to the output, so both must outlive it.
class Inflater {
 public:
  Inflater(std::span<const uint8_t> data, size_t limit, std::vector<uint8_t>& out)
      : data_(data), limit_(limit), out_(out) {}

  bool Run(std::string& error) {
    bool last = false;
    while (!last) {
      uint32_t header = 0;
      // The lowest bit marks the last block and the two above it give the kind: a header of 5 is a
      // last block with dynamic codes.
      if (!Bits(3, header)) return Fail(error);
      last = (header & 1) != 0;
      const uint32_t type = header >> 1;
      bool ok = false;
      if (type == 0) ok = Stored();
      else if (type == 1) ok = Fixed();
      else if (type == 2) ok = Dynamic();
      else why_ = "has a block of an unknown kind";
      if (!ok) return Fail(error);
    }
    // What follows the last block's byte is not of the game.
    if (pos_ != data_.size()) {
      why_ = "goes on after its end";
      return Fail(error);
    }
    return true;
  }

 private:
  bool Fail(std::string& error) {
    // Running out of data is the one failure that leaves why_ empty, so any other failing path has
    // to set it.
    error = why_.empty() ? "ends too soon" : why_;
    return false;
  }

  bool Bits(int n, uint32_t& value) {
    // Bytes are fetched only when needed, so fewer than 8 bits remain after a read. Stored and the
    // end check in Run rely on this: pos_ is then just past the byte last read from. Asking for 0
    // bits succeeds with value 0.
    while (held_ < n) {
      if (pos_ == data_.size()) return false;
      buffer_ |= static_cast<uint32_t>(data_[pos_++]) << held_;
      held_ += 8;
    }
    value = buffer_ & ((uint32_t{1} << n) - 1);
    buffer_ >>= n;
    held_ -= n;
    return true;
  }

  // One symbol, read bit by bit: the first code of each length follows the
  // last of the length before, doubled.
  bool Decode(const Huffman& h, int& symbol) {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= kMaxCodeBits; ++len) {
      uint32_t bit = 0;
      if (!Bits(1, bit)) return false;
      // With lengths {2, 1, 3, 3} and the bits 1, 1, 0: code 1 is past the single code of length
      // 1, code 3 is past the single code of length 2 (first is 2), and code 6 equals first at
      // length 3, giving symbols[2], which is symbol 2.
      code |= static_cast<int>(bit);
      const int count = h.counts[len];
      if (code - first < count) {
        symbol = h.symbols[index + code - first];
        return true;
      }
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    why_ = "has a code missing from its table";
    return false;
  }

  bool Put(uint8_t byte) {
    // Checked before the byte is added, so the output never grows past the limit, even in the
    // middle of a copy.
    if (out_.size() >= limit_) {
      why_ = "inflates to more than " + Size(limit_);
      return false;
    }
    out_.push_back(byte);
    return true;
  }

  bool Stored() {
    // A stored block starts at a byte boundary; the bits dropped here are the rest of the current
    // byte.
    buffer_ = 0;
    held_ = 0;
    if (data_.size() - pos_ < 4) return false;
    const unsigned length = data_[pos_] | data_[pos_ + 1] << 8;
    const unsigned check = data_[pos_ + 2] | data_[pos_ + 3] << 8;
    pos_ += 4;
    if ((length ^ 0xFFFF) != check) {
      why_ = "has a stored block whose length does not match its check";
      return false;
    }
    if (data_.size() - pos_ < length) return false;
    for (unsigned i = 0; i < length; ++i) {
      if (!Put(data_[pos_ + i])) return false;
    }
    pos_ += length;
    return true;
  }

  // The lengths are constant and fill both codes exactly, so the results of BuildHuffman need no
  // check. Literal symbols 286 and 287 and distance symbols 30 and 31 take up code space only;
  // Codes refuses them.
  bool Fixed() {
    std::array<uint8_t, kLiteralCodes + kDistanceCodes> lengths{};
    for (int s = 0; s < kLiteralCodes; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    for (int s = 0; s < kDistanceCodes; ++s) lengths[kLiteralCodes + s] = 5;
    BuildHuffman(lengths.data(), kLiteralCodes, literals_);
    BuildHuffman(lengths.data() + kLiteralCodes, kDistanceCodes, distances_);
    return Codes();
  }

  bool Dynamic() {
    uint32_t hlit = 0, hdist = 0, hclen = 0;
    if (!Bits(5, hlit) || !Bits(5, hdist) || !Bits(4, hclen)) return false;
    const int literal_count = static_cast<int>(hlit) + 257;
    const int distance_count = static_cast<int>(hdist) + 1;
    // The 5-bit fields can reach 288 and 32, more than the lengths array below has room for.
    if (literal_count > 286 || distance_count > 30) {
      why_ = "has a table with more codes than DEFLATE has";
      return false;
    }
    std::array<uint8_t, 19> length_lengths{};
    // At most 15 + 4 = 19 entries; those not sent keep length 0, unused.
    for (uint32_t i = 0; i < hclen + 4; ++i) {
      uint32_t len = 0;
      if (!Bits(3, len)) return false;
      length_lengths[kLengthOrder[i]] = static_cast<uint8_t>(len);
    }
    Huffman length_code;
    if (!BuildHuffman(length_lengths.data(), 19, length_code)) {
      why_ = "has a table whose lengths ask for more codes than there are";
      return false;
    }
    std::array<uint8_t, 286 + 30> lengths{};
    // Literal and distance lengths form one sequence, so a repeat may run across the border
    // between them.
    const int total = literal_count + distance_count;
    for (int i = 0; i < total;) {
      int symbol = 0;
      if (!Decode(length_code, symbol)) return false;
      if (symbol < 16) {
        lengths[i++] = static_cast<uint8_t>(symbol);
        continue;
      }
      uint8_t repeated = 0;
      uint32_t times = 0;
      if (symbol == 16) {
        if (i == 0) {
          why_ = "has a table that repeats a length before the first";
          return false;
        }
        repeated = lengths[i - 1];
        if (!Bits(2, times)) return false;
        times += 3;
      } else if (symbol == 17) {
        if (!Bits(3, times)) return false;
        times += 3;
      } else {
        if (!Bits(7, times)) return false;
        times += 11;
      }
      if (i + static_cast<int>(times) > total) {
        why_ = "has a table whose lengths run past its codes";
        return false;
      }
      while (times-- > 0) lengths[i++] = repeated;
    }
    // Without this symbol Codes could end only by an error.
    if (lengths[kEndOfBlock] == 0) {
      why_ = "has a table without the end of its block";
      return false;
    }
    if (!BuildHuffman(lengths.data(), literal_count, literals_) ||
        !BuildHuffman(lengths.data() + literal_count, distance_count, distances_)) {
      why_ = "a table whose lengths ask for more codes than there are";
      return false;
    }
    return Codes();
  }

  bool Codes() {
    for (;;) {
      int symbol = 0;
      if (!Decode(literals_, symbol)) return false;
      if (symbol < 256) {
        if (!Put(static_cast<uint8_t>(symbol))) return false;
        continue;
      }
      if (symbol == kEndOfBlock) return true;
      symbol -= 257;
      if (symbol >= static_cast<int>(kLengthBase.size())) {
        why_ = "has a length code that DEFLATE does not have";
        return false;
      }
      uint32_t extra = 0;
      if (!Bits(kLengthExtra[symbol], extra)) return false;
      const size_t length = kLengthBase[symbol] + extra;
      int distance_symbol = 0;
      if (!Decode(distances_, distance_symbol)) return false;
      if (distance_symbol >= static_cast<int>(kDistanceBase.size())) {
        why_ = "has a distance code that DEFLATE does not have";
        return false;
      }
      if (!Bits(kDistanceExtra[distance_symbol], extra)) return false;
      const size_t distance = kDistanceBase[distance_symbol] + extra;
      // The output so far is the window, so a distance may not reach past its first byte. The
      // smallest distance is 1, so the copy below reads an existing byte.
      if (distance > out_.size() || distance > kWindow) {
        why_ = "copies from before its start";
        return false;
      }
      for (size_t i = 0; i < length; ++i) {
        // The source moves along as the output grows, so a copy may overlap itself: distance 1 and
        // length 5 repeat the last byte five times.
        if (!Put(out_[out_.size() - distance])) return false;
      }
    }
  }

  std::span<const uint8_t> data_;
  size_t limit_;
  std::vector<uint8_t>& out_;
  size_t pos_ = 0;
  uint32_t buffer_ = 0;
  int held_ = 0;
  Huffman literals_;
  Huffman distances_;
  std::string why_;
};

}  // namespace

bool DecodeBase64Url(std::string_view text, std::vector<uint8_t>& bytes, std::string& error) {
  bytes.clear();
  while (!text.empty() && text.back() == '=') text.remove_suffix(1);
  // One character left over carries 6 bits, too few for a byte; two or three left over give one or
  // two bytes.
  if (text.size() % 4 == 1) {
    error = "its length is not that of base64url";
    return false;
  }
  bytes.reserve(text.size() / 4 * 3 + 2);
  uint32_t buffer = 0;
  int held = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const int value = Base64Value(text[i]);
    if (value < 0) {
      error = "character " + std::to_string(i + 1) + " is not base64url";
      return false;
    }
    // "TWE" has values 19, 22, 4: after two characters the buffer is 1238 with 12 bits, giving
    // 1238 >> 4 = 77 and keeping 6; the third makes 388 with 10 bits, giving 97. Bits left at the
    // end are dropped unchecked.
    buffer = buffer << 6 | static_cast<uint32_t>(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes.push_back(static_cast<uint8_t>(buffer >> held));
      buffer &= (uint32_t{1} << held) - 1;
    }
  }
  return true;
}

bool InflateRaw(std::span<const uint8_t> data, size_t limit, std::vector<uint8_t>& out, std::string& error) {
  // Must be empty first: old bytes would count towards the limit and could be reached by copies.
  out.clear();
  Inflater inflater(data, limit, out);
  return inflater.Run(error);
}

bool DecodeSharedKeys(std::string_view fragment, std::string& text, KeyScript& script, std::string& error) {
  std::vector<uint8_t> deflated;
  if (!DecodeBase64Url(fragment, deflated, error)) return false;
  std::vector<uint8_t> inflated;
  if (!InflateRaw(deflated, kLargestSharedScript, inflated, error)) {
    // The inflater's reasons are phrased to follow a subject, as in "its key script ends too
    // soon".
    error = "its key script " + error;
    return false;
  }
  // Set before parsing, so text holds the inflated script even when the parse fails; after an
  // earlier failure it is untouched.
  text.assign(inflated.begin(), inflated.end());
  KeyScriptError parse_error;
  if (!ParseKeyScript(text, script, parse_error)) {
    error = "line " + std::to_string(parse_error.line) + ": " + parse_error.message;
    return false;
  }
  return true;
}
