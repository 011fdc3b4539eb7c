#include "picture/executable_image.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr uint64_t kMzPageBytes = 512;
constexpr uint32_t kMzHeaderBytes = 6;
// e_lfanew: where a PE (or other "new") executable's own header starts.
constexpr uint32_t kMzNewHeaderField = 0x3C;

constexpr uint32_t kPeSignatureAndCoffBytes = 24;
constexpr uint64_t kPeSectionBytes = 40;
constexpr uint64_t kCoffSymbolBytes = 18;

constexpr uint32_t kElfIdentBytes = 16;
constexpr uint8_t kElfClass32 = 1;
constexpr uint8_t kElfClass64 = 2;
constexpr uint8_t kElfLittleEndian = 1;
constexpr uint8_t kElfBigEndian = 2;
constexpr uint32_t kSectionNoBits = 8;       // SHT_NOBITS: occupies no file bytes
constexpr uint64_t kProgramHeadersInSection0 = 0xFFFF;  // PN_XNUM

uint64_t Unsigned(const uint8_t* p, int bytes, bool big_endian) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    value |= uint64_t{p[big_endian ? bytes - 1 - i : i]} << (8 * i);
  }
  return value;
}

uint64_t Little(const uint8_t* p, int bytes) { return Unsigned(p, bytes, false); }

// Raises furthest to the end of a file range; false when that end leaves 64 bits.
bool Reach(uint64_t offset, uint64_t size, uint64_t* furthest) {
  if (size > UINT64_MAX - offset) return false;
  *furthest = std::max(*furthest, offset + size);
  return true;
}

// The end of a table of count entries; false when it leaves 64 bits.
bool ReachTable(uint64_t offset, uint64_t count, uint64_t entry_bytes, uint64_t* furthest) {
  if (entry_bytes != 0 && count > UINT64_MAX / entry_bytes) return false;
  return Reach(offset, count * entry_bytes, furthest);
}

// Reads a whole table of count entries in one block, once it is known to lie
// inside the file and to be no larger than any real executable's.
bool ReadTable(ImageReader read, void* source, uint64_t size, uint64_t offset, uint64_t count,
               uint64_t entry_bytes, std::vector<uint8_t>& table) {
  uint64_t table_end = 0;
  if (!ReachTable(offset, count, entry_bytes, &table_end) || table_end > size ||
      table_end - offset > kLargestImageTable) {
    return false;
  }
  table.resize(static_cast<size_t>(table_end - offset));
  return table.empty() || read(source, offset, table.data(), static_cast<uint32_t>(table.size()));
}

bool HasMzSignature(ImageReader read, void* source) {
  uint8_t signature[2];
  return read(source, 0, signature, sizeof signature) && signature[0] == 'M' &&
         signature[1] == 'Z';
}

// The offset of the PE signature, when the MZ header's e_lfanew points at one.
bool FindPeHeader(ImageReader read, void* source, uint64_t* pe_header) {
  uint8_t field[4];
  uint8_t signature[4];
  if (!HasMzSignature(read, source) || !read(source, kMzNewHeaderField, field, sizeof field)) {
    return false;
  }
  uint64_t at = Little(field, 4);
  if (!read(source, at, signature, sizeof signature)) return false;
  if (signature[0] != 'P' || signature[1] != 'E' || signature[2] != 0 || signature[3] != 0) {
    return false;
  }
  *pe_header = at;
  return true;
}

// The entry layout of one ELF class.
struct ElfLayout {
  uint32_t header_bytes;
  int address_bytes;  // Elf32_Off / Elf64_Off
  uint32_t program_offset, section_offset;
  uint32_t program_entry_bytes, program_count, section_entry_bytes, section_count;
  uint32_t program_header_bytes, p_offset, p_filesz;
  uint32_t section_header_bytes, sh_type, sh_offset, sh_size, sh_info;
};

constexpr ElfLayout kElf32 = {52, 4, 0x1C, 0x20, 0x2A, 0x2C, 0x2E, 0x30,
                              32, 4,  16,   40,   4,    16,   20,   28};
constexpr ElfLayout kElf64 = {64, 8, 0x20, 0x28, 0x36, 0x38, 0x3A, 0x3C,
                              56, 8,  32,   64,   4,    24,   32,   44};

}  // namespace

bool MzImageEnd(ImageReader read, void* source, uint64_t /*size*/, uint64_t* end) {
  uint8_t header[kMzHeaderBytes];
  if (!read(source, 0, header, sizeof header) || header[0] != 'M' || header[1] != 'Z') {
    return false;
  }
  uint64_t last_page_bytes = Little(header + 2, 2);
  uint64_t pages = Little(header + 4, 2);
  // 0 bytes in the last page means the last page is full.
  if (last_page_bytes == 0) {
    *end = pages * kMzPageBytes;
    return true;
  }
  // No pages but a partly used last one would put the end before the file's start.
  if (pages == 0) return false;
  *end = (pages - 1) * kMzPageBytes + last_page_bytes;
  return true;
}

bool PeImageEnd(ImageReader read, void* source, uint64_t size, uint64_t* end) {
  uint64_t pe_header;
  uint8_t coff[kPeSignatureAndCoffBytes];
  if (!FindPeHeader(read, source, &pe_header) || !read(source, pe_header, coff, sizeof coff)) {
    return false;
  }
  uint64_t sections = Little(coff + 6, 2);
  uint64_t symbols_at = Little(coff + 12, 4);
  uint64_t symbols = Little(coff + 16, 4);
  uint64_t optional_header_bytes = Little(coff + 20, 2);
  // The section table follows the optional header; every field is 32 bits or
  // narrower, so no sum below can leave 64 bits.
  uint64_t table_at = pe_header + kPeSignatureAndCoffBytes + optional_header_bytes;
  uint64_t furthest = table_at + sections * kPeSectionBytes;
  std::vector<uint8_t> table;
  if (sections != 0 && !ReadTable(read, source, size, table_at, sections, kPeSectionBytes, table)) return false;
  for (uint64_t i = 0; i < sections; ++i) {
    const uint8_t* section = table.data() + i * kPeSectionBytes;
    uint64_t raw_bytes = Little(section + 16, 4);
    uint64_t raw_at = Little(section + 20, 4);
    if (raw_bytes != 0) furthest = std::max(furthest, raw_at + raw_bytes);
  }
  // A linker that keeps COFF symbols puts them, and the string table whose
  // size opens it, behind the sections.
  if (symbols_at != 0) {
    uint64_t strings_at = symbols_at + symbols * kCoffSymbolBytes;
    uint8_t strings_size[4];
    uint64_t strings_bytes = read(source, strings_at, strings_size, sizeof strings_size)
                                 ? std::max<uint64_t>(Little(strings_size, 4), sizeof strings_size)
                                 : 0;
    furthest = std::max(furthest, strings_at + strings_bytes);
  }
  *end = furthest;
  return true;
}

bool ElfImageEnd(ImageReader read, void* source, uint64_t size, uint64_t* end) {
  uint8_t header[64];
  if (!read(source, 0, header, kElfIdentBytes) || header[0] != 0x7F || header[1] != 'E' ||
      header[2] != 'L' || header[3] != 'F') {
    return false;
  }
  uint8_t elf_class = header[4];
  uint8_t data = header[5];
  if ((elf_class != kElfClass32 && elf_class != kElfClass64) ||
      (data != kElfLittleEndian && data != kElfBigEndian)) {
    return false;
  }
  const ElfLayout& layout = elf_class == kElfClass64 ? kElf64 : kElf32;
  const bool big = data == kElfBigEndian;
  if (!read(source, 0, header, layout.header_bytes)) return false;
  auto field = [big](const uint8_t* p, int bytes) { return Unsigned(p, bytes, big); };

  uint64_t program_at = field(header + layout.program_offset, layout.address_bytes);
  uint64_t section_at = field(header + layout.section_offset, layout.address_bytes);
  uint64_t program_entry = field(header + layout.program_entry_bytes, 2);
  uint64_t programs = field(header + layout.program_count, 2);
  uint64_t section_entry = field(header + layout.section_entry_bytes, 2);
  uint64_t sections = field(header + layout.section_count, 2);
  const bool has_section_table = section_at != 0;
  if (has_section_table && section_entry < layout.section_header_bytes) return false;

  uint8_t entry[64];
  // Counts too large for the header's 16-bit fields live in section 0.
  if (has_section_table && (sections == 0 || programs == kProgramHeadersInSection0)) {
    if (!read(source, section_at, entry, layout.section_header_bytes)) return false;
    if (sections == 0) sections = field(entry + layout.sh_size, layout.address_bytes);
    if (programs == kProgramHeadersInSection0) programs = field(entry + layout.sh_info, 4);
  }

  uint64_t furthest = layout.header_bytes;
  std::vector<uint8_t> table;
  if (programs != 0) {
    if (program_entry < layout.program_header_bytes ||
        !ReachTable(program_at, programs, program_entry, &furthest) ||
        !ReadTable(read, source, size, program_at, programs, program_entry, table)) {
      return false;
    }
    for (uint64_t i = 0; i < programs; ++i) {
      const uint8_t* program = table.data() + i * program_entry;
      if (!Reach(field(program + layout.p_offset, layout.address_bytes),
                 field(program + layout.p_filesz, layout.address_bytes), &furthest)) {
        return false;
      }
    }
  }
  if (has_section_table && sections != 0) {
    if (!ReachTable(section_at, sections, section_entry, &furthest) ||
        !ReadTable(read, source, size, section_at, sections, section_entry, table)) {
      return false;
    }
    for (uint64_t i = 0; i < sections; ++i) {
      const uint8_t* section = table.data() + i * section_entry;
      if (field(section + layout.sh_type, 4) == kSectionNoBits) continue;
      if (!Reach(field(section + layout.sh_offset, layout.address_bytes),
                 field(section + layout.sh_size, layout.address_bytes), &furthest)) {
        return false;
      }
    }
  }
  *end = furthest;
  return true;
}

bool ExecutableImageEnd(ImageReader read, void* source, uint64_t size, uint64_t* end) {
  uint8_t magic[4];
  if (!read(source, 0, magic, sizeof magic)) return false;
  if (magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F') {
    return ElfImageEnd(read, source, size, end);
  }
  // A PE file's MZ header describes only the DOS stub in front of it.
  uint64_t pe_header;
  if (FindPeHeader(read, source, &pe_header)) return PeImageEnd(read, source, size, end);
  return MzImageEnd(read, source, size, end);
}
