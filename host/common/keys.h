#pragma once
// The PC keyboard's physical keys by name and the scan code set 1 bytes it
// sends for them: the one table of the key script's vocabulary and of every
// interactive host, which maps its own key names onto these.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// A short run of keyboard bytes (the longest, Pause, has six).
struct KeyBytes {
  uint8_t length = 0;
  uint8_t bytes[6] = {};

  std::span<const uint8_t> View() const { return {bytes, length}; }
};

// What a key sends going down and coming up; Pause sends nothing on release.
struct KeyCodes {
  KeyBytes make;
  KeyBytes release;
};

// A key by its place in the table, as the hosts hand keys around.
using KeyId = uint32_t;

// The codes of a named key, the name taken without regard to case.
std::optional<KeyCodes> KeyCodesByName(std::string_view name);
// Every key name, in the spelling the table uses; a key's id is its index.
std::span<const std::string_view> KeyNames();
// The id of a named key, the name taken without regard to case.
std::optional<KeyId> KeyIdByName(std::string_view name);
// The codes of a key by id; no bytes for an id the table lacks.
const KeyCodes& KeyCodesOf(KeyId key);
