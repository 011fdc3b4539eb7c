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

// A machine booted with a trace as its observer, written to a file of its
// own; Lines finishes the trace and reads it back.
class TracedMachine {
 public:
  explicit TracedMachine(const char* name)
      : path_((std::filesystem::temp_directory_path() / (name + std::to_string(getpid()) + ".jsonl")).string()) {
    std::string error;
    opened_ = trace_.Open(path_, error);
    EXPECT_TRUE(opened_) << error;
    MachineConfig config;
    config.observer = &trace_;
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
  TracedMachine machine("frames_");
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
  EXPECT_EQ(traced, expected);
}

}  // namespace
