#pragma once
// The language's string type: a length byte and up to 255 characters of code
// page 437, held by value, so building and copying one never allocates.
#include <algorithm>
#include <cstdint>
#include <string_view>

inline constexpr int kTextStringCapacity = 255;

struct TextString {
  uint8_t length = 0;
  char chars[kTextStringCapacity] = {};

  // Characters beyond the capacity are dropped, as a string assignment does.
  static constexpr TextString From(std::string_view s) {
    TextString t;
    t.length = static_cast<uint8_t>(std::min<size_t>(s.size(), kTextStringCapacity));
    for (int i = 0; i < t.length; ++i) t.chars[i] = s[static_cast<size_t>(i)];
    return t;
  }
  constexpr std::string_view View() const { return {chars, length}; }
  // Appends one character unless the string is full.
  constexpr void Append(char c) {
    if (length < kTextStringCapacity) chars[length++] = c;
  }
  friend constexpr bool operator==(const TextString& a, const TextString& b) {
    return a.View() == b.View();
  }
};
