#include "host/sdl/screenshot_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

TEST(ScreenshotFolder, TheDesktopsPicturesFolderIsReadAsXdgUserDirReadsIt) {
  struct Case {
    const char* user_dirs;
    const char* home;
    const char* folder;
  };
  const Case cases[] = {
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/p", "/home/p/Pictures"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_PICTURES_DIR=\"/srv/shots/\"\n", "/home/p", "/srv/shots"},
      // The shell's reading: the last line counts, and a quote may be escaped.
      {"XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B \\\"x\\\"\"\n", "/home/p", "/home/p/B \"x\""},
      // Turned off (home itself), named nowhere, or not a path of the form: none.
      {"XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/p", ""},
      {"XDG_PICTURES_DIR=\"$HOME\"\n", "/home/p", ""},
      {"XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/home/p", ""},
      {"#XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/p", ""},
      {"XDG_PICTURES_DIR=\"relative/Pictures\"\n", "/home/p", ""},
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\n", "/home/p", ""},
      {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "", ""},
      {"", "/home/p", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PicturesFolderIn(c.user_dirs, c.home), c.folder) << c.user_dirs;
}

std::map<std::string, std::string> g_env;
const char* TestEnv(const char* name) {
  const auto it = g_env.find(name);
  return it == g_env.end() ? nullptr : it->second.c_str();
}

// A home of the test's own, with a pictures folder or without.
class ScreenshotHome : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/paddle13-home-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    home_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(home_); }
  void UserDirs(const std::string& text) {
    std::filesystem::create_directories(home_ + "/.config");
    std::ofstream(home_ + "/.config/user-dirs.dirs") << text;
  }
  std::string home_;
};

TEST_F(ScreenshotHome, F12GoesToThePicturesFolderElseTheGamesOwnUnderTheDataHomeNeverTheCurrentFolder) {
  // No user-dirs.dirs: the game's own folder, made.
  g_env = {{"HOME", home_}};
  ScreenshotFolder f = FindScreenshotFolder(TestEnv);
  EXPECT_EQ(f.path, home_ + "/.local/share/paddle13/screenshots");
  EXPECT_TRUE(f.ready && std::filesystem::is_directory(f.path));
  // A pictures folder named but not there: the same.
  UserDirs("XDG_PICTURES_DIR=\"$HOME/Pictures\"\n");
  EXPECT_EQ(FindScreenshotFolder(TestEnv).path, home_ + "/.local/share/paddle13/screenshots");
  // There: that one.
  std::filesystem::create_directories(home_ + "/Pictures");
  f = FindScreenshotFolder(TestEnv);
  EXPECT_EQ(f.path, home_ + "/Pictures");
  EXPECT_TRUE(f.ready);
  // The base folders from the environment when absolute, as the base directory rules say.
  std::filesystem::create_directories(home_ + "/conf");
  std::ofstream(home_ + "/conf/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/\"\n";
  g_env = {{"HOME", home_}, {"XDG_CONFIG_HOME", home_ + "/conf"}, {"XDG_DATA_HOME", home_ + "/data"}};
  EXPECT_EQ(FindScreenshotFolder(TestEnv).path, home_ + "/data/paddle13/screenshots");
  g_env = {{"HOME", home_}, {"XDG_CONFIG_HOME", "conf"}, {"XDG_DATA_HOME", "data"}};
  EXPECT_EQ(FindScreenshotFolder(TestEnv).path, home_ + "/Pictures");
  std::filesystem::remove_all(home_ + "/Pictures");
  EXPECT_EQ(FindScreenshotFolder(TestEnv).path, home_ + "/.local/share/paddle13/screenshots");
  // A file where the folder would be: named, not ready.
  std::filesystem::remove_all(home_ + "/.local");
  std::ofstream(home_ + "/.local") << "in the way";
  f = FindScreenshotFolder(TestEnv);
  EXPECT_EQ(f.path, home_ + "/.local/share/paddle13/screenshots");
  EXPECT_FALSE(f.ready);
  // No home at all: no folder, and no relative one either.
  g_env = {};
  f = FindScreenshotFolder(TestEnv);
  EXPECT_FALSE(f.ready);
  EXPECT_FALSE(f.path.empty());
  EXPECT_NE(f.path[0], '.');
}

TEST(ScreenshotFolder, APathIsSaidWholeOverLinesBrokenAfterItsSlashes) {
  struct Case {
    std::string path;
    size_t columns;
    size_t lines;
    std::string said;
  };
  const Case cases[] = {
      {"/home/p/Pictures/a.png", 37, 7, "\n/home/p/Pictures/a.png"},
      {"/home/player/Pictures/paddle13-2027-01-05-101500.png", 37, 7,
       "\n/home/player/Pictures/\npaddle13-2027-01-05-101500.png"},
      // No slash in the line's second half: broken where the line is full.
      {"/abcdefghijklmnopqrstuvwxyz", 10, 7, "\n/abcdefghi\njklmnopqrs\ntuvwxyz"},
      // Past the lines there are, its end behind "...".
      {"/abcdefghijklmnopqrstuvwxyz", 10, 2, "\n...jklmnop\nqrstuvwxyz"},
      // Never inside a character.
      {"/h/\xC3\xA9\xC3\xA9\xC3\xA9", 6, 7, "\n/h/\xC3\xA9\n\xC3\xA9\xC3\xA9"},
      {"/abcd\xC3\xA9" "f", 6, 7, "\n/abcd\n\xC3\xA9" "f"},
      {"", 37, 7, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PathLines(c.path, c.columns, c.lines), c.said) << c.path;
}

}  // namespace
