#include "platform/runtime/runtime.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/host.h"
#include "platform/machine_internal.h"
#include "platform/memory.h"

#if !defined(__EMSCRIPTEN__)
namespace {

// Compares block by block and copies only the runs of blocks that differ,
// each told to the observer before it lands. A frame of play differs from
// the last in a few rows: an observer that keeps a checksum of the screen
// updates it from those rows instead of reading the whole screen again, and
// the compare costs about what the copy it replaces did.
void MoveTellingChanges(MachineObserver& o, const uint8_t* from, uint8_t* to, uint32_t count, uint32_t offset) {
  constexpr uint32_t kBlock = 1280;  // four rows of mode 13h
  const auto differs = [&](uint32_t at) {
    return std::memcmp(from + at, to + at, std::min(kBlock, count - at)) != 0;
  };
  uint32_t at = 0;
  while (at < count) {
    if (!differs(at)) {
      at += std::min(kBlock, count - at);
      continue;
    }
    uint32_t end = at;
    do end += std::min(kBlock, count - end);
    while (end < count && differs(end));
    o.OnVideoMemoryChange(MachineNow(), offset + at, from + at, end - at);
    std::memcpy(to + at, from + at, end - at);
    at = end + std::min(kBlock, count - end);  // the block that ended the run is equal
  }
}

}  // namespace
#endif

void Move(const void* source, void* destination, uint32_t count) {
  MachineInterruptPoint();
  const uint8_t* video = PhysicalMemory() + (uint32_t{kVideoSegment} << 4);
  auto* target = static_cast<uint8_t*>(destination);
  MachineObserver* o = target >= video && target < video + 0x10000 ? MachineObserverOrNull() : nullptr;
  if (!o) {
    std::memmove(destination, source, count);
    return;
  }
  const auto offset = static_cast<uint32_t>(target - video);
#if defined(__EMSCRIPTEN__)
  // No observer in the browser follows changes (a replay's trace reads each
  // frame whole), and the player's download has no room for the code.
  std::memmove(destination, source, count);
#else
  auto* from = static_cast<const uint8_t*>(source);
  const auto to_at = reinterpret_cast<uintptr_t>(target), from_at = reinterpret_cast<uintptr_t>(from);
  if (!o->OnVideoMemoryMoveBegin()) {
    std::memmove(destination, source, count);
  } else if (from_at + count <= to_at || to_at + count <= from_at) {
    MoveTellingChanges(*o, from, target, count, offset);
  } else {
    // Source and destination overlap: told whole, while both are still intact.
    o->OnVideoMemoryChange(MachineNow(), offset, from, count);
    std::memmove(destination, source, count);
  }
#endif
  o->OnVideoMemoryMove(MachineNow(), offset, count);
}
