/*
 * Drives the picture loader through real files and a booted machine, then looks at the drawn
 * pixels and the colours it left behind. The fixture boots with a scratch directory and a marked
 * target; a test builds a BMP in memory, and Load writes it there and loads it by name. Palette,
 * colour map, picture colours and target pointer are globals shared with the program, so loops
 * over cases usually boot again before each one. Refusals are checked by comparing snapshots taken
 * before and after. The MapColoursTest cases mostly skip the file and set the colour table
 * directly.
 */
#include "picture/loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "picture/palette.h"
#include "platform/firmware/firmware.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/chips/vga.h"
#include "tests/picture/bmp_fixture.h"
#include "tests/support/program_state.h"

namespace {

using namespace bmp_fixture;

constexpr uint8_t kUntouched = 0xFE;  // no picture of these tests draws it

// Everything a load may change, to show that a refused one changed none of it.
struct LoaderState {
  std::vector<uint8_t> target;
  uint8_t palette[768];
  uint8_t colour_map[256];
  uint8_t colours[1024];
  uint16_t count;

  // Copies the program's globals along with the given target, so a later load cannot alter the
  // snapshot. The array sizes follow the globals: 256 palette entries of 3 bytes and 256 picture
  // colours of 4.
  static LoaderState Take(const std::vector<uint8_t>& target) {
    LoaderState s{target, {}, {}, {}, PictureColourCount};
    std::memcpy(s.palette, WorkingPalette, sizeof s.palette);
    std::memcpy(s.colour_map, ColourMap, sizeof s.colour_map);
    std::memcpy(s.colours, PictureColours, sizeof s.colours);
    return s;
  }
  bool operator==(const LoaderState& o) const {
    return target == o.target && !std::memcmp(palette, o.palette, sizeof palette) &&
           !std::memcmp(colour_map, o.colour_map, sizeof colour_map) &&
           !std::memcmp(colours, o.colours, sizeof colours) && count == o.count;
  }
};

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override { Boot(MachineConfig{}); }

  // Puts machine, program and target back to a known start; tests call it again for each case or
  // for another configuration. The directory is set before booting so that PIC.BMP is found in the
  // scratch directory. PictureTarget is taken after assign, which may move the vector's storage.
  void Boot(MachineConfig config) {
    config.current_directory = dir_.path().string();
    MachineBoot(config);
    ResetProgram();
    target_.assign(kMode13hFrameBytes, kUntouched);
    PictureTarget = target_.data();
  }
  // Each picture value v drawn as v, for pictures without a colour table.
  static void IdentityColourMap() { std::iota(std::begin(ColourMap), std::end(ColourMap), 0); }
  // Something other than zero everywhere a load could write.
  void FillState() {
    // Each array gets its own pattern, so a stray write is likely to show. The target's values
    // stop at 252 and so overwrite every kUntouched mark, which makes UntouchedCount useless after
    // this call.
    for (int i = 0; i < 768; ++i) (&WorkingPalette[0].Red)[i] = static_cast<uint8_t>(i % 61);
    for (int i = 0; i < 256; ++i) ColourMap[i] = static_cast<uint8_t>(255 - i);
    for (int i = 0; i < 1024; ++i) (&PictureColours[0].Blue)[i] = static_cast<uint8_t>(i * 7);
    PictureColourCount = 99;
    for (size_t i = 0; i < target_.size(); ++i) target_[i] = static_cast<uint8_t>(i % 253);
  }
  // Each call overwrites the same file, and the bare name resolves through the directory given to
  // Boot.
  bool Load(const Bytes& file) {
    WriteFile(dir_ / "PIC.BMP", file);
    return LoadPictureFile(TextString::From("PIC.BMP"));
  }
  // Row 0 is the top of the screen, while the pictures store their bottom row first.
  uint8_t At(int x, int y) const { return target_[static_cast<size_t>(y * kMode13hWidth + x)]; }
  // Counts pixels still holding the mark, so it is right only while no picture draws 0xFE.
  size_t UntouchedCount() const { return static_cast<size_t>(std::count(target_.begin(), target_.end(), kUntouched)); }

  ScratchDir dir_;
  std::vector<uint8_t> target_;
};

// Only the self path is set; Boot adds the scratch directory.
MachineConfig WithSelf(const std::filesystem::path& self) {
  MachineConfig config;
  config.self_path = self.string();
  return config;
}

MachineConfig WithHeap(uint32_t bytes) {
  MachineConfig config;
  config.heap_bytes = bytes;
  return config;
}

// The file's rows (bottom row first) of a width x height picture of value(row, x).
std::vector<Bytes> Rows(int width, int height, const std::function<uint8_t(int, int)>& value) {
  // Row k counts from the bottom, so tests expect value(height - 1 - y, x) at screen row y.
  std::vector<Bytes> rows(static_cast<size_t>(height), Bytes(static_cast<size_t>(width)));
  for (int k = 0; k < height; ++k) {
    for (int x = 0; x < width; ++x) rows[static_cast<size_t>(k)][static_cast<size_t>(x)] = value(k, x);
  }
  return rows;
}

TEST_F(LoaderTest, RowsStartAStrideApart) {
  struct Case {
    int bits, width;
    // Bytes from one row to the next, rounded up to a multiple of four. Nine 4-bit pixels need 5
    // bytes and take 8; five pixels of 24 bits also take 8, since they count as one byte each.
    size_t stride;
  };
  // Depths other than 4 are read one byte a pixel.
  const Case cases[] = {{8, 3, 4}, {8, 320, 320}, {4, 5, 4}, {4, 9, 8},
                        {4, 320, 160}, {1, 3, 4}, {24, 5, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE("bits " + std::to_string(c.bits) + " width " + std::to_string(c.width));
    Boot(MachineConfig{});
    // Without a colour table the load leaves ColourMap alone, so the identity map makes each drawn
    // byte equal the pixel value.
    IdentityColourMap();
    const int height = 3;
    auto value = [&](int k, int x) {
      // Padding is 0xFF; no pixel takes that value or nibble.
      return static_cast<uint8_t>(c.bits == 4 ? (k * 3 + x) % 15 : (k * 37 + x * 3 + 1) % 255);
    };
    Bytes pixels = PackRows(Rows(c.width, height, value), c.bits, c.stride, 0xFF);
    ASSERT_TRUE(Load(MakeBmp(c.width, height, static_cast<uint16_t>(c.bits), {}, pixels)));
    for (int y = 0; y < height; ++y) {
      // A wrong stride would shift each later row and bring 0xFF padding into view, which is why
      // three rows are drawn.
      for (int x = 0; x < c.width; ++x) ASSERT_EQ(At(x, y), value(height - 1 - y, x)) << x << "," << y;
    }
  }
}

TEST_F(LoaderTest, FourBitPixelsTakeTheHighNibbleFirst) {
  ColourMap[1] = 101;
  ColourMap[2] = 102;
  // 0x12 holds pixel 1 and then pixel 2; the other three bytes pad the row to four.
  ASSERT_TRUE(Load(MakeBmp(2, 1, 4, {}, {0x12, 0, 0, 0})));
  EXPECT_EQ(At(0, 0), 101);
  EXPECT_EQ(At(1, 0), 102);
}

TEST_F(LoaderTest, SmallPictureFillsTheTopLeftBottomRowFirst) {
  IdentityColourMap();
  // Each row of three pixels carries one byte of padding, so the second row starts at the fifth
  // byte.
  ASSERT_TRUE(Load(MakeBmp(3, 2, 8, {}, {1, 2, 3, 0, 4, 5, 6, 0})));
  const uint8_t expected[2][3] = {{4, 5, 6}, {1, 2, 3}};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) EXPECT_EQ(At(x, y), expected[y][x]) << x << "," << y;
  }
  // Only six pixels may change; a drawn padding byte would make it more.
  EXPECT_EQ(UntouchedCount(), target_.size() - 6);
}

TEST_F(LoaderTest, NoPositiveSizeDrawsNothingAndSucceeds) {
  // A negative height is not taken as a picture stored top row first; it draws nothing, like a
  // zero size.
  const std::pair<int32_t, int32_t> sizes[] = {{0, 5}, {5, 0}, {-3, 2}, {3, -2}, {-1, -1}};
  for (auto [width, height] : sizes) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    Boot(MachineConfig{});
    // There are 64 bytes of pixels at hand, so an empty target is due to the size and not to
    // missing data.
    EXPECT_TRUE(Load(MakeBmp(width, height, 8, {}, Bytes(64, 7))));
    EXPECT_EQ(UntouchedCount(), target_.size());
  }
}

TEST_F(LoaderTest, PicturesBeyondTheTargetAreClipped) {
  struct Case {
    int bits, width, height;
  };
  // All of these stay below 65536 bytes of pixels, so only clipping is at work; the largest, 320 x
  // 201, has 64320.
  const Case cases[] = {{8, 2, 250}, {8, 330, 2}, {4, 400, 210}, {8, 320, 201}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    Boot(MachineConfig{});
    IdentityColourMap();
    auto value = [&](int k, int x) {
      return static_cast<uint8_t>(c.bits == 4 ? (k + x) % 15 : (k * 5 + x) % 250);
    };
    Bytes pixels = PackRows(Rows(c.width, c.height, value), c.bits, StrideOf(c.bits, c.width), 0xFF);
    ASSERT_TRUE(Load(MakeBmp(c.width, c.height, static_cast<uint16_t>(c.bits), {}, pixels)));
    // What is cut is the right side and the bottom of the picture, which means the first rows in
    // the file. Of 250 rows, file rows 0 to 49 are dropped and row 249 lands on the top line.
    const int rows = std::min(c.height, 200), columns = std::min(c.width, 320);
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < columns; ++x) ASSERT_EQ(At(x, y), value(c.height - 1 - y, x)) << x << "," << y;
    }
    EXPECT_EQ(UntouchedCount(), target_.size() - static_cast<size_t>(rows * columns));
  }
}

TEST_F(LoaderTest, PixelDataSizeIsLimitedToOneRead) {
  struct Case {
    uint32_t file_size;  // the pixels start at 58
    bool loads;
  };
  // The pixel-data size is the header's file size less the pixel offset. 57 gives -1 and is
  // refused, 58 gives an empty block that still loads, and 65535 bytes is the most that is
  // accepted.
  const Case cases[] = {{57, false}, {0, false}, {58, true}, {58 + 65535, true},
                        {58 + 65536, false}, {0xFFFFFFFF, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_size);
    Boot(MachineConfig{});
    FillState();
    const LoaderState before = LoaderState::Take(target_);
    // The file really holds 65536 pixel bytes, so the size field alone decides and not a short
    // file.
    Bytes file = MakeBmp(4, 1, 8, {{200, 100, 50}}, Bytes(65536, 3));
    Put32(file, kFileSize, c.file_size);
    EXPECT_EQ(Load(file), c.loads);
    if (!c.loads) {
      EXPECT_TRUE(LoaderState::Take(target_) == before);
    }
  }
}

TEST_F(LoaderTest, RefusedFileChangesNothing) {
  // A file that would load; each case spoils one thing in it. Its two colours put the pixels at
  // 62, so a file size of 61 leaves -1 bytes of pixel data.
  auto bmp = [] { return MakeBmp(2, 2, 8, {{255, 0, 0}, {0, 255, 0}}, Bytes(8, 1)); };
  struct Case {
    const char* what;
    std::function<Bytes()> file;
  };
  const Case cases[] = {
      {"not BM", [&] { Bytes b = bmp(); b[1] = 'A'; return b; }},
      {"header cut short", [&] { Bytes b = bmp(); b.resize(53); return b; }},
      {"empty", [] { return Bytes{}; }},
      {"pixel-data size below 0", [&] { Bytes b = bmp(); Put32(b, kFileSize, 61); return b; }},
      {"pixels beyond a 32-bit offset",
       [&] { Bytes b = bmp(); Put32(b, kPixelOffset, 0x80000000); Put32(b, kFileSize, 0x80000010); return b; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Boot(MachineConfig{});
    // Booting alone might leave the same values a stray write would store, so the state is filled
    // before the snapshot.
    FillState();
    const LoaderState before = LoaderState::Take(target_);
    EXPECT_FALSE(Load(c.file()));
    EXPECT_TRUE(LoaderState::Take(target_) == before);
  }
  // For a file that does not exist only the result is checked, not the state.
  EXPECT_FALSE(LoadPictureFile(TextString::From("MISSING.BMP")));
}

TEST_F(LoaderTest, PixelsTheFileDoesNotSupplyHaveValueZero) {
  struct Case {
    const char* what;
    std::function<void(Bytes&)> cut;
  };
  // A 4 x 2 picture of values 1-8 whose second row (the top one) goes missing.
  const Case cases[] = {
      {"file ends inside the pixels", [](Bytes& b) { b.resize(b.size() - 4); }},
      {"pixel data holds fewer bytes than the rows", [](Bytes& b) { Put32(b, kFileSize, Get32(b, kFileSize) - 4); }},
      {"block ends inside the row", [](Bytes& b) { Put32(b, kFileSize, Get32(b, kFileSize) - 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Boot(MachineConfig{});
    IdentityColourMap();
    // A pixel filled in with value 0 now shows as 77, which differs from the picture's own values
    // and from an undrawn pixel.
    ColourMap[0] = 77;
    Bytes file = MakeBmp(4, 2, 8, {}, {1, 2, 3, 4, 5, 6, 7, 8});
    c.cut(file);
    ASSERT_TRUE(Load(file));
    // The file's first row is the bottom one, and it lies before the cut in each case.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(x, 1), x + 1);
    // The expected values hang on the label's first word. Two bytes less leave 6 of the 8, so the
    // top row reads 5, 6 and then two zeros drawn as 77.
    const bool half = std::string(c.what).starts_with("block");
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(x, 0), half && x < 2 ? x + 5 : 77) << x;
  }
  // Pixels that start past the end of the file: none of the 200s is read.
  Boot(MachineConfig{});
  // With 256 colours, value 200 maps to itself, so a 200 in the target would show that the file's
  // real pixels had been read.
  std::vector<Rgb> colours(256, Rgb{0, 0, 0});
  colours[200] = {255, 255, 255};
  Bytes file = MakeBmp(2, 1, 8, colours, {200, 200, 0, 0});
  // The file is 1082 bytes long and the offset now says 1178, with 4 bytes of pixel data claimed
  // there. The colour count, worked out from the same offset, would be 281 and is cut to 256.
  Put32(file, kPixelOffset, 1078 + 100);
  Put32(file, kFileSize, 1078 + 104);
  ASSERT_TRUE(Load(file));
  EXPECT_EQ(ColourMap[0], 0);
  EXPECT_EQ(At(0, 0), 0);
  EXPECT_EQ(At(1, 0), 0);
}

TEST_F(LoaderTest, ColourCountComesFromThePixelOffset) {
  struct Case {
    uint32_t pixel_offset;
    uint16_t count;
  };
  // Below the headers there is no table; beyond 256 entries it is cut to 256.
  constexpr uint32_t kTable = kBmpHeaderBytes;
  // The count is the offset less 54, divided by 4 with the remainder dropped, so 54 + 3 still
  // gives 0 and 54 + 1027 gives 256. The last offset is close to the largest that a signed 32-bit
  // number holds and still loads.
  const Case cases[] = {{kTable, 0}, {kTable + 3, 0}, {kTable - 4, 0}, {kBmpFileHeaderBytes, 0}, {0, 0},
                        {kTable + 4, 1}, {kTable + 4 * 256 + 3, 256}, {kTable + 4 * 300, 256}, {0x7FFFFF00, 256}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixel_offset);
    Boot(MachineConfig{});
    FillState();
    const LoaderState before = LoaderState::Take(target_);
    std::vector<Rgb> colours(256, Rgb{64, 128, 192});
    Bytes file = MakeBmp(1, 1, 8, colours, {});
    // One pixel of value 200 at the offset, wherever that is.
    file.resize(std::max<size_t>(file.size(), std::min<size_t>(c.pixel_offset, 4096) + 4), 0);
    // For the huge offset the file is not grown to match, so no pixel is supplied and value 0 is
    // drawn instead of 200.
    if (c.pixel_offset >= kTable && c.pixel_offset < 4096) file[c.pixel_offset] = 200;
    Put32(file, kPixelOffset, c.pixel_offset);
    Put32(file, kFileSize, c.pixel_offset + 4);
    ASSERT_TRUE(Load(file));
    EXPECT_EQ(PictureColourCount, c.count);
    // Without a table neither the palette nor the colour map may be worked out again; both keep
    // what FillState put there.
    if (c.count == 0) {
      EXPECT_EQ(0, std::memcmp(WorkingPalette, before.palette, sizeof before.palette));
      EXPECT_EQ(0, std::memcmp(ColourMap, before.colour_map, sizeof before.colour_map));
    }
    if (c.count == 256) {
      // Picture colours have 8 bits a component and the palette 6, so 64 / 4 = 16.
      EXPECT_EQ(WorkingPalette[255].Red, 16);
      EXPECT_EQ(At(0, 0), c.pixel_offset < 4096 ? 200 : ColourMap[0]);
    }
  }
}

TEST_F(LoaderTest, ColourTableStartsAtByte54WhateverTheInfoSizeSays) {
  for (uint32_t info_size : {12u, 64u, 108u, 124u}) {
    SCOPED_TRACE(info_size);
    Boot(MachineConfig{});
    // Seventeen is the smallest count at which a colour, number 16, goes into the palette under
    // its own number. It stands last in the table, so a table read from another place would give
    // other components.
    std::vector<Rgb> colours(17, Rgb{0, 0, 0});
    colours[16] = {40, 80, 120};
    Bytes file = MakeBmp(1, 1, 8, colours, {16, 0, 0, 0});
    // Only the field changes; the table and the pixels stay where they were.
    Put32(file, kInfoSize, info_size);
    ASSERT_TRUE(Load(file));
    EXPECT_EQ(WorkingPalette[16].Red, 10);
    EXPECT_EQ(WorkingPalette[16].Green, 20);
    EXPECT_EQ(WorkingPalette[16].Blue, 30);
    EXPECT_EQ(At(0, 0), 16);
  }
}

TEST_F(LoaderTest, ColourTableCutShortKeepsTheEntriesItLacks) {
  // The file ends before this entry, so its four bytes must survive although the count of 20
  // includes it.
  PictureColours[10] = {1, 2, 3, 4};
  std::vector<Rgb> colours(20, Rgb{255, 255, 255});
  Bytes file = MakeBmp(1, 1, 8, colours, {});
  file.resize(kHeaderBytes + 4 * 5 + 2);  // two bytes into entry 5
  EXPECT_TRUE(Load(file));
  EXPECT_EQ(PictureColourCount, 20);
  EXPECT_EQ(PictureColours[4].Red, 255);
  // Entries are stored blue, green, red, reserved. The two bytes present fill blue and green of
  // entry 5, and red keeps the 0 it had.
  EXPECT_EQ(PictureColours[5].Green, 255);
  EXPECT_EQ(PictureColours[5].Red, 0);
  EXPECT_EQ(PictureColours[10].Blue, 1);
  EXPECT_EQ(PictureColours[10].Reserved, 4);
}

// MapPictureColours on colour tables the tests set up, over a palette of
// far-away yellow with a few chosen entries.
class MapColoursTest : public LoaderTest {
 protected:
  void SetUp() override {
    LoaderTest::SetUp();
    // Components run to 63, so this is full yellow. It is filled in after the base SetUp, which
    // resets the program.
    std::fill(std::begin(WorkingPalette), std::end(WorkingPalette), PaletteEntry{63, 63, 0});
  }
  // Entries behind the given colours keep what they held;
  // MissingLowEntriesAreMatchedWithWhatTheyHeld depends on that.
  static void SetColours(std::initializer_list<Rgb> colours) {
    int i = 0;
    for (Rgb c : colours) PictureColours[i++] = {c.blue, c.green, c.red, 0};
    PictureColourCount = static_cast<uint16_t>(colours.size());
  }
};

TEST_F(MapColoursTest, LowColoursTakeTheNearestLowestEntry) {
  WorkingPalette[3] = {0, 0, 0};
  WorkingPalette[40] = {10, 20, 30};
  WorkingPalette[50] = {10, 20, 30};
  WorkingPalette[60] = {10, 10, 10};
  WorkingPalette[70] = {12, 10, 10};
  WorkingPalette[80] = {0, 0, 0};
  struct Case {
    Rgb colour;
    uint8_t entry;
  };
  const Case cases[] = {
      {{40, 80, 120}, 40},  // exact: the lower of two equal entries
      {{43, 83, 123}, 40},  // the remainder of the division by 4 is dropped
      {{44, 40, 40}, 60},   // (11, 10, 10): as near to 60 as to 70
      {{48, 40, 40}, 70},
      {{4, 0, 0}, 3},       // (1, 0, 0): nearest is black, entry 3 before 80
  };
  // The palette need not be set up again between cases, because a table of one colour replaces no
  // entry.
  for (const Case& c : cases) {
    SetColours({c.colour});
    MapPictureColours();
    EXPECT_EQ(ColourMap[0], c.entry) << int{c.colour.red} << "," << int{c.colour.green} << "," << int{c.colour.blue};
  }
}

TEST_F(MapColoursTest, FullTableReplacesEntriesFromSixteenUp) {
  std::vector<Rgb> colours;
  for (int i = 0; i < 256; ++i) {
    // The components run in different directions, so swapped red, green or blue would be noticed,
    // and they cover values that 4 does not divide.
    colours.push_back({static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i), static_cast<uint8_t>(i | 3)});
  }
  for (int i = 0; i < 256; ++i) PictureColours[i] = {colours[i].blue, colours[i].green, colours[i].red, 0};
  PictureColourCount = 256;
  PaletteEntry low[16];
  std::copy_n(WorkingPalette, 16, low);
  // Colours 16 and up must enter the palette before the low ones are matched. In the other order
  // colour 0 would find only yellow entries and map to 0 instead of 16.
  MapPictureColours();
  for (int i = 16; i < 256; ++i) {
    EXPECT_EQ(ColourMap[i], i);
    EXPECT_EQ(WorkingPalette[i].Red, (255 - i) / 4) << i;
    EXPECT_EQ(WorkingPalette[i].Green, i / 4) << i;
    EXPECT_EQ(WorkingPalette[i].Blue, (i | 3) / 4) << i;
  }
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(WorkingPalette[i].Red, low[i].Red) << "entries 0-15 are never replaced";
  }
  // Picture colour 0 is (255, 0, 3) / 4 = (63, 0, 0); entries 16-19 are all
  // (59, 4, 4), the nearest, and the lowest of them wins.
  EXPECT_EQ(ColourMap[0], 16);
}

TEST_F(MapColoursTest, SixteenColoursChangeNoEntry) {
  WorkingPalette[200] = {20, 30, 40};
  PaletteEntry before[256];
  std::copy_n(WorkingPalette, 256, before);
  // Sixteen colours are the most that leave the palette alone. 252 / 4 = 63 gives the yellow that
  // fills it, and colour 7 becomes (20, 30, 40), which only entry 200 holds.
  std::vector<Rgb> colours(16, Rgb{252, 252, 0});
  colours[7] = {80, 120, 160};
  Bytes file = MakeBmp(1, 1, 8, colours, {7, 0, 0, 0});
  ASSERT_TRUE(Load(file));
  EXPECT_EQ(0, std::memcmp(WorkingPalette, before, sizeof before));
  EXPECT_EQ(ColourMap[7], 200);
  EXPECT_EQ(ColourMap[3], 0);  // yellow everywhere: the first entry wins
  EXPECT_EQ(At(0, 0), 200);
}

TEST_F(MapColoursTest, MissingLowEntriesAreMatchedWithWhatTheyHeld) {
  WorkingPalette[90] = {1, 2, 3};
  WorkingPalette[91] = {30, 30, 30};
  // Entry 5 lies beyond the three colours set below but is matched all the same: (4, 8, 12) / 4 =
  // (1, 2, 3), which is entry 90. The low part of the map is filled whatever the count.
  PictureColours[5] = {12, 8, 4, 0};  // blue, green, red of an earlier picture
  SetColours({{120, 120, 120}, {120, 120, 120}, {120, 120, 120}});
  MapPictureColours();
  EXPECT_EQ(ColourMap[0], 91);
  EXPECT_EQ(ColourMap[2], 91);
  EXPECT_EQ(ColourMap[5], 90);
  EXPECT_EQ(ColourMap[9], 90);  // black, as a fresh program holds it
}

TEST_F(MapColoursTest, LowColourMayLandOnThePicturesOwn) {
  std::vector<Rgb> colours(17, Rgb{0, 0, 0});
  // Both colours become (25, 50, 10). Entry 16 takes that value first, so the low colour finds an
  // exact match there.
  colours[0] = {100, 200, 40};
  colours[16] = {100, 200, 40};
  for (int i = 0; i < 17; ++i) PictureColours[i] = {colours[i].blue, colours[i].green, colours[i].red, 0};
  PictureColourCount = 17;
  MapPictureColours();
  EXPECT_EQ(ColourMap[0], 16);
  EXPECT_EQ(ColourMap[16], 16);
}

TEST_F(LoaderTest, PictureFromBehindAnMzImage) {
  struct Case {
    uint16_t pages, last_page_bytes;
    // Where the image ends and the picture is put; it must agree with the page fields, as in 21 x
    // 512 + 160 = 10912.
    size_t base;
  };
  const Case cases[] = {{22, 160, 10912}, {22, 0, 11264}, {1, 100, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    Bytes self = MakeMzFile(c.pages, c.last_page_bytes, c.base, MakeBmp(1, 1, 8, {}, {9, 0, 0, 0}));
    WriteFile(dir_ / "GAME.EXE", self);
    Boot(WithSelf(dir_ / "GAME.EXE"));
    IdentityColourMap();
    // The pixel offset inside the picture counts from the picture's first byte. For base 10912 the
    // pixel is at 10912 + 54 in the file, so forgetting the base would read from the image.
    EXPECT_TRUE(LoadPictureFromSelf());
    EXPECT_EQ(At(0, 0), 9);
  }
}

TEST_F(LoaderTest, SelfWithoutAPictureChangesNothing) {
  struct Case {
    const char* what;
    Bytes self;
  };
  // The loader looks only at the computed end and does not search. With 159 bytes in the last page
  // it looks at 10911 while the picture starts at 10912. A bare picture fails earlier, since it
  // has no executable header to compute an end from.
  const Case cases[] = {
      {"nothing behind the image", MakeMzFile(22, 160, 10912, {})},
      {"something else behind it", MakeMzFile(22, 160, 10912, Bytes(100, 'X'))},
      {"picture one byte late", MakeMzFile(22, 159, 10912, MakeBmp(1, 1, 8, {}, Bytes(4, 9)))},
      {"no header", Bytes{'M', 'Z', 0}},
      {"a picture, not an executable", MakeBmp(1, 1, 8, {}, Bytes(4, 9))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir_ / "GAME.EXE", c.self);
    Boot(WithSelf(dir_ / "GAME.EXE"));
    FillState();
    const LoaderState before = LoaderState::Take(target_);
    EXPECT_FALSE(LoadPictureFromSelf());
    EXPECT_TRUE(LoaderState::Take(target_) == before);
  }
  // An executable that cannot be found makes the load return false; it does not end the program.
  Boot(WithSelf(dir_ / "NOWHERE.EXE"));
  EXPECT_FALSE(LoadPictureFromSelf());
}

TEST_F(LoaderTest, EachLoadGivesItsPixelBlockBack) {
  // Room for one block of the full picture's pixels, not two.
  Boot(WithHeap(100'000));
  const Bytes picture = MakeFullPicture();
  // A block kept by the first load would leave too little heap for the second, which would then
  // end the program instead of returning true.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(Load(picture));
}

TEST_F(LoaderTest, PixelBlockThatDoesNotFitEndsTheProgram) {
  Boot(WithHeap(1000));
  // Too little heap is not reported as a refused file: Load does not return, and the end of the
  // program arrives as a ProgramExit exception. Returning either true or false fails the test.
  try {
    Load(MakeFullPicture());
    FAIL() << "the load went on without its pixel block";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 203);
  }
}

TEST_F(LoaderTest, UnsetTargetIsTheScreen) {
  PictureTarget = nullptr;
  // Without a target the pixels go to video memory, so the graphics mode is set before the load.
  BiosSetVideoMode(kGraphicsMode);
  IdentityColourMap();
  ASSERT_TRUE(Load(MakeBmp(2, 1, 8, {}, {33, 44, 0, 0})));
  EXPECT_EQ(MemB(kVideoSegment, 0), 33);
  EXPECT_EQ(MemB(kVideoSegment, 1), 44);
  // The fixture's buffer still exists but is no longer the target, so none of its marks may be
  // gone.
  EXPECT_EQ(UntouchedCount(), target_.size());
}

}  // namespace
