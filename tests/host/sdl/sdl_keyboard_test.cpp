/*
 * Checks the table from SDL scancodes to PC keys together with the bytes those keys send when
 * pressed and released. The helpers look a scancode up in ScancodeKeys, pass the key's id to
 * KeyCodesOf, and copy the bytes into vectors that compare by value. Chosen keys are tested
 * against literal bytes, then the whole scancode range against general rules, and last the table's
 * own rows.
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

Bytes Of(const KeyBytes& b) { return Bytes(b.bytes, b.bytes + b.length); }

const KeyCodes& CodesOf(int scancode) {
  // An unmapped scancode is given the id just past the last key name, for which KeyCodesOf must
  // return empty codes; the rows for 0 and 0x1FF depend on that.
  return KeyCodesOf(ScancodeKeys().KeyOf(scancode).value_or(static_cast<KeyId>(KeyNames().size())));
}
KeyBytes MakeBytes(int scancode) { return CodesOf(scancode).make; }
KeyBytes BreakBytes(int scancode) { return CodesOf(scancode).release; }
constexpr int kScancodes = 512;

TEST(SdlKeyboard, KeysSendTheirSet1Codes) {
  struct Case {
    int scancode;
    Bytes make;
    Bytes release;
  };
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
  for (int scancode = 0; scancode < kScancodes; ++scancode) {
    const Bytes make = Of(MakeBytes(scancode));
    // Pause and Print Screen send more than two bytes and do not release by one changed bit, so
    // the rules below leave them out.
    if (make.empty() || scancode == kHidPause || scancode == kHidPrintScreen) continue;
    ++keys;
    ASSERT_LE(make.size(), 2u) << scancode;
    if (make.size() == 2) {
      EXPECT_EQ(make[0], 0xE0) << scancode;
    }
    // The top bit of the last byte has to be free, since setting it is what marks a release: 4Dh
    // becomes CDh.
    EXPECT_LT(make.back(), 0x80) << scancode;
    Bytes release = make;
    release.back() |= 0x80;
    EXPECT_EQ(Of(BreakBytes(scancode)), release) << scancode;
    // A code already in the map is not replaced, so the iterator still points at the scancode that
    // claimed it first.
    auto [it, fresh] = owner.emplace(make, scancode);
    // ISO's key beside Enter and ANSI's backslash are one position on a PC keyboard.
    if (!fresh) {
      EXPECT_EQ(make, Bytes{0x2B}) << scancode << " shares its code with " << it->second;
    }
  }
  // Guards against a mostly empty table, which would pass the loop with little checked. Scancodes
  // are counted here, so two that share a code count twice.
  EXPECT_GE(keys, 101);
}

TEST(SdlKeyboard, EveryMappedScancodeNamesAKeyOfTheTable) {
  // Goes through the rows themselves, so a misspelt key name shows up here, where the scan above
  // would skip a scancode without bytes.
  for (const ButtonKey& entry : ScancodeKeys().Rows()) {
    EXPECT_TRUE(KeyCodesByName(entry.key).has_value()) << entry.button << " " << entry.key;
    EXPECT_GT(MakeBytes(entry.button).length, 0) << entry.button;
  }
}

}  // namespace
