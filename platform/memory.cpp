#include "platform/memory.h"

namespace {
// Zero at start like the RAM a DOS program finds after the loader cleared it.
alignas(64) uint8_t g_memory[kPhysicalMemoryBytes];
}  // namespace

uint8_t& MemB(uint16_t segment, uint16_t offset) { return g_memory[Linear({segment, offset})]; }

uint32_t MemL(uint16_t segment, uint16_t offset) {
  const uint8_t* p = &g_memory[Linear({segment, offset})];
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void SetMemL(uint16_t segment, uint16_t offset, uint32_t value) {
  uint8_t* p = &g_memory[Linear({segment, offset})];
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint8_t* MemPtr(FarPointer p) { return &g_memory[Linear(p)]; }

uint8_t* PhysicalMemory() { return g_memory; }
