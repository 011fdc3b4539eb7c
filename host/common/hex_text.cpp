/*
 * Takes digits from the top down: 0x2A with two digits shifts by 4, then 0.
 */
#include "host/common/hex_text.h"

void AppendHex(std::string& out, uint32_t value, int digits, bool upper) {
  const char* letters = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += letters[(value >> shift) & 0xF];
}
