// Hostile pictures and executables through the whole program: each must show
// what a sound file of the same content shows (its picture, clipped, or the
// bytes that the file lacks read as 0), or else the uniform background.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "host/common/own_executable.h"
#include "picture/bmp_layout.h"
#include "tests/e2e/tool.h"

namespace {

using Bytes = std::string;

void Put(Bytes& b, size_t at, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) b[at + i] = static_cast<char>(value >> (8 * i));
}

Bytes With(Bytes b, size_t at, uint64_t value, int size) {
  Put(b, at, value, size);
  return b;
}

constexpr size_t kFileSize = kBmpFileSize, kPixelOffset = kBmpPixelOffset, kWidth = kBmpWidth,
                 kHeight = kBmpHeight, kBits = kBmpBitsPerPixel, kCompression = kBmpCompression;

Bytes Padded(Bytes b, size_t size) {
  b.resize(size, '\0');
  return b;
}

uint8_t Pattern(int x, int y) { return static_cast<uint8_t>(x / 4 + y / 4 * 5 + (x ^ y)); }

// A BMP as a writer lays it out: the headers, a table of `colours` entries
// (none dark enough to match index 0), rows bottom first, each padded to 4
// bytes. 4- and 8-bit rows hold pixel(x, y) (y from the top); rows of other
// depths hold a byte pattern.
Bytes Bmp(int32_t width, int32_t height, uint16_t bits, int colours,
          const std::function<uint8_t(int, int)>& pixel = Pattern) {
  const size_t row = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
  const size_t offset = kBmpHeaderBytes + kBmpColourBytes * static_cast<size_t>(colours);
  Bytes b(offset + row * static_cast<size_t>(height), '\0');
  b[kBmpSignature] = 'B';
  b[kBmpSignature + 1] = 'M';
  Put(b, kFileSize, b.size(), 4);
  Put(b, kPixelOffset, offset, 4);
  Put(b, kBmpInfoSize, kBmpInfoHeaderBytes, 4);
  Put(b, kWidth, static_cast<uint32_t>(width), 4);
  Put(b, kHeight, static_cast<uint32_t>(height), 4);
  Put(b, kBmpPlanes, 1, 2);
  Put(b, kBits, bits, 2);
  Put(b, kBmpImageSize, row * static_cast<size_t>(height), 4);
  Put(b, kBmpColoursUsed, static_cast<uint32_t>(colours), 4);
  for (int i = 0; i < colours; ++i) {
    char* entry = b.data() + kBmpHeaderBytes + kBmpColourBytes * static_cast<size_t>(i);
    entry[0] = static_cast<char>(255 - i * 13);
    entry[1] = static_cast<char>(i * 91 + 50);
    entry[2] = static_cast<char>(i * 37 + 100);
  }
  for (int k = 0; k < height; ++k) {
    char* r = b.data() + offset + row * static_cast<size_t>(k);
    for (int x = 0; x < width; ++x) {
      const uint8_t v = pixel(x, height - 1 - k);
      if (bits == 8) r[x] = static_cast<char>(v);
      if (bits == 4) r[x / 2] = static_cast<char>(r[x / 2] | (x % 2 ? v & 15 : (v & 15) << 4));
    }
    if (bits != 4 && bits != 8) {
      for (size_t j = 0; j < row; ++j) r[j] = static_cast<char>(j * 7 + k * 3);
    }
  }
  return b;
}

uint8_t Zero(int, int) { return 0; }

// A small ELF64 file as a linker lays it out: the header, one program header,
// four sections (null, code, bss, strings) and the section table last, where
// its image ends.
constexpr size_t kElfImage = 0x300, kShOff = 0x28, kPhNum = 0x38, kShEntSize = 0x3A, kShNum = 0x3C;
constexpr size_t kProgram = 64, kSections = 0x200, kSectionBytes = 64;
Bytes Elf() {
  Bytes b(kElfImage, '\0');
  std::memcpy(b.data(), "\x7f" "ELF\x02\x01\x01", 7);
  Put(b, 16, 2, 2);
  Put(b, 18, 62, 2);
  Put(b, 20, 1, 4);
  Put(b, 24, 0x401000, 8);
  Put(b, 0x20, kProgram, 8);
  Put(b, kShOff, kSections, 8);
  Put(b, 0x34, 64, 2);
  Put(b, 0x36, 56, 2);
  Put(b, kPhNum, 1, 2);
  Put(b, kShEntSize, kSectionBytes, 2);
  Put(b, kShNum, 4, 2);
  Put(b, 0x3E, 3, 2);
  Put(b, kProgram, 1, 4);
  Put(b, kProgram + 4, 5, 4);
  Put(b, kProgram + 32, 0x180, 8);
  Put(b, kProgram + 40, 0x180, 8);
  const uint64_t sections[4][3] = {{0, 0, 0}, {1, 0x100, 0x80}, {8, 0x180, 0x1000}, {3, 0x180, 0x20}};
  for (size_t i = 0; i < 4; ++i) {
    Put(b, kSections + kSectionBytes * i + 4, sections[i][0], 4);
    Put(b, kSections + kSectionBytes * i + 24, sections[i][1], 8);
    Put(b, kSections + kSectionBytes * i + 32, sections[i][2], 8);
  }
  return b;
}

Bytes Section(size_t i, size_t field, uint64_t value) { return With(Elf(), kSections + kSectionBytes * i + field, value, 8); }

// An MZ file whose header declares pages of 512 bytes, the last one holding
// `last` bytes (0: full), of `size` bytes in all.
Bytes Mz(uint16_t pages, uint16_t last, size_t size) {
  Bytes b(size, '\0');
  b[0] = 'M';
  b[1] = 'Z';
  Put(b, 2, last, 2);
  Put(b, 4, pages, 2);
  return b;
}

std::string ThisExecutable() { return OwnExecutablePath(); }

// paddle13-headless without the picture that the build appended to it.
Bytes HeadlessImage() {
  const Bytes whole = ReadText(PADDLE13_HEADLESS), picture = ReadText(PADDLE13_BACKGROUND_BMP);
  if (whole.size() < picture.size() || whole.compare(whole.size() - picture.size(), picture.size(), picture) != 0) {
    ADD_FAILURE() << "paddle13-headless does not end with its picture";
    return whole;
  }
  return whole.substr(0, whole.size() - picture.size());
}

// What a run showed: the screen at a moment of play and every frame's CRC.
struct Shown {
  int exit_code = -1;
  std::string err;
  std::string shot;
  std::vector<std::string> crcs;
};

// The program with `self` as its executable (none: one without a picture)
// and `quav` as QUAV.BMP in its current directory (none: an empty one).
Shown Show(const std::string& name, const std::optional<Bytes>& self, const std::optional<Bytes>& quav) {
  const std::string dir = ScratchDir("bad_" + name), cwd = dir + "/cwd";
  std::filesystem::create_directories(cwd);
  if (quav) WriteText(cwd + "/QUAV.BMP", *quav);
  std::string self_path = ThisExecutable();
  if (self) {
    self_path = dir + "/self";
    WriteText(self_path, *self);
  }
  WriteText(dir + "/keys", "300 tap Space\n");
  const ToolRun run = RunTool({"--self", self_path, "--cwd", cwd, "--keys", dir + "/keys", "--until", "1600", "--trace",
                               dir + "/trace", "--png", "1550:" + dir + "/shot.png", "--check-invariants"},
                              dir);
  Shown shown{run.exit_code, run.err, ReadText(dir + "/shot.png"), {}};
  for (const TraceEvent& f : Only(ReadTrace(dir + "/trace"), "frame")) shown.crcs.push_back(f.fields.at("crc32"));
  std::filesystem::remove_all(dir);
  return shown;
}

struct Case {
  std::string name;
  std::optional<Bytes> self;  // none: an executable without a picture
  std::optional<Bytes> quav;  // none: no QUAV.BMP
  std::optional<Bytes> like;  // what the screen shows as QUAV.BMP; none: the uniform background
};

std::vector<Case> Cases() {
  const Bytes p8 = Bmp(320, 200, 8, 256), p4 = Bmp(320, 200, 4, 16);
  const uint32_t p8_offset = kBmpHeaderBytes + 256 * kBmpColourBytes, p4_offset = kBmpHeaderBytes + 16 * kBmpColourBytes;
  const auto bottom_row_only = [](int x, int y) { return y == 199 ? Pattern(x, y) : uint8_t{0}; };
  struct Picture {
    std::string name;
    Bytes bytes;
    std::optional<Bytes> like;
  };
  const Picture pictures[] = {
      {"p8", p8, p8},
      {"p4", p4, p4},
      {"empty", "", {}},
      {"cut_in_file_header", p8.substr(0, 10), {}},
      {"cut_in_info_header", p8.substr(0, 40), {}},
      {"not_bm", With(p8, 0, 'B' | 'X' << 8, 2), {}},
      {"p8_cut_in_colours", p8.substr(0, kBmpHeaderBytes + 402), Padded(p8.substr(0, kBmpHeaderBytes + 402), p8.size())},
      {"p4_cut_in_colours", p4.substr(0, kBmpHeaderBytes + 30), Padded(p4.substr(0, kBmpHeaderBytes + 30), p4.size())},
      {"p8_cut_in_pixels", p8.substr(0, p8_offset + 20003), Padded(p8.substr(0, p8_offset + 20003), p8.size())},
      {"p4_cut_in_pixels", p4.substr(0, p4_offset + 9001), Padded(p4.substr(0, p4_offset + 9001), p4.size())},
      {"p8_pixels_past_end", With(p8, kPixelOffset, p8.size() + 100, 4), {}},
      {"p4_pixels_past_end", With(p4, kPixelOffset, p4.size() + 100, 4), {}},
      // The size follows the offset: the colour table is read, no pixel arrives.
      {"p8_pixels_and_size_past_end",
       With(With(p8, kPixelOffset, p8.size() + 100, 4), kFileSize, p8.size() + 100 + 64000, 4),
       Bmp(320, 200, 8, 256, Zero)},
      {"p8_size_4gib", With(p8, kFileSize, 0xFFFFFFFF, 4), {}},
      {"p4_size_4gib", With(p4, kFileSize, 0xFFFFFFFF, 4), {}},
      {"p8_pixel_bytes_65535", With(p8, kFileSize, p8_offset + 65535, 4), p8},
      {"p8_pixel_bytes_65536", With(p8, kFileSize, p8_offset + 65536, 4), {}},
      {"negative_width", With(p8, kWidth, static_cast<uint32_t>(-320), 4), {}},
      {"negative_height", With(p8, kHeight, static_cast<uint32_t>(-200), 4), {}},
      {"most_negative_width", With(p8, kWidth, 0x80000000, 4), {}},
      {"huge_width", With(p8, kWidth, 0x7FFFFFFF, 4), Bmp(320, 200, 8, 256, bottom_row_only)},
      {"p4_huge_width", With(p4, kWidth, 0x7FFFFFFF, 4), Bmp(320, 200, 4, 16, bottom_row_only)},
      {"huge_height", With(p8, kHeight, 0x7FFFFFFF, 4), Bmp(320, 200, 8, 256, Zero)},
      {"width_400", Bmp(400, 150, 8, 256), Bmp(320, 150, 8, 256)},
      {"height_300", Bmp(200, 300, 8, 256), Bmp(200, 200, 8, 256)},
      {"p4_width_640", Bmp(640, 200, 4, 16), p4},
      // Every depth but 4 is read like 8; without a colour table every pixel is 0.
      {"bits_1", Bmp(320, 200, 1, 2), With(Bmp(320, 200, 1, 2), kBits, 8, 2)},
      {"bits_16", Bmp(100, 100, 16, 0), {}},
      {"bits_24", Bmp(100, 100, 24, 0), {}},
      {"bits_32", Bmp(100, 100, 32, 0), {}},
      {"p8_marked_24_bits", With(p8, kBits, 24, 2), p8},
      {"p8_marked_rle8", With(p8, kCompression, 1, 4), p8},
      {"rle8_stream", With(Bmp(320, 20, 8, 256), kCompression, 1, 4), Bmp(320, 20, 8, 256)},
      {"colours_300", Bmp(320, 200, 8, 300), p8},
      {"offset_20", With(p8, kPixelOffset, 20, 4), {}},
      {"offset_0", With(p8, kPixelOffset, 0, 4), {}},
  };

  std::vector<Case> cases;
  for (const Picture& p : pictures) {
    cases.push_back({p.name + "_as_quav", {}, p.bytes, p.like});
    cases.push_back({p.name + "_behind_elf", Elf() + p.bytes, {}, p.like});
  }

  // Hostile executables, each with a picture behind its real image and a
  // different QUAV.BMP beside it, and alone: where the image end cannot be
  // found the file is the one shown, else nothing.
  struct Executable {
    std::string name;
    Bytes image;
    bool finds_end;
  };
  const Executable executables[] = {
      {"elf", Elf(), true},
      {"elf_section_table_past_eof", With(Elf(), kShOff, 0x10000000, 8), false},
      {"elf_section_count_huge", With(Elf(), kShNum, 0xFFFF, 2), false},
      {"elf_section_count_in_section_0_huge", With(Section(0, 32, ~uint64_t{0}), kShNum, 0, 2), false},
      {"elf_section_entry_short", With(Elf(), kShEntSize, 10, 2), false},
      {"elf_section_past_eof", Section(1, 24, 0x100000), false},
      {"elf_section_end_wraps", Section(1, 24, ~uint64_t{0} - 0x10), false},
      {"elf_section_beyond_2gib", Section(1, 24, 0x7FFFFFF0), false},
      {"elf_bss_huge", Section(2, 32, ~uint64_t{0}), true},
      {"elf_program_count_huge", With(Elf(), kPhNum, 0xFFFE, 2), false},
      {"elf_program_count_in_section_0", With(Elf(), kPhNum, 0xFFFF, 2), true},
      {"elf_program_size_huge", With(Elf(), kProgram + 32, ~uint64_t{0}, 8), false},
      {"elf_program_offset_past_eof", With(Elf(), kProgram + 8, 0x40000000, 8), false},
      {"mz_22_pages_160", Mz(22, 160, 10912), true},
      {"mz_22_full_pages", Mz(22, 0, 11264), true},
      {"mz_image_past_eof", Mz(0xFFFF, 0, 1024), false},
      {"mz_no_pages", Mz(0, 100, 512), false},
      {"mz_cut", "MZ\x01", false},
      {"mz_end_inside_picture", Mz(3, 10, 1024), false},
  };
  for (const Executable& e : executables) {
    cases.push_back({e.name + "_with_pictures", e.image + p8, p4, e.finds_end ? p8 : p4});
    cases.push_back({e.name + "_alone", e.image, {}, {}});
  }

  const Bytes headless = HeadlessImage();
  cases.push_back({"headless_alone", headless, {}, {}});
  cases.push_back({"headless_p4", headless + p4, {}, p4});
  cases.push_back({"headless_p8_cut_in_pixels", headless + p8.substr(0, p8_offset + 20003), {},
                   Padded(p8.substr(0, p8_offset + 20003), p8.size())});
  cases.push_back({"headless_p8_size_4gib", headless + With(p8, kFileSize, 0xFFFFFFFF, 4), {}, {}});
  return cases;
}

void ExpectSame(const Shown& shown, const Shown& expected) {
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  EXPECT_FALSE(shown.shot.empty());
  EXPECT_TRUE(shown.shot == expected.shot) << "the screen differs";
  ASSERT_EQ(shown.crcs.size(), expected.crcs.size());
  for (size_t i = 0; i < shown.crcs.size(); ++i) {
    ASSERT_EQ(shown.crcs[i], expected.crcs[i]) << "frame " << i + 1;
  }
}

TEST(BadFiles, EachShowsItsSoundCounterpartOrTheUniformBackground) {
  const Shown uniform = Show("uniform", {}, {});
  ASSERT_EQ(uniform.exit_code, 0) << uniform.err;
  std::map<Bytes, Shown> references;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Shown shown = Show(c.name, c.self, c.quav);
    if (!c.like) {
      ExpectSame(shown, uniform);
      continue;
    }
    auto at = references.find(*c.like);
    if (at == references.end()) at = references.emplace(*c.like, Show(c.name + "_reference", {}, c.like)).first;
    const Shown& expected = at->second;
    ASSERT_EQ(expected.exit_code, 0) << expected.err;
    ExpectSame(shown, expected);
  }
  // The counterparts are pictures, not the background they could fall back to.
  for (const auto& [bytes, shown] : references) EXPECT_FALSE(shown.shot == uniform.shot);
}

}  // namespace
