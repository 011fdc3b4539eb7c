#pragma once
// Physical PC keys by name and the scan code set 1 bytes the keyboard sends
// for them: the key script's vocabulary.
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

// The codes of a key with a set-1 code of its own, behind E0h for the grey
// keys (the cursor block, right Ctrl and Alt, the keypad's Enter and /).
KeyCodes Set1KeyCodes(uint8_t code, bool grey);
// Pause: Ctrl and NumLock behind E1h, make and break at once, nothing on release.
KeyCodes PauseKeyCodes();

// The codes of a named key, the name taken without regard to case.
std::optional<KeyCodes> KeyCodesByName(std::string_view name);
// Every key name, in the spelling the table uses.
std::span<const std::string_view> KeyNames();
