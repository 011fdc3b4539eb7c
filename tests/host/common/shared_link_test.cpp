// A link's game read back: base64url, raw DEFLATE as zlib and the browsers
// write it (stored, fixed and dynamic blocks), the cap on what it inflates
// to, and every damage said rather than read past.
#include "host/common/shared_link.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace {

// Raw DEFLATE (no zlib header), as CompressionStream("deflate-raw") makes.
std::vector<uint8_t> Deflate(const std::string& text, int level, int strategy = Z_DEFAULT_STRATEGY) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
  std::vector<uint8_t> out(deflateBound(&z, text.size()) + 16);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

std::string Base64Url(const std::vector<uint8_t>& bytes, bool padded = false) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t n = bytes[i] << 16 | (i + 1 < bytes.size() ? bytes[i + 1] << 8 : 0) |
                       (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    const size_t chars = std::min<size_t>(4, (bytes.size() - i) * 4 / 3 + 1);
    for (size_t c = 0; c < 4; ++c) {
      if (c < chars) text += kAlphabet[n >> (18 - 6 * c) & 63];
      else if (padded) text += '=';
    }
  }
  return text;
}

const std::string kGame = "# A game played on the page; times are machine milliseconds.\n"
                          "1250.5 down Space\n1300.5 up Space\n4100 down GreyLeft\n4180.25 up GreyLeft\n"
                          "9000 down Esc\n";

TEST(SharedLink, ReadsTheKeysOfEveryKindOfBlock) {
  // A long game, so that the dynamic blocks' tables and copies are worked.
  std::string long_game = "# a long one\n";
  for (int i = 0; i < 4000; ++i) {
    long_game += std::to_string(1000 + i * 250) + (i % 2 ? " up " : " down ") + (i % 3 ? "GreyRight" : "GreyLeft") + "\n";
  }
  const struct {
    const char* kind;
    std::string text;
    int level;
    int strategy;
    bool padded;
  } cases[] = {
      {"stored", kGame, 0, Z_DEFAULT_STRATEGY, false},
      {"fixed", kGame, 9, Z_FIXED, false},
      {"dynamic", long_game, 9, Z_DEFAULT_STRATEGY, false},
      {"fast", long_game, 1, Z_DEFAULT_STRATEGY, true},
      {"stored, long", long_game, 0, Z_DEFAULT_STRATEGY, true},
      {"empty", "", 9, Z_DEFAULT_STRATEGY, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    std::string text, error;
    KeyScript script;
    ASSERT_TRUE(DecodeSharedKeys(Base64Url(Deflate(c.text, c.level, c.strategy), c.padded), text, script, error))
        << error;
    EXPECT_EQ(text, c.text);
    KeyScript expected;
    KeyScriptError parse_error;
    ASSERT_TRUE(ParseKeyScript(c.text, expected, parse_error));
    ASSERT_EQ(script.size(), expected.size());
    auto a = script.begin();
    for (const ScriptedByte b : expected) {
      EXPECT_EQ((*a).when, b.when);
      EXPECT_EQ((*a).byte, b.byte);
      ++a;
    }
  }
}

TEST(SharedLink, SaysWhatIsWrongWithABrokenLink) {
  const std::vector<uint8_t> game = Deflate(kGame, 9);
  std::vector<uint8_t> cut(game.begin(), game.end() - 3);
  std::vector<uint8_t> longer = game;
  longer.push_back(0x55);
  const std::vector<uint8_t> unknown_kind = {0x07};  // a last block of kind 3
  const std::vector<uint8_t> stored_check = {0x01, 0x05, 0x00, 0x00, 0x00};
  // A fixed block whose first symbol copies from distance 1 of nothing:
  // length 3 (code 257, 0000001), distance code 0 (00000), then the end.
  const std::vector<uint8_t> early_copy = {0x03, 0x02, 0x00, 0x00};
  const struct {
    const char* name;
    std::string fragment;
    std::string says;
  } cases[] = {
      {"a character", "AAAA$AAA", "character 5 is not base64url"},
      {"a length", "AAAAA", "its length is not that of base64url"},
      {"cut short", Base64Url(cut), "its key script ends too soon"},
      {"nothing", "", "its key script ends too soon"},
      {"more after", Base64Url(longer), "its key script goes on after its end"},
      {"a block's kind", Base64Url(unknown_kind), "its key script has a block of an unknown kind"},
      {"a stored check", Base64Url(stored_check), "its key script has a stored block whose length does not match"},
      {"an early copy", Base64Url(early_copy), "its key script copies from before its start"},
      {"not keys", Base64Url(Deflate("300 tap Spacebar\n", 9)), "line 1: unknown key 'Spacebar'"},
      {"zeros", Base64Url(Deflate(std::string(64 << 20, '0'), 9)), "its key script inflates to more than 4 MiB"},
  };
  for (const auto& c : cases) {
    std::string text, error;
    KeyScript script;
    EXPECT_FALSE(DecodeSharedKeys(c.fragment, text, script, error)) << c.name;
    EXPECT_EQ(error.rfind(c.says, 0), 0u) << c.name << ": " << error;
  }
}

// The cap is on the script itself: a script of exactly the cap is read, one
// byte more is not, and what is inflated never grows past it.
TEST(SharedLink, AScriptOfTheCapIsReadAndOneByteMoreIsNot) {
  std::string at_cap(kLargestSharedScript, ' ');
  for (size_t i = 0; i < at_cap.size(); i += 64) at_cap[i] = '#', at_cap[i + 63] = '\n';
  std::string text, error;
  KeyScript script;
  EXPECT_TRUE(DecodeSharedKeys(Base64Url(Deflate(at_cap, 6)), text, script, error)) << error;
  EXPECT_EQ(text.size(), kLargestSharedScript);
  std::vector<uint8_t> out;
  EXPECT_FALSE(InflateRaw(Deflate(at_cap + "\n", 6), kLargestSharedScript, out, error));
  EXPECT_EQ(error, "inflates to more than 4 MiB");
  EXPECT_LE(out.size(), kLargestSharedScript);
}

// Every cut and every flipped bit of a game's link is read or refused, never
// read past (the sanitizers' build sees it).
TEST(SharedLink, EveryCutAndFlippedBitIsReadOrRefused) {
  const std::vector<uint8_t> game = Deflate(kGame + kGame, 9);
  for (size_t keep = 0; keep < game.size(); ++keep) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_FALSE(InflateRaw(std::vector<uint8_t>(game.begin(), game.begin() + keep), 1 << 20, out, error)) << keep;
  }
  for (size_t bit = 0; bit < game.size() * 8; ++bit) {
    std::vector<uint8_t> flipped = game;
    flipped[bit / 8] ^= static_cast<uint8_t>(1 << bit % 8);
    std::vector<uint8_t> out;
    std::string error;
    if (!InflateRaw(flipped, 1 << 20, out, error)) {
      EXPECT_FALSE(error.empty()) << bit;
    }
  }
}

}  // namespace
