// The game's executables as the build leaves them carry the background
// picture behind their image, and the program finds it there.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "picture/executable_image.h"
#include "picture/loader.h"
#include "picture/palette.h"
#include "platform/firmware/firmware.h"
#include "platform/host.h"
#include "platform/chips/vga.h"
#include "tests/picture/bmp_fixture.h"
#include "tests/support/program_state.h"

namespace {

using bmp_fixture::Bytes;

// The SDL executable joins the list only when the build defines its path, so a headless-only build
// still tests what it made.
std::vector<std::string> GameExecutables() {
  std::vector<std::string> found{PADDLE13_HEADLESS_EXECUTABLE};
#ifdef PADDLE13_SDL_EXECUTABLE
  found.push_back(PADDLE13_SDL_EXECUTABLE);
#endif
  return found;
}

// Here source is the Bytes of the whole file. The count is compared with what remains behind
// offset, because offset + count could wrap round for a huge offset.
bool ReadBytes(void* source, uint64_t offset, void* buffer, uint32_t count) {
  const Bytes& bytes = *static_cast<const Bytes*>(source);
  if (offset > bytes.size() || count > bytes.size() - offset) return false;
  std::memcpy(buffer, bytes.data() + offset, count);
  return true;
}

struct Drawn {
  std::vector<uint8_t> target;
  std::vector<uint8_t> palette;
};

// Boots a machine, builds the palette and runs one way of loading.
template <typename Load>
Drawn DrawWith(const std::string& self, Load load) {
  // ResetProgram and the palette run before each load, so the second way of loading cannot pass on
  // colours left by the first.
  MachineConfig config;
  config.self_path = self;
  MachineBoot(config);
  ResetProgram();
  BiosSetVideoMode(kGraphicsMode);
  BuildPalette();
  Drawn d{std::vector<uint8_t>(kMode13hFrameBytes, 0), {}};
  PictureTarget = d.target.data();
  EXPECT_TRUE(load());
  PictureTarget = nullptr;
  // The palette is read as 768 plain bytes, 256 entries of three, which holds only while
  // PaletteEntry has no padding.
  const auto* palette = &WorkingPalette[0].Red;
  d.palette.assign(palette, palette + 768);
  return d;
}

TEST(CarriedPictureTest, GameExecutablesCarryTheBackground) {
  const std::vector<std::string> executables = GameExecutables();
  const Bytes picture = bmp_fixture::ReadFile(PADDLE13_BACKGROUND_BMP);
  // 54 bytes of headers, 256 colours of 4 bytes and 320 x 200 pixels: 54 + 1024 + 64000 = 65078.
  ASSERT_EQ(picture.size(), 65078u);
  EXPECT_EQ(bmp_fixture::Get32(picture, bmp_fixture::kWidth), 320u);
  EXPECT_EQ(bmp_fixture::Get32(picture, bmp_fixture::kHeight), 200u);
  EXPECT_EQ(bmp_fixture::Get32(picture, bmp_fixture::kPixelOffset), 54u + 1024u);
  EXPECT_EQ(picture[bmp_fixture::kBits], 8);

  // The plain file, loaded without a self path, is the reference for each executable.
  const Drawn from_file = DrawWith({}, [] { return LoadPictureFile(TextString::From(PADDLE13_BACKGROUND_BMP)); });
  for (const std::string& executable : executables) {
    SCOPED_TRACE(executable);
    const Bytes file = bmp_fixture::ReadFile(executable);
    ASSERT_GT(file.size(), picture.size());
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), file.end() - static_cast<long>(picture.size())))
        << "the executable does not end with background.bmp";
    uint64_t image_end = 0;
    ASSERT_TRUE(ExecutableImageEnd(ReadBytes, const_cast<Bytes*>(&file), file.size(), &image_end));
    // The program looks for the picture exactly at the image end, so one byte more or less would
    // lose it.
    EXPECT_EQ(image_end, file.size() - picture.size());

    const Drawn from_self = DrawWith(executable, [] { return LoadPictureFromSelf(); });
    EXPECT_TRUE(from_self.target == from_file.target);
    EXPECT_TRUE(from_self.palette == from_file.palette);
  }
}

}  // namespace
