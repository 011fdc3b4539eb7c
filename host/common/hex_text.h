#pragma once
// Hexadecimal digits for the hosts' text outputs, without the C library's
// formatted printing, which the page would otherwise carry for four numbers.
#include <cstdint>
#include <string>

// Appends value's lowest `digits` hex digits to out, zero-padded, in upper or lower case.
void AppendHex(std::string& out, uint32_t value, int digits, bool upper);
