/*
 * Checks the runtime library that the program is written against: memory moves, the exit chain,
 * the heap, random numbers, delays and files. Tests boot a machine and, where they use more than
 * Move, call RuntimeStartUp before the library. Halt and runtime errors arrive as ProgramExit
 * exceptions, while file errors wait in IOResult until it is read. The file tests work on real
 * files in a temporary directory that the machine is given as its current one.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/memory.h"
#include "platform/ports.h"
#include "platform/runtime/runtime.h"

namespace {

std::vector<int> g_order;
// Each exit procedure keeps the head of the chain it found when it was installed, and puts it back
// when it runs.
ExitProcedure g_saved_first = nullptr;
ExitProcedure g_saved_second = nullptr;
void FirstExit() {
  // Restoring the chain is what lets the runtime find the next procedure; it is part of the job of
  // every procedure in the chain.
  ExitChain = g_saved_first;
  g_order.push_back(1);
}
void SecondExit() {
  ExitChain = g_saved_second;
  g_order.push_back(2);
}

struct ConsoleLog : MachineObserver {
  // The text arrives as a view, so it is copied into strings that can be read after the call.
  std::vector<std::string> lines;
  void OnConsoleLine(MachineTime, std::string_view text) override { lines.emplace_back(text); }
};

// Keeps what each told change said, and checks it against the memory as it
// was before the change landed.
struct ChangeLog : MachineObserver {
  bool wants = true;
  std::vector<std::pair<uint32_t, uint32_t>> runs;  // offset, count
  bool incoming_was_source = true;
  const uint8_t* source = nullptr;
  uint32_t source_offset = 0;
  bool OnVideoMemoryMoveBegin() override { return wants; }
  void OnVideoMemoryChange(MachineTime, uint32_t offset, const uint8_t* incoming, uint32_t count) override {
    runs.emplace_back(offset, count);
    // The incoming pointer must lie as far into the source as the offset lies into the move. For a
    // move to 333, a run told at 400 must point at byte 67 of the source.
    incoming_was_source = incoming_was_source && incoming == source + (offset - source_offset);
  }
};

TEST(Runtime, AMoveIntoVideoMemoryTellsEveryRunThatDiffers) {
  // Taken once, before the boots in the loop, so the test relies on video memory staying at the
  // same address.
  uint8_t* video = MemPtr(FarPointer{kVideoSegment, 0});
  struct Case {
    const char* what;
    uint32_t offset, count;
    std::vector<uint32_t> changed;  // offsets into the moved bytes
  };
  std::vector<uint32_t> scattered;
  // Gives 22 offsets, from 0 to 63,021, that fall at varying places within the 1280-byte blocks.
  for (uint32_t at = 0; at < 64000; at += 3001) scattered.push_back(at);
  const Case cases[] = {
      {"nothing differs", 0, 64000, {}},
      {"the first and the last byte", 0, 64000, {0, 63999}},
      {"either side of a block's edge", 0, 64000, {1279, 1280}},
      {"a short move at an odd place", 333, 1000, {0, 999}},
      {"a move ending past the frame", 64000, 1536, {1535}},
      {"bytes scattered over the frame", 0, 64000, scattered},
  };
  for (const Case& c : cases) {
    ChangeLog log;
    MachineConfig config;
    config.observer = &log;
    MachineBoot(config);
    // Copied from the screen as it stands after the boot, so the bytes flipped next are the only
    // differences.
    std::vector<uint8_t> source(video + c.offset, video + c.offset + c.count);
    // An exclusive or with a value other than zero changes the byte whatever it held.
    for (uint32_t at : c.changed) source[at] ^= 0x5A;
    log.source = source.data();
    log.source_offset = c.offset;
    Move(source.data(), video + c.offset, c.count);
    EXPECT_TRUE(std::equal(source.begin(), source.end(), video + c.offset)) << c.what;
    EXPECT_TRUE(log.incoming_was_source) << c.what;
    // A run may cover unchanged bytes too; the test asks only that each changed byte lies in some
    // run.
    for (uint32_t at : c.changed) {
      const uint32_t where = c.offset + at;
      const bool told = std::any_of(log.runs.begin(), log.runs.end(), [&](auto run) {
        return where >= run.first && where < run.first + run.second;
      });
      EXPECT_TRUE(told) << c.what << ": byte " << at;
    }
    if (c.changed.empty()) {
      EXPECT_TRUE(log.runs.empty()) << c.what;
    }
  }
  MachineBoot(MachineConfig{});
}

TEST(Runtime, AnOverlappingMoveIsToldWholeAndOnlyToWhoWantsIt) {
  uint8_t* video = MemPtr(FarPointer{kVideoSegment, 0});
  for (bool wants : {true, false}) {
    ChangeLog log;
    log.wants = wants;
    log.source = video + 10;
    MachineConfig config;
    config.observer = &log;
    MachineBoot(config);
    // Written straight through the pointer and not by Move, so these stores leave nothing in the
    // log.
    for (int i = 0; i < 100; ++i) video[i] = static_cast<uint8_t>(i);
    // Source and target share bytes 10 to 89. Copying from the top down would overwrite byte 89
    // before it had been read for byte 79.
    Move(video + 10, video, 90);
    for (int i = 0; i < 90; ++i) ASSERT_EQ(video[i], i + 10);
    const std::vector<std::pair<uint32_t, uint32_t>> whole{{0, 90}};
    // The move is reported as one run of 90 bytes from offset 0, or not at all when the observer
    // declined at the start.
    EXPECT_EQ(log.runs, wants ? whole : decltype(whole){}) << wants;
  }
  MachineBoot(MachineConfig{});
}

TEST(Runtime, HaltRunsTheExitChainNewestFirstWithItsCode) {
  for (int code : {0, 1, 203, 255}) {
    MachineBoot(MachineConfig{});
    RuntimeStartUp();
    g_order.clear();
    g_saved_first = ExitChain;
    ExitChain = FirstExit;
    // At this point the chain holds FirstExit, so SecondExit will hand over to it: the newest runs
    // first and the log reads 2, 1.
    g_saved_second = ExitChain;
    ExitChain = SecondExit;
    try {
      Halt(static_cast<uint16_t>(code));
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, code);
      EXPECT_EQ(e.ended_by, EndedBy::Program);
    }
    EXPECT_EQ(g_order, (std::vector<int>{2, 1}));
    // FirstExit put back the value found after start-up, so the chain ends empty.
    EXPECT_EQ(ExitChain, nullptr);
  }
}

TEST(Runtime, FailedGetMemReportsRuntimeError203) {
  ConsoleLog log;
  MachineConfig config;
  // Room for one block of 64,000 bytes but not for two.
  config.heap_bytes = 100'000;
  config.observer = &log;
  MachineBoot(config);
  RuntimeStartUp();
  EXPECT_NE(GetMem(64000), nullptr);
  int code = -1;
  try {
    GetMem(64000);
  } catch (const ProgramExit& e) {
    code = e.code;
  }
  EXPECT_EQ(code, 203);
  ASSERT_EQ(log.lines.size(), 1u);
  // Compares only the beginning of the line, leaving the number after the colon open so that edits
  // to this file don't break the test.
  EXPECT_EQ(log.lines[0].rfind("Runtime error 203 at runtime_test.cpp:", 0), 0u) << log.lines[0];
}

TEST(Runtime, RandomStaysInRangeAndRepeatsFromRunToRun) {
  MachineBoot(MachineConfig{});
  RuntimeStartUp();
  std::vector<uint16_t> first;
  for (int i = 0; i < 20; ++i) first.push_back(Random(313));
  std::vector<int> histogram(10);
  for (int i = 0; i < 10000; ++i) {
    ASSERT_LT(Random(313), 313);
    ++histogram[Random(10)];
  }
  // 10,000 draws over ten values average 1000 each. The tolerance is wide, but a generator that
  // favoured some values strongly would leave it.
  for (int count : histogram) EXPECT_NEAR(count, 1000, 150);
  // Starting up again puts the generator back to its first state, even after the 20,000 draws in
  // between.
  RuntimeStartUp();
  for (uint16_t expected : first) EXPECT_EQ(Random(313), expected);
  EXPECT_EQ(Random(1), 0);
  // A range of zero is accepted and gives 0, like a range of one.
  EXPECT_EQ(Random(0), 0);
}

TEST(Runtime, DelayTakesItsTimeAndLetsTicksRun) {
  MachineBoot(MachineConfig{});
  // Static because the handler is a lambda without captures, and set to zero separately so that a
  // repeated run starts afresh.
  static int ticks;
  ticks = 0;
  MachineSetVector(0x08, [] {
    ++ticks;
    outb(0x20, 0x20);
  });
  MachineTime before = MachineNow();
  Delay(1000);
  EXPECT_NEAR(static_cast<double>(MachineNow() - before), 1e12, 1e7);
  // The power-on rate is 18.2 ticks a second. Delay has to let interrupts through while it waits
  // for these to be counted.
  EXPECT_EQ(ticks, 18);
}

class FileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's files.
    dir_ = std::filesystem::temp_directory_path() / ("p13rt" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    // The unnamed stream is closed at the end of the statement, so all ten bytes are in the file
    // before a test opens it.
    std::ofstream(dir_ / "SHORT.BIN", std::ios::binary) << "0123456789";
    MachineConfig config;
    config.current_directory = dir_.string();
    config.self_path = "/some/where/GAME.EXE";
    MachineBoot(config);
    RuntimeStartUp();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(FileTest, MissingFileSetsTheIOResultWhichReadingClears) {
  File f;
  Assign(f, TextString::From("NOPE.BMP"));
  Reset(f);
  EXPECT_EQ(IOResult(), 2);
  EXPECT_EQ(IOResult(), 0);
}

TEST_F(FileTest, ShortReadFailsWithoutACountAndReportsItWithOne) {
  File f;
  Assign(f, TextString::From("SHORT.BIN"));
  Reset(f);
  ASSERT_EQ(IOResult(), 0);
  char buffer[16] = {};
  Seek(f, 4);
  // More than a 16-byte request could return, so a count left unwritten would be noticed.
  uint16_t got = 99;
  BlockRead(f, buffer, 16, &got);
  EXPECT_EQ(IOResult(), 0);
  // The file has 10 bytes and reading starts at 4, which leaves 6. With a count to report it in, a
  // short read is no error.
  EXPECT_EQ(got, 6);
  EXPECT_EQ(std::string(buffer, 6), "456789");
  Seek(f, 0);
  // The same request without a count has no other way to tell that only 10 bytes came, so it sets
  // an error.
  BlockRead(f, buffer, 16);
  EXPECT_EQ(IOResult(), 100);
  Seek(f, 20);
  BlockRead(f, buffer, 1, &got);
  EXPECT_EQ(got, 0) << "a seek past the end fails only on the read";
  EXPECT_EQ(FileSize(f), 10);
  Close(f);
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(ParamStr0().View(), "/some/where/GAME.EXE");
}

// Anything but a regular file is refused at once; a FIFO without a writer
// would otherwise hold the open for ever.
TEST_F(FileTest, OnlyARegularFileOpens) {
  ASSERT_EQ(::mkfifo((dir_ / "FIFO.BMP").c_str(), 0600), 0);
  std::filesystem::create_directory(dir_ / "DIR.BMP");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (dir_ / "SOCK.BMP").string();
  // Strictly less, because the path needs a terminating zero, which the zeroed structure supplies.
  // Binding below creates the socket's entry in the directory.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  for (const char* name : {"FIFO.BMP", "DIR.BMP", "SOCK.BMP", "/dev/zero", "/dev/null"}) {
    SCOPED_TRACE(name);
    File f;
    Assign(f, TextString::From(name));
    Reset(f);
    EXPECT_NE(IOResult(), 0);
    char byte;
    BlockRead(f, &byte, 1);
    // The error from Reset has just been read and cleared, so this one comes from the read itself.
    EXPECT_EQ(IOResult(), 103) << "nothing was opened";
  }
  ::close(sock);

  // The same for the program's own executable.
  MachineConfig config;
  config.self_path = (dir_ / "FIFO.BMP").string();
  MachineBoot(config);
  RuntimeStartUp();
  File self;
  AssignOwnExecutable(self);
  Reset(self);
  EXPECT_NE(IOResult(), 0);
}

// The program's own executable opens whatever the length of its path, which
// ParamStr0 cuts at 255 characters.
TEST_F(FileTest, OwnExecutableOpensAtAPathBeyond255Characters) {
  std::filesystem::path deep = dir_;
  while (deep.string().size() < 300) deep /= std::string(40, 'd');
  // The path is built from names of 40 letters because common file systems limit a single name to
  // about 255 bytes, while a whole path may be longer.
  std::filesystem::create_directories(deep);
  const std::filesystem::path self = deep / "GAME.EXE";
  std::ofstream(self, std::ios::binary) << "MZ-own";
  MachineConfig config;
  config.self_path = self.string();
  MachineBoot(config);
  RuntimeStartUp();
  // The cut name leads to no file, so the open below can succeed only if AssignOwnExecutable works
  // from the full path.
  EXPECT_EQ(ParamStr0().View(), self.string().substr(0, 255));
  File f;
  AssignOwnExecutable(f);
  Reset(f);
  ASSERT_EQ(IOResult(), 0);
  char buffer[6];
  BlockRead(f, buffer, sizeof buffer);
  EXPECT_EQ(IOResult(), 0);
  EXPECT_EQ(std::string(buffer, 6), "MZ-own");
  Close(f);
  IOResult();
}

}  // namespace
