#pragma once
// The first megabyte of the address space (plus the wrap-around above it):
// the firmware's data area, video memory and the ROMs live here.
#include <cstdint>

// A real-mode segment:offset address.
struct FarPointer {
  uint16_t segment = 0;
  uint16_t offset = 0;
};

inline constexpr uint32_t kPhysicalMemoryBytes = 0x110000;
inline constexpr uint16_t kVideoSegment = 0xA000;

// Linear address of a far pointer.
constexpr uint32_t Linear(FarPointer p) { return (uint32_t{p.segment} << 4) + p.offset; }
// Mem[seg:ofs]: a byte of memory.
uint8_t& MemB(uint16_t segment, uint16_t offset);
// MemL[seg:ofs]: a little-endian 32-bit value of memory.
uint32_t MemL(uint16_t segment, uint16_t offset);
void SetMemL(uint16_t segment, uint16_t offset, uint32_t value);
// A pointer to memory at a far address (what a far pointer dereferences to).
uint8_t* MemPtr(FarPointer p);
// The whole physical memory, for the devices and the firmware.
uint8_t* PhysicalMemory();
