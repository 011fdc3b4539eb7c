#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/firmware/dos.h"
#include "platform/firmware/firmware.h"
#include "platform/chips/keyboard_controller.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/chips/pit.h"
#include "platform/runtime/runtime.h"
#include "platform/chips/vga.h"
#include "services/keyboard.h"
#include "services/timer.h"
#include "tests/support/program_state.h"

namespace {

constexpr MachineTime kMs = kPicosecondsPerMillisecond;

struct Console : MachineObserver {
  std::vector<std::string> lines;
  std::vector<MachineTime> times;
  void OnConsoleLine(MachineTime t, std::string_view line) override {
    lines.emplace_back(line);
    times.push_back(t);
  }
};

void QuietTick() {}

// Thrown by a host call when the program is still waiting long after it should not be.
struct StillWaiting {};
void Watchdog(MachineTime at) {
  MachineScheduleHostCall(at, [] { throw StillWaiting{}; });
}

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MachineConfig config;
    config.observer = &console_;
    MachineBoot(config);
    ResetProgram();
    Watchdog(60 * kPicosecondsPerSecond);
    console_ = Console{};
    // Not the start value: a table that install must clear.
    std::fill(std::begin(KeyTable), std::end(KeyTable), uint8_t{1});
  }
  // Bytes leave the keyboard a millisecond apart from now; returns when all are handled.
  static void Send(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) MachineScheduleKeyByte(MachineNow(), b);
    MachineWaitUntil(MachineNow() + static_cast<MachineTime>(bytes.size() + 2) * kMs);
  }
  Console console_;
};

TEST_F(KeyboardTest, InstallClearsTheTableAndTakesTheKeyboardFromTheFirmware) {
  WaitForKeyRelease();
  KeyboardInstall();
  for (int i = 0; i < kKeyTableEntries; ++i) ASSERT_EQ(KeyTable[i], 0) << "entry " << i;
  EXPECT_EQ(MachineVector(kKeyboardVector), KeyboardHandler);
  EXPECT_EQ(ExitChain, KeyboardRemove);
  Send({0x1E, 0x9E});  // 'a'
  EXPECT_FALSE(BiosKeyAvailable()) << "no scan code reaches the firmware's buffer";
  KeyboardRemove();
  EXPECT_EQ(MachineVector(kKeyboardVector), BiosKeyboardHandler);
  EXPECT_EQ(ExitChain, nullptr);
}

TEST_F(KeyboardTest, TableFollowsMakeAndBreakCodes) {
  struct Entry {
    int index;
    uint8_t value;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<Entry> expect;
  } cases[] = {
      {"Left pressed", {0x4B}, {{75, 1}}},
      {"Left pressed and released", {0x4B, 0xCB}, {{75, 0}}},
      {"grey Right pressed", {0xE0, 0x4D}, {{77, 1}, {96, 0}}},
      {"grey Right pressed and released", {0xE0, 0x4D, 0xE0, 0xCD}, {{77, 0}, {96, 0}}},
      {"Esc and Right held together", {0x01, 0x4D}, {{1, 1}, {77, 1}}},
      {"controller answers and errors", {0xFA, 0xFE, 0xFF, 0x00}, {{122, 0}, {126, 0}, {127, 0}, {0, 0}}},
      {"a release code of 80h", {0x80}, {{0, 0}, {128, 0}}},
  };
  for (const Case& c : cases) {
    SetUp();
    WaitForKeyRelease();
    KeyboardInstall();
    KeyTable[0] = KeyTable[122] = KeyTable[126] = KeyTable[127] = 1;
    Send(c.bytes);
    for (const Entry& e : c.expect) EXPECT_EQ(KeyTable[e.index], e.value) << c.what << ", entry " << e.index;
  }
}

TEST_F(KeyboardTest, PauseSetsCtrlAndNumLockOnlyWithinItsSequence) {
  WaitForKeyRelease();
  KeyboardInstall();
  Send({0xE1, 0x1D, 0x45});
  EXPECT_EQ(KeyTable[29], 1);
  EXPECT_EQ(KeyTable[69], 1);
  Send({0xE1, 0x9D, 0xC5});
  EXPECT_EQ(KeyTable[29], 0);
  EXPECT_EQ(KeyTable[69], 0);
  EXPECT_EQ(KeyTable[97], 0) << "E1h clears entry 97";
}

TEST_F(KeyboardTest, KeyHeldAcrossInstallReadsZeroUntilItsNextMakeCode) {
  WaitForKeyRelease();
  Send({0x4B});  // reaches the firmware
  KeyboardInstall();
  EXPECT_EQ(KeyTable[75], 0);
  Send({0x4B});  // typematic repeat
  EXPECT_EQ(KeyTable[75], 1);
}

TEST_F(KeyboardTest, CtrlAltDelEndsTheProgramInTextModeWithEverythingPutBack) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;  // the last one completes the three keys
  } cases[] = {
      {"left Ctrl, left Alt, Del", {0x1D, 0x38, 0x53}},
      {"right Ctrl, right Alt, grey Del", {0xE0, 0x1D, 0xE0, 0x38, 0xE0, 0x53}},
      {"Del first, then Ctrl, then Alt", {0x53, 0x1D, 0x38}},
  };
  for (const Case& c : cases) {
    SetUp();
    TimerInit();
    WaitForKeyRelease();
    BiosSetVideoMode(kGraphicsMode);
    TickCallback = QuietTick;
    TimerStart();
    KeyboardInstall();
    // The bytes 10 ms apart, so that the exit shows which one set it off.
    const MachineTime t0 = MachineNow();
    for (size_t i = 0; i < c.bytes.size(); ++i) {
      MachineScheduleKeyByte(t0 + static_cast<MachineTime>(10 * (i + 1)) * kMs, c.bytes[i]);
    }
    const MachineTime last = t0 + static_cast<MachineTime>(10 * c.bytes.size()) * kMs;
    int code = -1;
    try {
      MachineWaitUntil(last + 100 * kMs);
    } catch (const ProgramExit& exit) {
      code = exit.code;
    }
    EXPECT_EQ(code, 0) << c.what;
    ASSERT_EQ(console_.lines, std::vector<std::string>{"Keep cool !"}) << c.what;
    EXPECT_GE(console_.times[0], last) << c.what;
    EXPECT_LT(console_.times[0], last + 2 * kMs) << c.what;
    EXPECT_EQ(VgaMode(), kTextMode) << c.what;
    EXPECT_EQ(MachineVector(kKeyboardVector), BiosKeyboardHandler) << c.what;
    EXPECT_EQ(MachineVector(kTimerVector), BiosTimerHandler) << c.what;
    EXPECT_EQ(PitDivisor(0), 0u) << c.what;
    EXPECT_EQ(ExitChain, nullptr) << c.what;
  }
}

TEST_F(KeyboardTest, StartUpWaitsOutAKeyStillHeld) {
  struct Case {
    const char* what;
    std::vector<uint8_t> held;  // handled by the firmware before the program started
    uint8_t release;
  } cases[] = {
      {"the Enter that started the program", {0x1C}, 0x9C},
      {"left Ctrl, seen in the flag bytes", {0x1D}, 0x9D},
      {"right Alt", {0xE0, 0x38}, 0xB8},
  };
  for (const Case& c : cases) {
    SetUp();
    FirmwareKeyHeldAtStart(c.held);
    const MachineTime release = 500 * kMs;
    if (c.held.size() > 1) MachineScheduleKeyByte(release, c.held.front());
    MachineScheduleKeyByte(release, c.release);
    ASSERT_NO_THROW(WaitForKeyRelease()) << c.what << ": still waiting after the key went up";
    EXPECT_EQ(console_.lines, std::vector<std::string>{"Please, release all keys..."}) << c.what;
    EXPECT_GE(MachineNow(), release) << c.what;
    EXPECT_LT(MachineNow(), release + 100 * kMs) << c.what;
    EXPECT_EQ(SavedKeyboardVector, BiosKeyboardHandler) << c.what;
  }
}

TEST_F(KeyboardTest, StartUpTellsAtOnceAndGoesOnAsSoonAsTheKeyIsUp) {
  // Each of the key-release wait's reads of port 60h is made once: none of
  // them may be taken for a polling loop and left waiting for an interrupt.
  struct Case {
    const char* what;
    std::vector<uint8_t> held;  // handled by the firmware before the program started
    uint8_t in_port;            // what port 60h holds when no key was held
    MachineTime release;        // when the release code leaves the keyboard, or 0
    bool told;
  } cases[] = {
      {"Enter held, released 30 ms later", {0x1C}, 0, 30 * kMs, true},
      {"a release code in port 60h", {}, 0x9C, 0, false},
  };
  for (const Case& c : cases) {
    SetUp();
    if (!c.held.empty()) FirmwareKeyHeldAtStart(c.held);
    if (c.in_port) KeyboardControllerPreset(c.in_port);
    if (c.release) MachineScheduleKeyByte(c.release, static_cast<uint8_t>(c.held.back() | 0x80));
    WaitForKeyRelease();
    const std::vector<std::string> told{"Please, release all keys..."};
    EXPECT_EQ(console_.lines, c.told ? told : std::vector<std::string>{}) << c.what;
    if (c.told && !console_.times.empty()) {
      EXPECT_LT(console_.times[0], kMs) << c.what << ": the line comes late";
    }
    EXPECT_GE(MachineNow(), c.release) << c.what;
    EXPECT_LT(MachineNow(), c.release + 2 * kMs) << c.what << ": start-up stalls";
  }
}

TEST_F(KeyboardTest, StartUpDoesNotWaitWhileTheDataPortReadsZero) {
  // Flags that claim a held key do not count before the keyboard has sent a byte.
  MemB(kBiosDataSegment, kShiftFlags1) = 0x04;
  MemB(kBiosDataSegment, kShiftFlags2) = 0x01;
  ASSERT_NO_THROW(WaitForKeyRelease());
  EXPECT_TRUE(console_.lines.empty());
  EXPECT_LT(MachineNow(), kMs);
  EXPECT_EQ(SavedKeyboardVector, BiosKeyboardHandler);
}

}  // namespace
