// The interactive hosts' clock: the game on it, with keys posted at whatever
// real moments, gives the very trace that the headless player gives of the
// key script recorded on the way, whether the machine runs in a thread of its
// own or as a fiber that the window resumes only once a VGA frame; pausing
// it, or a stall of the host, stops the machine.
#include "host/common/paced_clock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "host/common/keys.h"
#include "host/common/key_script.h"
#include "host/common/trace.h"
#include "host/program/program.h"
#include "host/sdl/machine_fiber.h"
#include "platform/host.h"

namespace {

constexpr MachineTime kMs = kPicosecondsPerMillisecond;
// Fast enough for a test, slow enough that the machine still sleeps between
// its events, as it does in the window.
constexpr double kSpeed = 25.0;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Scratch(const std::string& name) {
  const std::string dir = testing::TempDir() + "paced_clock_" + std::to_string(::getpid()) + "_" + name;
  std::filesystem::create_directories(dir);
  return dir;
}

class Counting final : public MachineObserver {
 public:
  explicit Counting(MachineObserver* next) : next_(next) {}
  void OnScanOut(MachineTime t, const ScanOut& s) override {
    ++scan_outs;
    next_->OnScanOut(t, s);
  }
  void OnSpeaker(MachineTime t, bool on, uint32_t divisor) override { next_->OnSpeaker(t, on, divisor); }
  void OnConsoleLine(MachineTime t, std::string_view text) override { next_->OnConsoleLine(t, text); }
  void OnVideoMemoryMove(MachineTime t, uint32_t offset, uint32_t count) override {
    next_->OnVideoMemoryMove(t, offset, count);
  }
  std::atomic<uint64_t> scan_outs{0};

 private:
  MachineObserver* next_;
};

// Real seconds for a stretch of machine time on the test's clock.
void SleepMachine(MachineTime t) {
  std::this_thread::sleep_for(std::chrono::nanoseconds(static_cast<int64_t>(static_cast<double>(t) / 1000 / kSpeed)));
}

HostTime SteadyNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The test's host: the steady clock, and the machine's yields either a
// fiber's switch or, in a thread of its own, a sleep that a post ends.
class TestHost final : public PacedHost {
 public:
  HostTime Now() override { return SteadyNow(); }
  void Yield(HostTime until) override {
    if (fiber) return fiber->HandBack(until);
    std::unique_lock lock(mutex_);
    const auto at = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(until));
    if (until == kNever) {
      wakeup_.wait(lock);
    } else {
      wakeup_.wait_until(lock, at);
    }
  }
  void Wake() override {
    { std::lock_guard lock(mutex_); }
    wakeup_.notify_all();
  }
  MachineFiber* fiber = nullptr;

 private:
  std::mutex mutex_;
  std::condition_variable wakeup_;
};

// A paced clock at the test's speed.
struct TestClock {
  TestClock() { clock.SetSpeed(kSpeed); }
  TestHost host;
  PacedClock clock{host};
};

// How the test's thread lets machine time go by: in a thread of its own the
// machine runs meanwhile; as a fiber it runs only when resumed, here once
// every VGA frame, as the window resumes it.
struct MachineRunner {
  std::thread thread;
  std::optional<MachineFiber> fiber;
  std::chrono::steady_clock::time_point next_resume;

  bool ended = false;

  void Start(TestHost& host, std::function<void()> run, bool on_fiber) {
    if (!on_fiber) {
      thread = std::thread(std::move(run));
      return;
    }
    fiber.emplace(std::move(run));
    host.fiber = &*fiber;
    ended = !fiber->Resume();
    next_resume = std::chrono::steady_clock::now() + RealOf(kFrame);
  }
  void Let(MachineTime t) {
    if (!fiber) return SleepMachine(t);
    const auto end = std::chrono::steady_clock::now() + RealOf(t);
    while (!ended) {
      std::this_thread::sleep_until(std::min(end, next_resume));
      if (std::chrono::steady_clock::now() >= end) return;
      ended = !fiber->Resume();
      next_resume += RealOf(kFrame);
    }
  }
  void Join() {
    if (!fiber) return thread.join();
    while (!ended && fiber->Resume()) SleepMachine(kFrame);
  }

  static constexpr MachineTime kFrame = 14'268 * kPicosecondsPerMicrosecond;
  static std::chrono::nanoseconds RealOf(MachineTime t) {
    return std::chrono::nanoseconds(static_cast<int64_t>(static_cast<double>(t) / 1000 / kSpeed));
  }
};

// One game on the paced clock, keys posted at random real moments: writes its
// trace and the key script recorded on the way. Run in a process of its own,
// as the program's variables start at zero only in a fresh one.
void PlayPaced(unsigned seed, bool on_fiber, const std::string& dir) {
  SetGameProbe(ReadGameFacts);
  TestClock paced;
  PacedClock& clock = paced.clock;
  std::string script;
  clock.SetKeyRecorder([&](MachineTime when, std::span<const uint8_t> bytes) { script += KeyScriptLines(when, bytes); });
  TraceWriter trace;
  std::string error;
  if (!trace.Open(dir + "/paced.jsonl", error)) std::_Exit(10);
  MachineConfig config;
  config.clock = &clock;
  config.self_path = dir + "/no-such-executable";
  config.current_directory = dir;
  config.observer = &trace;
  RunResult result;
  MachineRunner machine;
  machine.Start(
      paced.host,
      [&] {
        MachineBoot(config);
        result = MachineRun(&ProgramEntry);
      },
      on_fiber);
  // Into play, then arrows pressed and let go at random moments, some within
  // a millisecond of each other, then Esc.
  std::mt19937 random(seed);
  size_t posted = 0;
  const auto post = [&](const KeyBytes& bytes) {
    MachinePostKeyBytes(bytes.View());
    posted += bytes.length;
  };
  machine.Let(1800 * kMs);
  post(KeyCodesByName("Space")->make);
  post(KeyCodesByName("Space")->release);
  machine.Let(2500 * kMs);
  for (int i = 0; i < 60; ++i) {
    const KeyCodes key = *KeyCodesByName(random() % 2 ? "Left" : "GreyRight");
    post(key.make);
    machine.Let(static_cast<MachineTime>(random() % 40'000) * kMs / 1000);
    post(key.release);
    machine.Let(static_cast<MachineTime>(random() % 30'000) * kMs / 1000);
  }
  // Held, Esc ends the game; nothing is posted after it.
  post(KeyCodesByName("Esc")->make);
  machine.Join();
  std::ofstream(dir + "/game.keys") << script;
  std::ofstream(dir + "/posted") << posted;
  std::_Exit(result.ended_by == EndedBy::Program && trace.Finish(TakeEndRecord(result), error) ? 0 : 11);
}

TEST(PacedClock, KeysPostedAnyMomentReplayHeadlessToTheSameTrace) {
  for (const auto& [seed, on_fiber] : {std::pair{1u, false}, {2u, false}, {3u, false}, {4u, false}, {5u, true},
                                       {6u, true}, {7u, true}}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed << (on_fiber ? " on a fiber" : " in a thread"));
    const std::string dir = Scratch("replay" + std::to_string(seed));
    const pid_t child = ::fork();
    if (child == 0) PlayPaced(seed, on_fiber, dir);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    const std::string script = ReadAll(dir + "/game.keys");
    KeyScript bytes;
    KeyScriptError error;
    ASSERT_TRUE(ParseKeyScript(script, bytes, error)) << error.message;
    EXPECT_EQ(std::to_string(bytes.size()), ReadAll(dir + "/posted"));
    for (const ScriptedByte& b : bytes) EXPECT_EQ(b.when % kMs, 0) << FormatMilliseconds(b.when);
    // An executable with no picture behind it, as the paced run had none.
    std::ofstream(dir + "/bare-executable").flush();
    const std::string command = std::string(PADDLE13_HEADLESS) + " --keys " + dir + "/game.keys --trace " + dir +
                                "/headless.jsonl --self " + dir + "/bare-executable --cwd " + dir;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::string paced = ReadAll(dir + "/paced.jsonl");
    EXPECT_GT(paced.size(), 10'000u);
    EXPECT_TRUE(paced == ReadAll(dir + "/headless.jsonl")) << "the traces in " << dir << " differ; the script:\n"
                                                            << script;
  }
}

TEST(PacedClock, PausedNothingHappensInTheMachine) {
  const std::string dir = Scratch("pause");
  TestClock paced;
  PacedClock& clock = paced.clock;
  TraceWriter trace;
  std::string error;
  ASSERT_TRUE(trace.Open(dir + "/trace.jsonl", error)) << error;
  Counting observer(&trace);
  MachineConfig config;
  config.clock = &clock;
  config.self_path = dir + "/no-such-executable";
  config.observer = &observer;
  RunResult result;
  std::thread machine([&] {
    MachineBoot(config);
    result = MachineRun(&ProgramEntry);
  });
  SleepMachine(500 * kMs);
  clock.Pause();
  EXPECT_TRUE(clock.Paused());
  // The machine may be a little ahead of the clock when it stops.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const uint64_t at_pause = observer.scan_outs.load();
  const MachineTime paced_at_pause = clock.PacedNow();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(observer.scan_outs.load(), at_pause);
  EXPECT_EQ(clock.PacedNow(), paced_at_pause);
  EXPECT_EQ(clock.WhenReached(paced_at_pause + kMs), kNever);
  clock.Resume();
  SleepMachine(500 * kMs);
  // 70 scan-outs a second of machine time, give or take the test's own timing.
  EXPECT_GT(observer.scan_outs.load(), at_pause + 20);
  EXPECT_LT(clock.PacedNow() - paced_at_pause, 2000 * kMs);
  MachineRequestEnd(0);
  machine.join();
  EXPECT_EQ(result.ended_by, EndedBy::Host);
  ASSERT_TRUE(trace.Finish(TakeEndRecord(result), error)) << error;
}

// A host whose time moves only as the test says, and whose yields reach the
// time waited for at once.
class ManualHost final : public PacedHost {
 public:
  HostTime Now() override { return now; }
  void Yield(HostTime until) override { now = std::max(now, until == kNever ? now : until); }
  void Wake() override {}
  HostTime now = 1'000'000;
};

TEST(PacedClock, AStalledHostStopsMachineTimeInsteadOfCatchingUpAtOnce) {
  constexpr HostTime kMsHost = 1'000'000;
  const struct {
    HostTime stall;
    bool stands_still;
  } cases[] = {{100 * kMsHost, false}, {249 * kMsHost, false}, {251 * kMsHost, true}, {5000 * kMsHost, true}};
  for (const auto& c : cases) {
    ManualHost host;
    PacedClock clock(host);
    clock.Start();
    clock.SleepUntil(10 * kMs);
    const MachineTime before = clock.PacedNow();
    host.now += c.stall;
    // The machine's next look at the host's time finds the gap.
    clock.SleepUntil(30 * kMs);
    EXPECT_EQ(clock.Now(), 30 * kMs);
    if (c.stands_still) {
      EXPECT_LE(clock.PacedNow(), 30 * kMs) << c.stall;
    } else {
      EXPECT_EQ(clock.PacedNow(), before + c.stall * 1000) << c.stall;
    }
  }
}

TEST(PacedClock, ASpeedChangeKeepsMachineTimeWhereItIs) {
  ManualHost host;
  PacedClock clock(host);
  clock.Start();
  host.now += 100'000'000;
  const MachineTime at = clock.PacedNow();
  clock.SetSpeed(4.0);
  EXPECT_EQ(clock.PacedNow(), at);
  host.now += 100'000'000;
  EXPECT_EQ(clock.PacedNow(), at + 400 * kMs);
  EXPECT_EQ(clock.WhenReached(at + 800 * kMs), host.now + 100'000'000);
}

}  // namespace
