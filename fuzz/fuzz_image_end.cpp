// The executable-image-end rules (MZ, PE, ELF) over the fuzzer's input.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "picture/executable_image.h"

namespace {

struct Input {
  const uint8_t* data;
  size_t size;
};

bool ReadInput(void* source, uint64_t offset, void* buffer, uint32_t count) {
  const Input& input = *static_cast<const Input*>(source);
  if (offset > input.size || count > input.size - offset) return false;
  std::memcpy(buffer, input.data + offset, count);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input input{data, size};
  uint64_t end = 0;
  bool found = ExecutableImageEnd(ReadInput, &input, size, &end);
  uint64_t mz = 0, pe = 0, elf = 0;
  bool is_mz = MzImageEnd(ReadInput, &input, size, &mz);
  bool is_pe = PeImageEnd(ReadInput, &input, size, &pe);
  bool is_elf = ElfImageEnd(ReadInput, &input, size, &elf);
  // The dispatcher gives one of the three rules' answers, preferring ELF, then PE.
  if (found && !((is_elf && end == elf) || (is_pe && end == pe) || (is_mz && end == mz))) std::abort();
  if (is_elf && (!found || end != elf)) std::abort();
  return 0;
}
