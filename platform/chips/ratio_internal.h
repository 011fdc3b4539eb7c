#pragma once
// Exact conversions between machine time and the devices' clock edges, for
// the device models.
#include <cstdint>

// x * num / den rounded down (or up) for x >= 0, without overflowing as long
// as den * num fits 63 bits: the clocks' ratios are reduced to keep it so.
constexpr int64_t ScaleDown(int64_t x, int64_t num, int64_t den) {
  return x / den * num + x % den * num / den;
}
constexpr int64_t ScaleUp(int64_t x, int64_t num, int64_t den) {
  return x / den * num + (x % den * num + den - 1) / den;
}
