#include <gtest/gtest.h>

#include "host/common/trace.h"

#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/chips/vga.h"
#include "platform/firmware/firmware.h"
#include "platform/memory.h"
#include "platform/ports.h"
#include "platform/runtime/runtime.h"

namespace {

TEST(TraceFormat, MillisecondsAreExactDecimals) {
  const std::pair<MachineTime, const char*> cases[] = {
      {0, "0"},
      {1'000'000'000, "1"},
      {1'234'567'000'000, "1234.567"},
      {14'268'123'138, "14.268123138"},
      {1, "0.000000001"},
      {600'000 * kPicosecondsPerMillisecond, "600000"},
  };
  for (const auto& [t, text] : cases) EXPECT_EQ(FormatMilliseconds(t), text) << t;
}

TEST(TraceFormat, StringsAreJsonInUtf8) {
  EXPECT_EQ(JsonString("Vas-y !"), "\"Vas-y !\"");
  EXPECT_EQ(JsonString("say \"hi\" \\"), "\"say \\\"hi\\\" \\\\\"");
  EXPECT_EQ(JsonString("\x01\t"), "\"\\u0001\\u0009\"");
  // Code page 437: 82h e acute, 8Ah e grave, DBh the full block.
  EXPECT_EQ(JsonString("Id\x82" "e tr\x8A" "s \xDB"), "\"Id\xC3\xA9" "e tr\xC3\xA8" "s \xE2\x96\x88\"");
}

// An observer that hands the trace only what observers heard before Moves
// told their changes.
class Forwarder final : public MachineObserver {
 public:
  explicit Forwarder(MachineObserver& next) : next_(next) {}
  void OnVideoMode(MachineTime t, uint8_t mode) override { next_.OnVideoMode(t, mode); }
  void OnVideoMemoryMove(MachineTime t, uint32_t offset, uint32_t count) override {
    next_.OnVideoMemoryMove(t, offset, count);
  }

 private:
  MachineObserver& next_;
};

// A machine booted with a trace as its observer, directly or through a
// Forwarder, written to a file of its own; Lines finishes the trace and reads
// it back.
class TracedMachine {
 public:
  explicit TracedMachine(const char* name, bool forwarded = false)
      : path_((std::filesystem::temp_directory_path() / (name + std::to_string(getpid()) + ".jsonl")).string()) {
    std::string error;
    opened_ = trace_.Open(path_, error);
    EXPECT_TRUE(opened_) << error;
    MachineConfig config;
    config.observer = forwarded ? static_cast<MachineObserver*>(&forwarder_) : &trace_;
    MachineBoot(config);
  }
  ~TracedMachine() { std::filesystem::remove(path_); }

  std::vector<std::string> Lines() {
    std::string error;
    EXPECT_TRUE(opened_ && trace_.Finish(TakeEndRecord(RunResult{}), error)) << error;
    MachineBoot(MachineConfig{});
    std::ifstream in(path_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::string path_;
  TraceWriter trace_;
  Forwarder forwarder_{trace_};
  bool opened_ = false;
};

TEST(TraceFormat, AnUnmodelledPortWriteIsAnEvent) {
  TracedMachine machine("unmodelled_");
  outb(0x43, 0xC2);
  const std::vector<std::string> lines = machine.Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "{\"t\":0.001,\"ev\":\"unmodelled\",\"port\":67,\"value\":194}");
}

TEST(TraceFormat, EachFrameCarriesTheCrcOfTheFrameShown) {
  for (bool forwarded : {false, true}) {
    TracedMachine machine("frames_", forwarded);
    BiosSetVideoMode(0x13);
    uint8_t* video = MemPtr(FarPointer{kVideoSegment, 0});
    std::vector<uint8_t> frame(kMode13hFrameBytes);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 7 + i / 320);
    std::vector<uint32_t> expected;
    const auto present = [&] {
      Move(frame.data(), video, kMode13hFrameBytes);
      expected.push_back(static_cast<uint32_t>(crc32(0, video, kMode13hFrameBytes)));
    };
    present();
    frame[0] ^= 1;
    frame[40000] ^= 2;
    frame[63999] ^= 4;
    present();
    present();  // nothing changed
    // Moves that are no frame change it all the same: a few bytes at an odd
    // place, and video memory moved onto itself.
    frame[777] ^= 8;
    Move(frame.data() + 700, video + 700, 555);
    present();
    Move(video + 10, video, 5000);
    std::copy(video, video + kMode13hFrameBytes, frame.begin());
    present();
    // A mode set clears the screen.
    BiosSetVideoMode(0x13);
    present();
    for (uint8_t& b : frame) b = static_cast<uint8_t>(~b);
    present();
    std::vector<uint32_t> traced;
    for (const std::string& line : machine.Lines()) {
      const size_t at = line.find("\"crc32\":");
      if (at != std::string::npos) traced.push_back(static_cast<uint32_t>(std::stoul(line.substr(at + 8))));
    }
    EXPECT_EQ(traced, expected) << (forwarded ? "through an observer that tells no changes" : "directly");
  }
}

}  // namespace
