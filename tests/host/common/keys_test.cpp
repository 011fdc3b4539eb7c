/*
 * Looks keys up by name and checks the bytes each one sends when it goes down and when it comes
 * up. A table pins exact sequences, prefixes included, and two more tests cover which names the
 * lookup accepts and whether letters and digits can be confused. Comparisons of whole sequences go
 * through one helper that copies the looked-up bytes into a vector, so a wrong length fails as
 * surely as a wrong byte.
 */
#include "host/common/keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const KeyBytes& k) { return {k.View().begin(), k.View().end()}; }

struct KeyCase {
  const char* name;
  std::vector<uint8_t> make;
  // Empty for Pause, whose make already carries its own release bytes, 0x9D and 0xC5.
  std::vector<uint8_t> release;
};

TEST(KeyNames, SendTheSetOneBytesOfTheirKey) {
  // A release repeats the make with bit 7 set in the code byte and the 0xE0 prefix unchanged: 0x4B
  // gives 0xCB. PrintScreen also sends its two pairs in the opposite order.
  const KeyCase cases[] = {
      {"Esc", {0x01}, {0x81}},
      {"Enter", {0x1C}, {0x9C}},
      {"Space", {0x39}, {0xB9}},
      {"Left", {0x4B}, {0xCB}},
      {"Right", {0x4D}, {0xCD}},
      {"Up", {0x48}, {0xC8}},
      {"Down", {0x50}, {0xD0}},
      {"LCtrl", {0x1D}, {0x9D}},
      {"RCtrl", {0xE0, 0x1D}, {0xE0, 0x9D}},
      {"LAlt", {0x38}, {0xB8}},
      {"RAlt", {0xE0, 0x38}, {0xE0, 0xB8}},
      {"Del", {0x53}, {0xD3}},
      {"GreyDel", {0xE0, 0x53}, {0xE0, 0xD3}},
      {"GreyLeft", {0xE0, 0x4B}, {0xE0, 0xCB}},
      {"GreyRight", {0xE0, 0x4D}, {0xE0, 0xCD}},
      {"Pause", {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
      {"PrintScreen", {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},
      {"GreySlash", {0xE0, 0x35}, {0xE0, 0xB5}},
      {"Backslash", {0x2B}, {0xAB}},
      {"Key102", {0x56}, {0xD6}},
      {"A", {0x1E}, {0x9E}},
      {"Q", {0x10}, {0x90}},
      {"Z", {0x2C}, {0xAC}},
      {"M", {0x32}, {0xB2}},
      {"1", {0x02}, {0x82}},
      {"0", {0x0B}, {0x8B}},
      {"LShift", {0x2A}, {0xAA}},
      {"RShift", {0x36}, {0xB6}},
      {"F10", {0x44}, {0xC4}},
      {"F11", {0x57}, {0xD7}},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto codes = KeyCodesByName(c.name);
    ASSERT_TRUE(codes.has_value());
    EXPECT_EQ(Bytes(codes->make), c.make);
    EXPECT_EQ(Bytes(codes->release), c.release);
  }
}

TEST(KeyNames, MatchWithoutCaseAndRejectStrangers) {
  EXPECT_EQ(Bytes(KeyCodesByName("greyleft")->make), (std::vector<uint8_t>{0xE0, 0x4B}));
  EXPECT_EQ(Bytes(KeyCodesByName("ESC")->make), std::vector<uint8_t>{0x01});
  // A real name with a tail, a doubled one and a bare beginning are here because a match has to
  // cover the whole name.
  for (const char* stranger : {"", "Escape", "F13", "Grey", "AA", "LeftX"}) {
    EXPECT_FALSE(KeyCodesByName(stranger).has_value()) << stranger;
  }
}

TEST(KeyNames, EveryLetterAndDigitHasItsOwnCode) {
  std::vector<uint8_t> seen;
  std::string names = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (char c : names) {
    const auto codes = KeyCodesByName(std::string(1, c));
    ASSERT_TRUE(codes.has_value()) << c;
    ASSERT_EQ(codes->make.length, 1);
    seen.push_back(codes->make.bytes[0]);
  }
  // adjacent_find compares neighbours only, so equal codes have to be sorted side by side first.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
  for (std::string_view name : KeyNames()) EXPECT_TRUE(KeyCodesByName(name).has_value()) << name;
}

}  // namespace
