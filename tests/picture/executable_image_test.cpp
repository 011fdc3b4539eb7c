/*
 * Checks where ExecutableImageEnd says the executable's own bytes stop, which is where an appended
 * picture would begin. Small MZ, PE and ELF files are built in memory with just the fields that
 * matter, and Check passes them through ImageEnd, which serves the bytes through a reader callback
 * and turns a refusal into nullopt. Many expected ends lie beyond the bytes built, because the end
 * is worked out from headers and the section data itself is left out. The last tests use real
 * files: the running test program and a sparse file loaded by way of the machine's self path.
 */
#include "picture/executable_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "picture/loader.h"
#include "platform/host.h"
#include "tests/picture/bmp_fixture.h"

namespace {

using bmp_fixture::Bytes;

// A read that passes the end of the bytes fails as a whole and copies nothing, which is how the
// cut-short cases show up. Subtracting offset first keeps the comparison from overflowing.
bool ReadBytes(void* source, uint64_t offset, void* buffer, uint32_t count) {
  const Bytes& bytes = *static_cast<const Bytes*>(source);
  if (offset > bytes.size() || count > bytes.size() - offset) return false;
  std::memcpy(buffer, bytes.data() + offset, count);
  return true;
}

// Keeps a refusal apart from a valid end of 0, which an MZ file with no pages has. The const_cast
// is there because a reader takes a void pointer; ReadBytes does not write through it.
std::optional<uint64_t> ImageEnd(const Bytes& file) {
  uint64_t end = 0;
  if (!ExecutableImageEnd(ReadBytes, const_cast<Bytes*>(&file), file.size(), &end)) return std::nullopt;
  return end;
}

// Stores the lowest bytes of value at a position and grows the file with zeros when it is too
// short, so tables can be placed anywhere in any order. With big set the order is reversed: 0x1234
// in two bytes puts 0x34 at at + 1 and 0x12 at at.
void Put(Bytes& b, size_t at, uint64_t value, int bytes, bool big = false) {
  if (b.size() < at + static_cast<size_t>(bytes)) b.resize(at + static_cast<size_t>(bytes), 0);
  for (int i = 0; i < bytes; ++i) {
    b[at + static_cast<size_t>(big ? bytes - 1 - i : i)] = static_cast<uint8_t>(value >> (8 * i));
  }
}

// Serves for both program headers and sections. The default type 1 is a loadable segment or a
// section with file data; the cases use 0 for the null section and 8 for NOBITS.
struct Range {
  uint64_t offset, size;
  uint32_t type = 1;
};

// An ELF file with the given program headers and sections; tables sit where
// the caller puts them, and the file is padded to file_bytes.
struct ElfFile {
  bool wide = true;
  bool big = false;
  uint64_t program_at = 0, section_at = 0;
  std::vector<Range> programs, sections;
  size_t file_bytes = 0;
  uint16_t program_entry = 0, section_entry = 0;  // 0: the class's own size
  std::optional<uint16_t> section_count;          // replaces the header's count
};

// Writes only the header fields that locate tables and ranges and leaves the rest zero. Each
// position is chosen by class, since the 32-bit and 64-bit layouts differ in both field offsets
// and widths.
Bytes MakeElf(const ElfFile& s) {
  Bytes b(s.wide ? 64 : 52, 0);
  b[0] = 0x7F;
  b[1] = 'E';
  b[2] = 'L';
  b[3] = 'F';
  b[4] = s.wide ? 2 : 1;
  b[5] = s.big ? 2 : 1;
  b[6] = 1;
  // Width of the offset and size fields, 8 bytes in the 64-bit class and 4 in the 32-bit one.
  const int a = s.wide ? 8 : 4;
  // The entry size goes into the header and is also the step between entries below, so a larger
  // size such as 80 still gives a table that agrees with its header.
  const uint16_t phent = s.program_entry ? s.program_entry : (s.wide ? 56 : 32);
  const uint16_t shent = s.section_entry ? s.section_entry : (s.wide ? 64 : 40);
  Put(b, s.wide ? 0x20 : 0x1C, s.program_at, a, s.big);
  Put(b, s.wide ? 0x28 : 0x20, s.section_at, a, s.big);
  Put(b, s.wide ? 0x36 : 0x2A, phent, 2, s.big);
  Put(b, s.wide ? 0x38 : 0x2C, s.programs.size(), 2, s.big);
  Put(b, s.wide ? 0x3A : 0x2E, shent, 2, s.big);
  Put(b, s.wide ? 0x3C : 0x30, s.section_count.value_or(static_cast<uint16_t>(s.sections.size())), 2, s.big);
  for (size_t i = 0; i < s.programs.size(); ++i) {
    size_t at = s.program_at + i * phent;
    Put(b, at, s.programs[i].type, 4, s.big);
    Put(b, at + (s.wide ? 8 : 4), s.programs[i].offset, a, s.big);
    // This is the size in the file, not the size in memory, which has a field of its own in a
    // program header.
    Put(b, at + (s.wide ? 32 : 16), s.programs[i].size, a, s.big);
  }
  for (size_t i = 0; i < s.sections.size(); ++i) {
    size_t at = s.section_at + i * shent;
    Put(b, at + 4, s.sections[i].type, 4, s.big);
    Put(b, at + (s.wide ? 24 : 16), s.sections[i].offset, a, s.big);
    Put(b, at + (s.wide ? 32 : 20), s.sections[i].size, a, s.big);
  }
  // Padding only ever grows the file; a table already written past file_bytes stays whole.
  if (b.size() < s.file_bytes) b.resize(s.file_bytes, 0);
  return b;
}

// Where a section's data lies in the file and how long it is; a size of 0 means it has none.
struct PeSection {
  uint32_t raw_at, raw_bytes;
};

// The PE signature sits at 0x80, the 20-byte COFF header at 0x84 and the optional header at 0x98.
// The section table follows the optional header, so with the default 0xE0 bytes it starts at
// 0x178.
Bytes MakePe(const std::vector<PeSection>& sections, uint16_t optional_bytes = 0xE0,
             uint32_t symbols_at = 0, uint32_t symbols = 0, uint32_t strings = 0) {
  Bytes b(0x98, 0);
  b[0] = 'M';
  b[1] = 'Z';
  Put(b, 2, 0x90, 2);  // the stub's own MZ fields, which must not count
  Put(b, 4, 3, 2);
  Put(b, 0x3C, 0x80, 4);
  Put(b, 0x80, 0x00004550, 4);  // "PE\0\0"
  Put(b, 0x84 + 2, sections.size(), 2);
  Put(b, 0x84 + 8, symbols_at, 4);
  Put(b, 0x84 + 12, symbols, 4);
  Put(b, 0x84 + 16, optional_bytes, 2);
  size_t table = 0x98 + optional_bytes;
  for (size_t i = 0; i < sections.size(); ++i) {
    Put(b, table + 40 * i + 16, sections[i].raw_bytes, 4);
    Put(b, table + 40 * i + 20, sections[i].raw_at, 4);
  }
  // The last field written ends at byte 24 of a 40-byte section header, so the table is filled up
  // here. Without sections this adds the zeroed optional header.
  b.resize(std::max(b.size(), table + 40 * sections.size()), 0);
  // The string table starts right behind the symbols, 18 bytes each, with its own length, which
  // counts these four bytes too. Only the length is written, not the strings.
  if (symbols_at) Put(b, symbols_at + 18ull * symbols, strings, 4);
  return b;
}

struct Case {
  const char* what;
  Bytes file;
  std::optional<uint64_t> end;
};

// A mismatch is reported with the case's label and the remaining cases still run.
void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(ImageEnd(c.file), c.end) << c.what;
  }
}

TEST(ExecutableImageTest, MzHeaderCountsPagesAndTheLastPagesBytes) {
  using bmp_fixture::MakeMzFile;
  // The last page counts only its used bytes: 21 x 512 + 160 = 10912. A value of 0 means the last
  // page is full, so 22 pages give 11264. Five bytes of a last page when there are no pages would
  // put the end below zero, and that is refused.
  Check({
      {"22 pages, 160 bytes in the last", MakeMzFile(22, 160, 64, {}), 10912},
      {"22 full pages", MakeMzFile(22, 0, 64, {}), 11264},
      {"one page, 1 byte", MakeMzFile(1, 1, 64, {}), 1},
      {"largest header", MakeMzFile(0xFFFF, 0xFFFF, 64, {}), 0xFFFEull * 512 + 0xFFFF},
      {"no pages at all", MakeMzFile(0, 0, 64, {}), 0},
      {"partial page of no pages", MakeMzFile(0, 5, 64, {}), std::nullopt},
      {"header cut short", Bytes{'M', 'Z', 1, 0, 1}, std::nullopt},
      {"not an executable", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0}, std::nullopt},
      {"empty", Bytes{}, std::nullopt},
  });
}

TEST(ExecutableImageTest, PeEndsWithItsFurthestSectionData) {
  // The furthest end wins, not the last section listed: 0x5000 + 0x10 beats 0x400 + 0x200. Two
  // 32-bit maxima add up to 0x1FFFFFFFE, so the sum needs 64 bits. A missing signature falls back
  // to the MZ fields, 3 pages with 0x90 bytes in the last, but a PE file whose section table is
  // cut short is refused.
  Check({
      {"two sections", MakePe({{0x400, 0x200}, {0x600, 0x1000}}), 0x1600},
      {"out of order", MakePe({{0x5000, 0x10}, {0x400, 0x200}}), 0x5010},
      {"empty section ignored", MakePe({{0x400, 0x200}, {0x90000, 0}}), 0x600},
      {"no sections: the headers", MakePe({}, 0xE0), 0x98 + 0xE0},
      {"COFF symbols behind the sections", MakePe({{0x400, 0x200}}, 0xE0, 0x800, 10, 0x20),
       0x800 + 180 + 0x20},
      {"largest fields", MakePe({{0xFFFFFFFF, 0xFFFFFFFF}}), 0x1FFFFFFFEull},
      {"section table cut short", [] { Bytes b = MakePe({{0x400, 0x200}}); b.resize(0x98 + 0xE0 + 30); return b; }(),
       std::nullopt},
      {"no PE signature: the stub's MZ rule", [] { Bytes b = MakePe({{0x400, 0x200}}); b[0x81] = 'X'; return b; }(),
       2 * 512 + 0x90},
      {"e_lfanew far outside", [] { Bytes b = MakePe({{0x400, 0x200}}); Put(b, 0x3C, 0xFFFFFFF0, 4); return b; }(),
       2 * 512 + 0x90},
  });
}

TEST(ExecutableImageTest, ElfEndsWithItsFurthestTableOrRange) {
  // Four section headers of 64 bytes at 0x3000 end at 0x3100, beyond the last section data at
  // 0x2100, so the table decides unless a case moves something further out.
  const ElfFile typical{.program_at = 64,
                        .section_at = 0x3000,
                        .programs = {{0, 0x1000}, {0x1000, 0x800}},
                        .sections = {{0, 0, 0}, {0x1000, 0x800}, {0x1800, 0x1000, 8}, {0x2000, 0x100}},
                        .file_bytes = 0x3000 + 4 * 64,
                        .section_count = {}};
  // Each case changes its own copy, so no change reaches the next one.
  auto with = [&](auto change) {
    ElfFile s = typical;
    change(s);
    return MakeElf(s);
  };
  // With a header count of 0, the size field of section 0 holds the real count, here 4. If that
  // were missed, the furthest segment would give 0x1800 instead of 0x3100.
  Check({
      {"section header table last", MakeElf(typical), 0x3000 + 4 * 64},
      {"a section beyond the table", with([](ElfFile& s) { s.sections[3] = {0x4000, 0x10}; }), 0x4010},
      {"a segment beyond everything", with([](ElfFile& s) { s.programs[1] = {0x5000, 0x20}; }), 0x5020},
      {"NOBITS has no file range", with([](ElfFile& s) { s.sections[2].offset = 0x90000; }), 0x3000 + 4 * 64},
      {"32-bit", with([](ElfFile& s) { s.wide = false; s.program_at = 52; s.file_bytes = 0x3000 + 4 * 40; }),
       0x3000 + 4 * 40},
      {"64-bit big-endian", with([](ElfFile& s) { s.big = true; }), 0x3000 + 4 * 64},
      {"32-bit big-endian", with([](ElfFile& s) { s.wide = false; s.big = true; s.programs[1] = {0x4000, 0x1}; }),
       0x4001},
      {"larger entries than the class's", with([](ElfFile& s) { s.section_entry = 80; s.file_bytes = 0x3000 + 4 * 80; }),
       0x3000 + 4 * 80},
      {"only a header", MakeElf(ElfFile{}), 64},
      {"section count kept in section 0",
       with([](ElfFile& s) { s.section_count = 0; s.sections[0].size = 4; }), 0x3000 + 4 * 64},
  });
}

TEST(ExecutableImageTest, HostileElfFieldsAreRefused) {
  // This file is well formed and would end at 0x1080, so each refusal comes from the field its
  // case changes.
  const ElfFile typical{.program_at = 64,
                        .section_at = 0x1000,
                        .programs = {{0, 0x100}},
                        .sections = {{0, 0, 0}, {0x100, 0x100}},
                        .file_bytes = 0x1000 + 2 * 64,
                        .section_count = {}};
  auto with = [&](auto change) {
    ElfFile s = typical;
    change(s);
    return MakeElf(s);
  };
  // The sums here would wrap to small, believable ends: ~0 - 5 plus 10 gives 4, and 10 plus ~0
  // gives 9. A table that starts at ~0 - 64 and is 128 bytes long would seem to end at 63.
  Check({
      {"segment end past 64 bits", with([](ElfFile& s) { s.programs[0] = {~0ull - 5, 10}; }), std::nullopt},
      {"section end past 64 bits", with([](ElfFile& s) { s.sections[1] = {10, ~0ull}; }), std::nullopt},
      {"section table past 64 bits", [&] { Bytes b = MakeElf(typical); Put(b, 0x28, ~0ull - 64, 8); return b; }(),
       std::nullopt},
      {"section entries too small", with([](ElfFile& s) { s.section_entry = 16; }), std::nullopt},
      {"program entries too small", with([](ElfFile& s) { s.program_entry = 8; }), std::nullopt},
      {"section table cut short", [&] { Bytes b = MakeElf(typical); b.resize(b.size() - 1); return b; }(), std::nullopt},
      {"program table outside the file", [&] { Bytes b = MakeElf(typical); Put(b, 0x20, 0x7FFFFFFF, 8); return b; }(),
       std::nullopt},
      {"huge count in section 0", with([](ElfFile& s) { s.section_count = 0; s.sections[0].size = ~0ull / 8; }),
       std::nullopt},
      {"unknown class", [&] { Bytes b = MakeElf(typical); b[4] = 3; return b; }(), std::nullopt},
      {"unknown byte order", [&] { Bytes b = MakeElf(typical); b[5] = 0; return b; }(), std::nullopt},
      {"header cut short", [&] { Bytes b = MakeElf(typical); b.resize(40); return b; }(), std::nullopt},
  });
}

TEST(ExecutableImageTest, ThisTestProgramEndsWhereItsFileEnds) {
  // Nothing was appended to the test executable, so its image is all of it.
  const Bytes self = bmp_fixture::ReadFile("/proc/self/exe");
  EXPECT_EQ(ImageEnd(self), self.size());
}

// Tables that claim more than the file holds, or more than any executable
// has, are judged from their headers: no entry of theirs is read.
TEST(ExecutableImageTest, HugeTablesAreJudgedWithoutReadingThem) {
  // At 64 bytes an entry the table takes 2,112,000,000 bytes, which together with its offset still
  // fits a signed 32-bit number.
  constexpr uint64_t kEntries = 33'000'000;
  ElfFile s{.program_at = 64, .section_at = 0x1000, .programs = {{0, 0x100}}, .sections = {{0, 0, 0}}, .section_count = 0};
  // The header's count is 0, so this size is taken as the number of sections.
  s.sections[0].size = kEntries;
  const Bytes header = MakeElf(s);
  // The reader's source: the bytes to serve and a running total of the bytes asked for.
  struct Counted {
    const Bytes* bytes;
    uint64_t read = 0;
  } counted{&header};
  // The lambda captures nothing and finds its counter through source. It adds the count before
  // reading, so failed reads are counted as well.
  const ImageReader counting = [](void* source, uint64_t offset, void* buffer, uint32_t count) {
    auto& c = *static_cast<Counted*>(source);
    c.read += count;
    return ReadBytes(const_cast<Bytes*>(c.bytes), offset, buffer, count);
  };
  uint64_t end = 0;
  // With the real size the table runs past the end of the file; with the second size it fits
  // exactly and only the number of entries can rule it out. The bytes behind the header are never
  // supplied in either case.
  for (const uint64_t size : {uint64_t{header.size()}, 0x1000 + kEntries * 64}) {
    counted.read = 0;
    EXPECT_FALSE(ExecutableImageEnd(counting, &counted, size, &end)) << size;
    EXPECT_LT(counted.read, 4096u) << size;
  }

  // The same as the program's own executable: a sparse file of 2 GB.
  bmp_fixture::ScratchDir dir;
  const std::filesystem::path sparse = dir / "sparse";
  bmp_fixture::WriteFile(sparse, header);
  // Growing the file leaves a hole that reads as zeros, so the whole table is there without taking
  // up its size on disk.
  std::filesystem::resize_file(sparse, 0x1000 + kEntries * 64);
  MachineConfig config;
  config.self_path = sparse.string();
  MachineBoot(config);
  EXPECT_FALSE(LoadPictureFromSelf());
}

}  // namespace
