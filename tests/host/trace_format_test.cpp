#include <gtest/gtest.h>

#include "host/common/trace.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/ports.h"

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

TEST(TraceFormat, AnUnmodelledPortWriteIsAnEvent) {
  const std::string path =
      (std::filesystem::temp_directory_path() / ("unmodelled_" + std::to_string(getpid()) + ".jsonl")).string();
  TraceWriter trace;
  std::string error;
  ASSERT_TRUE(trace.Open(path, error)) << error;
  MachineConfig config;
  config.observer = &trace;
  MachineBoot(config);
  outb(0x43, 0xC2);
  ASSERT_TRUE(trace.Finish(TakeEndRecord(RunResult{}), error)) << error;
  MachineBoot(MachineConfig{});
  std::ifstream in(path);
  std::string first;
  std::getline(in, first);
  std::filesystem::remove(path);
  EXPECT_EQ(first, "{\"t\":0.001,\"ev\":\"unmodelled\",\"port\":67,\"value\":194}");
}

}  // namespace
