#include "host/common/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/host.h"

namespace {

constexpr MachineTime kMs = kPicosecondsPerMillisecond;
using Bytes = std::vector<uint8_t>;

KeyId Key(std::string_view name) { return KeyIdByName(name).value(); }

// Runs the typematic in 1 ms steps and counts the make codes of GreyRight sent.
int MakesUntil(Typematic& keys, int64_t from_ms, int64_t to_ms, Bytes& out) {
  for (int64_t t = from_ms; t <= to_ms; ++t) keys.Poll(t * kMs, out);
  int makes = 0;
  for (size_t i = 0; i + 1 < out.size(); ++i) {
    if (out[i] == 0xE0 && out[i + 1] == 0x4D) ++makes;
  }
  return makes;
}

TEST(Typematic, HeldKeyRepeatsAtThePcRate) {
  Typematic keys;
  Bytes out;
  keys.Press(Key("GreyRight"), 0, out);
  EXPECT_EQ(out, (Bytes{0xE0, 0x4D}));
  EXPECT_EQ(MakesUntil(keys, 0, 499, out), 1);
  // 500 ms, then every 91.7 ms: repeats at 500, 592, ..., 1417 ms.
  EXPECT_EQ(MakesUntil(keys, 499, 1500, out), 1 + 11);
  out.clear();
  keys.Release(Key("GreyRight"), out);
  EXPECT_EQ(out, (Bytes{0xE0, 0xCD}));
  EXPECT_EQ(MakesUntil(keys, 1500, 3000, out), 0);
  EXPECT_EQ(keys.NextRepeat(), kNoDeadline);
}

TEST(Typematic, OnlyTheNewestKeyRepeatsAndAStalledHostSendsOneRepeat) {
  Typematic keys;
  Bytes out;
  keys.Press(Key("GreyLeft"), 0, out);
  keys.Press(Key("GreyRight"), 200 * kMs, out);
  out.clear();
  keys.Poll(700 * kMs, out);
  EXPECT_EQ(out, (Bytes{0xE0, 0x4D}));
  out.clear();
  keys.Poll(2000 * kMs, out);  // a host that woke late: one repeat, not fourteen
  EXPECT_EQ(out, (Bytes{0xE0, 0x4D}));
  out.clear();
  keys.Release(Key("GreyRight"), out);
  keys.Poll(5000 * kMs, out);
  EXPECT_EQ(out, (Bytes{0xE0, 0xCD}));
  EXPECT_TRUE(keys.Held(Key("GreyLeft")));
}

TEST(Typematic, LosingTheKeyboardReleasesEveryHeldKeyOnce) {
  Typematic keys;
  Bytes out;
  keys.Press(Key("A"), 0, out);
  keys.Press(Key("GreyRight"), 0, out);
  keys.Press(Key("RCtrl"), 0, out);
  keys.Press(Key("RCtrl"), 10, out);  // a second down of a held key is not a key
  out.clear();
  keys.ReleaseAll(out);
  // In the key table's order.
  std::vector<KeyId> held = {Key("A"), Key("RCtrl"), Key("GreyRight")};
  std::sort(held.begin(), held.end());
  Bytes expected;
  for (KeyId k : held) {
    const KeyBytes& b = KeyCodesOf(k).release;
    expected.insert(expected.end(), b.bytes, b.bytes + b.length);
  }
  EXPECT_EQ(out, expected);
  out.clear();
  keys.Release(Key("A"), out);
  keys.Poll(1000 * kMs, out);
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(keys.Held(Key("GreyRight")));
}

TEST(Typematic, PauseSendsItsSequenceOnceAndNeverRepeats) {
  Typematic keys;
  Bytes out;
  keys.Press(Key("Pause"), 0, out);
  keys.Poll(2000 * kMs, out);
  keys.Release(Key("Pause"), out);
  EXPECT_EQ(out, (Bytes{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}));
}

// A table as a gamepad's would be: the host's own numbers onto key names.
TEST(ButtonTable, MapsAHostsButtonsOntoKeysAndLeavesOutNamesTheTableLacks) {
  constexpr ButtonKey kPad[] = {{11, "GreyLeft"}, {12, "GreyRight"}, {0, "Space"}, {6, "Esc"}, {7, "NoSuchKey"}};
  const ButtonTable table(kPad);
  EXPECT_EQ(table.KeyOf(11), Key("GreyLeft"));
  EXPECT_EQ(table.KeyOf(6), Key("Esc"));
  EXPECT_EQ(table.KeyOf(7), std::nullopt);
  EXPECT_EQ(table.KeyOf(99), std::nullopt);
  EXPECT_EQ(table.Rows().size(), std::size(kPad));
}

struct Sent {
  MachineTime when;
  Bytes bytes;
  bool operator==(const Sent&) const = default;
};

// On the virtual clock the bytes are scheduled at their times and recorded:
// a tap's release is held back three ticks, a long press passes unchanged.
TEST(Input, ScheduledKeysHoldTapsAndAreRecordedAtTheirTimes) {
  MachineBoot(MachineConfig{});
  std::vector<Sent> sent;
  Input input(KeyDelivery::kSchedule,
              [&](MachineTime t, std::span<const uint8_t> b) { sent.push_back({t, {b.begin(), b.end()}}); });
  input.Key(Key("Esc"), true, 100 * kMs);
  input.Key(Key("Esc"), false, 105 * kMs);
  EXPECT_EQ(input.NextDue(), 100 * kMs + TapHold::kMinimumHold);
  input.Poll(129 * kMs);
  EXPECT_EQ(sent.size(), 1u);
  input.Poll(130 * kMs);
  input.Key(Key("GreyLeft"), true, 200 * kMs);
  input.Key(Key("GreyLeft"), false, 300 * kMs);
  const std::vector<Sent> expected = {
      {100 * kMs, {0x01}}, {130 * kMs, {0x81}}, {200 * kMs, {0xE0, 0x4B}}, {300 * kMs, {0xE0, 0xCB}}};
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(input.NextDue(), kNoDeadline);
}

// A held key repeats, and every key comes up at once when the host loses the
// keyboard, a tap held back among them.
TEST(Input, RepeatsAndReleasesEverythingAtOnce) {
  MachineBoot(MachineConfig{});
  std::vector<Sent> sent;
  Input input(KeyDelivery::kSchedule,
              [&](MachineTime t, std::span<const uint8_t> b) { sent.push_back({t, {b.begin(), b.end()}}); });
  input.Key(Key("GreyRight"), true, 0);
  EXPECT_EQ(input.NextDue(), kTypematicDelay);
  input.Poll(kTypematicDelay);
  input.Key(Key("Esc"), true, 600 * kMs);
  input.Key(Key("Esc"), false, 601 * kMs);
  input.ReleaseAll(602 * kMs);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[1], (Sent{kTypematicDelay, {0xE0, 0x4D}}));
  EXPECT_EQ(sent[3].when, 602 * kMs);
  Bytes released = sent[3].bytes;
  std::sort(released.begin(), released.end());
  EXPECT_EQ(released, (Bytes{0x81, 0xCD, 0xE0}));
  EXPECT_EQ(input.NextDue(), kNoDeadline);
}

}  // namespace
