// paddle13-picture run on a copy of an ELF executable (this test program):
// pictures the game draws go behind its image, the others are refused.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/loader.h"
#include "platform/host.h"
#include "platform/vga.h"
#include "tests/picture/bmp_fixture.h"
#include "tests/support/program_state.h"

namespace {

using namespace bmp_fixture;
namespace fs = std::filesystem;

struct ToolRun {
  int exit_code;
  std::string output;
};

ToolRun RunTool(const std::vector<std::string>& args) {
  std::string command = PADDLE13_PICTURE_TOOL;
  for (const std::string& a : args) command += " '" + a + "'";
  command += " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return {-1, "popen failed"};
  std::string output;
  char buffer[256];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
  int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// What LoadPictureFromSelf draws from the executable, or nothing.
std::vector<uint8_t> DrawnFromSelf(const fs::path& executable, bool* loaded) {
  MachineConfig config;
  config.self_path = executable.string();
  MachineBoot(config);
  ResetProgram();
  std::vector<uint8_t> target(kMode13hFrameBytes, 0);
  PictureTarget = target.data();
  *loaded = LoadPictureFromSelf();
  PictureTarget = nullptr;
  return target;
}

std::vector<uint8_t> DrawnFromFile(const fs::path& picture) {
  MachineBoot(MachineConfig{});
  ResetProgram();
  std::vector<uint8_t> target(kMode13hFrameBytes, 0);
  PictureTarget = target.data();
  EXPECT_TRUE(LoadPictureFile(TextString::From(picture.string())));
  PictureTarget = nullptr;
  return target;
}

std::vector<Rgb> Greys(int n) {
  std::vector<Rgb> colours;
  for (int i = 0; i < n; ++i) colours.push_back({static_cast<uint8_t>(i * 255 / n), static_cast<uint8_t>(i), 7});
  return colours;
}

Bytes Picture8(int width, int height) {
  std::vector<Bytes> rows(static_cast<size_t>(height), Bytes(static_cast<size_t>(width)));
  for (int k = 0; k < height; ++k) {
    for (int x = 0; x < width; ++x) rows[k][x] = static_cast<uint8_t>((k * 31 + x * 7) % 200);
  }
  return MakeBmp(width, height, 8, Greys(200), PackRows(rows, 8, StrideOf(8, width), 0));
}

Bytes Picture4(int width, int height) {
  std::vector<Bytes> rows(static_cast<size_t>(height), Bytes(static_cast<size_t>(width)));
  for (int k = 0; k < height; ++k) {
    for (int x = 0; x < width; ++x) rows[k][x] = static_cast<uint8_t>((k + x) % 16);
  }
  return MakeBmp(width, height, 4, Greys(16), PackRows(rows, 4, StrideOf(4, width), 0));
}

class ReplacePictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    game_ = dir_ / "game";
    fs::copy_file("/proc/self/exe", game_);
    fs::permissions(game_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    original_ = ReadFile(game_);
  }

  ScratchDir dir_;
  fs::path game_;
  Bytes original_;
};

TEST_F(ReplacePictureTest, PicturesTheGameDrawsGoBehindTheImage) {
  bool loaded = true;
  DrawnFromSelf(game_, &loaded);
  EXPECT_FALSE(loaded) << "the copy carries nothing yet";

  struct Case {
    const char* what;
    Bytes picture;
  };
  // Run one after the other on the same executable: each replaces the last.
  const Case cases[] = {
      {"8 bits", Picture8(13, 7)},
      {"4 bits", Picture4(9, 5)},
      {"full size, 8 bits", MakeFullPicture(3)},
      {"full size, 4 bits", Picture4(320, 200)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path picture = dir_ / "picture.bmp";
    WriteFile(picture, c.picture);
    ToolRun run = RunTool({game_.string(), picture.string()});
    ASSERT_EQ(run.exit_code, 0) << run.output;
    const Bytes after = ReadFile(game_);
    ASSERT_EQ(after.size(), original_.size() + c.picture.size());
    EXPECT_TRUE(std::equal(original_.begin(), original_.end(), after.begin()));
    EXPECT_EQ(fs::status(game_).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    const std::vector<uint8_t> drawn = DrawnFromSelf(game_, &loaded);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(drawn == DrawnFromFile(picture));
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 2)
      << "a temporary file was left behind";
}

TEST_F(ReplacePictureTest, PicturesTheGameCannotDrawAreRefused) {
  auto patched = [](Bytes b, size_t at, uint32_t value) {
    Put32(b, at, value);
    return b;
  };
  struct Case {
    const char* what;
    Bytes picture;
  };
  const Bytes good = Picture8(13, 7);
  const Case cases[] = {
      {"24 bits", [] { Bytes b = MakeBmp(4, 2, 24, {}, Bytes(24, 9)); return b; }()},
      {"too wide", Picture8(321, 1)},
      {"too tall", Picture4(2, 201)},
      {"top row first", patched(good, kHeight, static_cast<uint32_t>(-7))},
      {"truncated", [&] { Bytes b = good; b.resize(b.size() - 1); return b; }()},
      {"rows beyond the file", [&] { Bytes b = good; b.resize(b.size() - 40); Put32(b, kFileSize, static_cast<uint32_t>(b.size())); return b; }()},
      {"compressed", patched(good, kCompression, 1)},
      {"other information header", patched(good, kInfoSize, 108)},
      {"colour beyond the table", MakeBmp(2, 1, 8, Greys(3), {1, 3, 0, 0})},
      {"not a BMP", Bytes(100, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path picture = dir_ / "picture.bmp";
    WriteFile(picture, c.picture);
    ToolRun run = RunTool({game_.string(), picture.string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << run.output;
    EXPECT_TRUE(run.output.starts_with("paddle13-picture: ")) << run.output;
    EXPECT_TRUE(ReadFile(game_) == original_);
  }
}

TEST_F(ReplacePictureTest, ExecutablesItCannotReadAreRefused) {
  const fs::path picture = dir_ / "picture.bmp";
  WriteFile(picture, Picture8(4, 4));
  const fs::path text = dir_ / "notes.txt";
  WriteFile(text, Bytes(300, 'a'));
  EXPECT_EQ(RunTool({text.string(), picture.string()}).exit_code, 1);
  EXPECT_TRUE(ReadFile(text) == Bytes(300, 'a'));
  EXPECT_EQ(RunTool({(dir_ / "missing").string(), picture.string()}).exit_code, 1);
  EXPECT_EQ(RunTool({game_.string()}).exit_code, 2);
}

}  // namespace
