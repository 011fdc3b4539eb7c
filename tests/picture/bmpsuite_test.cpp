// The BMP Suite corpus: every file loads or is refused without touching
// memory it must not, and the in-range pictures come out as their references.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/loader.h"
#include "picture/palette.h"
#include "platform/firmware/firmware.h"
#include "platform/host.h"
#include "platform/chips/vga.h"
#include "tests/support/program_state.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSuite = PADDLE13_BMPSUITE_DIR;
constexpr uint8_t kUntouched = 0xEE;

struct Rgb8 {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // red, green, blue
};

bool ReadPng(const fs::path& path, Rgb8* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  out->pixels.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, out->pixels.data(), 0, nullptr) != 0;
}

class BmpSuiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::is_directory(kSuite)) {
      GTEST_SKIP() << "the BMP Suite corpus is not at " << kSuite
                   << " (shared/testdata/bmpsuite beside the repository)";
    }
  }
  // A fresh machine in the graphics mode with the palette built, drawing into
  // a buffer exactly the target's size, so a stray write is caught.
  void Boot(const std::string& self = {}) {
    MachineConfig config;
    config.self_path = self;
    config.current_directory = kSuite.string();
    MachineBoot(config);
    ResetProgram();
    BiosSetVideoMode(kGraphicsMode);
    BuildPalette();
    target_.assign(kMode13hFrameBytes, kUntouched);
    PictureTarget = target_.data();
  }

  std::vector<uint8_t> target_;
};

TEST_F(BmpSuiteTest, EveryFileLoadsOrIsRefused) {
  std::vector<std::string> names;
  for (const char* folder : {"g", "q", "b", "x"}) {
    if (!fs::is_directory(kSuite / folder)) continue;
    for (const auto& entry : fs::directory_iterator(kSuite / folder)) {
      if (entry.path().extension() == ".bmp") names.push_back(std::string(folder) + "/" + entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  ASSERT_FALSE(names.empty()) << "no .bmp files under " << kSuite;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    Boot();
    const bool loaded = LoadPictureFile(TextString::From(name));
    // Each result must leave the run-time library's files usable.
    EXPECT_FALSE(LoadPictureFile(TextString::From("NO-SUCH.BMP")));
    if (!loaded) {
      EXPECT_EQ(std::count(target_.begin(), target_.end(), kUntouched), 320 * 200);
    }
    // The picture as the program's own executable: no BMP is one.
    Boot((kSuite / name).string());
    EXPECT_FALSE(LoadPictureFromSelf());
  }
}

TEST_F(BmpSuiteTest, InRangePicturesMatchTheirReferences) {
  struct Reference {
    const char* bmp;
    const char* png;
    bool may_be_refused;
  };
  const Reference references[] = {
      {"g/pal4.bmp", "pal4.png", false},
      {"g/pal4gs.bmp", "pal4gs.png", false},
      {"g/pal8-0.bmp", "pal8.png", false},
      {"g/pal8.bmp", "pal8.png", false},
      {"g/pal8gs.bmp", "pal8gs.png", false},
      {"g/pal8nonsquare.bmp", "pal8nonsquare-e.png", false},
      {"g/pal8w124.bmp", "pal8w124.png", false},
      {"g/pal8w125.bmp", "pal8w125.png", false},
      {"g/pal8w126.bmp", "pal8w126.png", false},
      {"q/pal8offs.bmp", "pal8.png", false},
      {"q/pal8oversizepal.bmp", "pal8.png", false},
      // Its file-size field holds the header's size: the pixel-data size is below 0.
      {"q/pal8os2v2-40sz.bmp", "pal8.png", true},
  };
  for (const Reference& r : references) {
    SCOPED_TRACE(r.bmp);
    Rgb8 png;
    ASSERT_TRUE(ReadPng(kSuite / "html" / r.png, &png));
    Boot();
    const bool loaded = LoadPictureFile(TextString::From(r.bmp));
    if (r.may_be_refused && !loaded) continue;
    ASSERT_TRUE(loaded);
    // The 6-bit palette cannot hold the reference exactly: each pixel must be
    // drawn with a palette entry as near to the reference colour as any.
    int wrong = 0;
    for (int y = 0; y < png.height; ++y) {
      for (int x = 0; x < png.width; ++x) {
        const uint8_t* want = &png.pixels[static_cast<size_t>((y * png.width + x) * 3)];
        auto distance = [&](const PaletteEntry& e) {
          int dr = e.Red - want[0] / 4, dg = e.Green - want[1] / 4, db = e.Blue - want[2] / 4;
          return dr * dr + dg * dg + db * db;
        };
        int nearest = distance(WorkingPalette[0]);
        for (const PaletteEntry& e : WorkingPalette) nearest = std::min(nearest, distance(e));
        const uint8_t drawn = target_[static_cast<size_t>(y * 320 + x)];
        if (distance(WorkingPalette[drawn]) != nearest && wrong++ == 0) {
          ADD_FAILURE() << "first wrong pixel (" << x << ", " << y << "): index " << int{drawn};
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    int untouched = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        if (x >= png.width || y >= png.height) untouched += target_[static_cast<size_t>(y * 320 + x)] == kUntouched;
      }
    }
    EXPECT_EQ(untouched, 320 * 200 - png.width * png.height);
  }
}

}  // namespace
