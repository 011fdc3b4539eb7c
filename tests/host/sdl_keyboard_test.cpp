/*
 * Checks the bytes a PC keyboard would send for SDL scancodes, first as plain tables and then over
 * time. MakeBytes and BreakBytes give the codes of one key; Typematic adds which keys are held and
 * when the newest repeats, and appends its bytes to a vector the caller owns. Time is passed in as
 * microseconds, so the tests run seconds of holding without waiting.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "host/sdl/keyboard_map.h"

namespace {

// SDL's scancodes are the USB HID usages of the keyboard page.
constexpr int kHidA = 0x04;
constexpr int kHidEnter = 0x28;
constexpr int kHidEscape = 0x29;
constexpr int kHidPrintScreen = 0x46;
constexpr int kHidPause = 0x48;
constexpr int kHidDelete = 0x4C;
constexpr int kHidRight = 0x4F;
constexpr int kHidLeft = 0x50;
constexpr int kHidKeypad6 = 0x5E;
constexpr int kHidKeypadPeriod = 0x63;
constexpr int kHidLeftCtrl = 0xE0;
constexpr int kHidLeftAlt = 0xE2;
constexpr int kHidRightCtrl = 0xE4;
constexpr int kHidRightAlt = 0xE6;

using Bytes = std::vector<uint8_t>;

Bytes Of(const ScanBytes& b) { return Bytes(b.bytes, b.bytes + b.length); }

TEST(SdlKeyboard, KeysSendTheirSet1Codes) {
  struct Case {
    int scancode;
    Bytes make;
    Bytes release;
  };
  // A release is the make code with the top bit set, 1Eh to 9Eh, and an E0h prefix stays as it is.
  // Print Screen undoes its two codes in reverse order, and a scancode without a key gives no
  // bytes at all.
  const Case cases[] = {
      {kHidA, {0x1E}, {0x9E}},
      {kHidEscape, {0x01}, {0x81}},
      {kHidEnter, {0x1C}, {0x9C}},
      {kHidLeftCtrl, {0x1D}, {0x9D}},
      {kHidLeftAlt, {0x38}, {0xB8}},
      {kHidKeypadPeriod, {0x53}, {0xD3}},
      {kHidKeypad6, {0x4D}, {0xCD}},
      // The grey keys are the keypad's codes behind E0h.
      {kHidRight, {0xE0, 0x4D}, {0xE0, 0xCD}},
      {kHidLeft, {0xE0, 0x4B}, {0xE0, 0xCB}},
      {kHidDelete, {0xE0, 0x53}, {0xE0, 0xD3}},
      {kHidRightCtrl, {0xE0, 0x1D}, {0xE0, 0x9D}},
      {kHidRightAlt, {0xE0, 0x38}, {0xE0, 0xB8}},
      {kHidPrintScreen, {0xE0, 0x2A, 0xE0, 0x37}, {0xE0, 0xB7, 0xE0, 0xAA}},
      {kHidPause, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, {}},
      {0, {}, {}},
      {0x1FF, {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Of(MakeBytes(c.scancode)), c.make) << c.scancode;
    EXPECT_EQ(Of(BreakBytes(c.scancode)), c.release) << c.scancode;
  }
}

TEST(SdlKeyboard, EveryOrdinaryKeyHasOneCodeAndReleasesWithTheBreakBit) {
  std::map<Bytes, int> owner;
  int keys = 0;
  for (int scancode = 0; scancode < Typematic::kScancodes; ++scancode) {
    const Bytes make = Of(MakeBytes(scancode));
    // Pause and Print Screen are longer than two bytes and do not follow the rule tested below.
    if (make.empty() || scancode == kHidPause || scancode == kHidPrintScreen) continue;
    ++keys;
    ASSERT_LE(make.size(), 2u) << scancode;
    if (make.size() == 2) {
      EXPECT_EQ(make[0], 0xE0) << scancode;
    }
    // The top bit marks a release, so a make code that had it set could not be told from one.
    EXPECT_LT(make.back(), 0x80) << scancode;
    Bytes release = make;
    release.back() |= 0x80;
    EXPECT_EQ(Of(BreakBytes(scancode)), release) << scancode;
    // When the code is already there, emplace leaves the first entry alone and points to it, which
    // gives the message the other scancode.
    auto [it, fresh] = owner.emplace(make, scancode);
    // ISO's key beside Enter and ANSI's backslash are one position on a PC keyboard.
    if (!fresh) {
      EXPECT_EQ(make, Bytes{0x2B}) << scancode << " shares its code with " << it->second;
    }
  }
  // Unmapped scancodes are skipped above without a failure, so this lower bound is what notices
  // keys missing from the table.
  EXPECT_GE(keys, 101);
}

TEST(SdlKeyboard, EveryMappedScancodeNamesAKeyOfTheTable) {
  for (const ScancodeKey& entry : ScancodeKeys()) {
    EXPECT_TRUE(KeyCodesByName(entry.key).has_value()) << entry.scancode << " " << entry.key;
    EXPECT_GT(MakeBytes(entry.scancode).length, 0) << entry.scancode;
  }
}

// Runs the typematic in 1 ms steps and counts the make codes sent.
int MakesUntil(Typematic& keys, int64_t from_us, int64_t to_us, std::vector<uint8_t>& out) {
  for (int64_t t = from_us; t <= to_us; t += 1000) keys.Poll(t, out);
  int makes = 0;
  // Counts over the whole of out, including bytes from before this call, and sees only the right
  // arrow's E0h 4Dh.
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i] == 0xE0 && out[i + 1] == 0x4D) ++makes;
  }
  return makes;
}

TEST(SdlKeyboard, HeldKeyRepeatsAtThePcRate) {
  Typematic keys;
  std::vector<uint8_t> out;
  keys.Press(kHidRight, 0, out);
  EXPECT_EQ(out, (Bytes{0xE0, 0x4D}));
  // The press itself is the 1, and out is not cleared between the two runs. The second run adds
  // eleven repeats, as a twelfth would be due only at about 1509 ms.
  EXPECT_EQ(MakesUntil(keys, 0, 499'000, out), 1);
  // 500 ms, then every 91.7 ms: repeats at 500, 592, ..., 1417 ms.
  EXPECT_EQ(MakesUntil(keys, 499'000, 1'500'000, out), 1 + 11);
  out.clear();
  keys.Release(kHidRight, out);
  EXPECT_EQ(out, (Bytes{0xE0, 0xCD}));
  EXPECT_EQ(MakesUntil(keys, 1'500'000, 3'000'000, out), 0);
  EXPECT_EQ(keys.NextRepeatUs(), Typematic::kNever);
}

TEST(SdlKeyboard, OnlyTheNewestKeyRepeatsAndAStalledHostSendsOneRepeat) {
  Typematic keys;
  std::vector<uint8_t> out;
  keys.Press(kHidLeft, 0, out);
  keys.Press(kHidRight, 200'000, out);
  out.clear();
  // Exactly 500 ms after the second press, so a repeat is sent at the moment it falls due. The
  // left arrow, held since 0, adds nothing.
  keys.Poll(700'000, out);
  EXPECT_EQ(out, (Bytes{0xE0, 0x4D}));
  out.clear();
  keys.Poll(2'000'000, out);  // a host that woke late: one repeat, not fourteen
  EXPECT_EQ(out, (Bytes{0xE0, 0x4D}));
  out.clear();
  keys.Release(kHidRight, out);
  // The left arrow is still held, but releasing the newest key does not hand the repeat back to
  // it: only the break code comes out.
  keys.Poll(5'000'000, out);
  EXPECT_EQ(out, (Bytes{0xE0, 0xCD}));
  EXPECT_TRUE(keys.Held(kHidLeft));
}

TEST(SdlKeyboard, LosingTheKeyboardReleasesEveryHeldKeyOnce) {
  Typematic keys;
  std::vector<uint8_t> out;
  keys.Press(kHidA, 0, out);
  keys.Press(kHidRight, 0, out);
  keys.Press(kHidRightCtrl, 0, out);
  keys.Press(kHidRightCtrl, 10, out);  // a second down of a held key is not a key
  out.clear();
  keys.ReleaseAll(out);
  EXPECT_EQ(out, (Bytes{0x9E, 0xE0, 0xCD, 0xE0, 0x9D}));
  out.clear();
  // The real release may still arrive after ReleaseAll. It must send nothing, or the machine would
  // see a second break for one press.
  keys.Release(kHidA, out);
  keys.Poll(1'000'000, out);
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(keys.Held(kHidRight));
}

TEST(SdlKeyboard, PauseSendsItsSequenceOnceAndNeverRepeats) {
  Typematic keys;
  std::vector<uint8_t> out;
  keys.Press(kHidPause, 0, out);
  keys.Poll(2'000'000, out);
  keys.Release(kHidPause, out);
  // The sequence already carries its own break codes, E1h 9Dh C5h, so the release adds none. As
  // out is never cleared, this one comparison covers press, wait and release.
  EXPECT_EQ(out, (Bytes{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}));
}

}  // namespace
