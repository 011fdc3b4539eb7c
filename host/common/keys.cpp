#include "host/common/keys.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

constexpr uint8_t kPrefixE0 = 0xE0;
constexpr uint8_t kRelease = 0x80;

struct NamedKey {
  std::string_view name;
  uint8_t code;
  bool grey;  // sent behind the E0 prefix
};

// Left, Right, Up, Down, Del and the like are the keypad's keys; the grey
// block's duplicates of them, right Ctrl and right Alt send E0 first.
constexpr NamedKey kKeys[] = {
    {"Esc", 0x01, false},       {"1", 0x02, false},         {"2", 0x03, false},
    {"3", 0x04, false},         {"4", 0x05, false},         {"5", 0x06, false},
    {"6", 0x07, false},         {"7", 0x08, false},         {"8", 0x09, false},
    {"9", 0x0A, false},         {"0", 0x0B, false},         {"Minus", 0x0C, false},
    {"Equals", 0x0D, false},    {"Backspace", 0x0E, false}, {"Tab", 0x0F, false},
    {"Q", 0x10, false},         {"W", 0x11, false},         {"E", 0x12, false},
    {"R", 0x13, false},         {"T", 0x14, false},         {"Y", 0x15, false},
    {"U", 0x16, false},         {"I", 0x17, false},         {"O", 0x18, false},
    {"P", 0x19, false},         {"Enter", 0x1C, false},     {"LCtrl", 0x1D, false},
    {"A", 0x1E, false},         {"S", 0x1F, false},         {"D", 0x20, false},
    {"F", 0x21, false},         {"G", 0x22, false},         {"H", 0x23, false},
    {"J", 0x24, false},         {"K", 0x25, false},         {"L", 0x26, false},
    {"LShift", 0x2A, false},    {"Z", 0x2C, false},         {"X", 0x2D, false},
    {"C", 0x2E, false},         {"V", 0x2F, false},         {"B", 0x30, false},
    {"N", 0x31, false},         {"M", 0x32, false},         {"RShift", 0x36, false},
    {"LAlt", 0x38, false},      {"Space", 0x39, false},     {"CapsLock", 0x3A, false},
    {"F1", 0x3B, false},        {"F2", 0x3C, false},        {"F3", 0x3D, false},
    {"F4", 0x3E, false},        {"F5", 0x3F, false},        {"F6", 0x40, false},
    {"F7", 0x41, false},        {"F8", 0x42, false},        {"F9", 0x43, false},
    {"F10", 0x44, false},       {"NumLock", 0x45, false},   {"ScrollLock", 0x46, false},
    {"Home", 0x47, false},      {"Up", 0x48, false},        {"PgUp", 0x49, false},
    {"Left", 0x4B, false},      {"Right", 0x4D, false},     {"End", 0x4F, false},
    {"Down", 0x50, false},      {"PgDn", 0x51, false},      {"Ins", 0x52, false},
    {"Del", 0x53, false},       {"F11", 0x57, false},       {"F12", 0x58, false},
    {"GreyEnter", 0x1C, true},  {"RCtrl", 0x1D, true},      {"RAlt", 0x38, true},
    {"GreyHome", 0x47, true},   {"GreyUp", 0x48, true},     {"GreyPgUp", 0x49, true},
    {"GreyLeft", 0x4B, true},   {"GreyRight", 0x4D, true},  {"GreyEnd", 0x4F, true},
    {"GreyDown", 0x50, true},   {"GreyPgDn", 0x51, true},   {"GreyIns", 0x52, true},
    {"GreyDel", 0x53, true},
};

constexpr std::string_view kPauseName = "Pause";
// Pause sends the make and break of an E1-prefixed Ctrl+NumLock at once and
// nothing when it is let go.
constexpr uint8_t kPauseBytes[] = {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};

constexpr auto kNames = [] {
  std::array<std::string_view, std::size(kKeys) + 1> names{};
  for (size_t i = 0; i < std::size(kKeys); ++i) names[i] = kKeys[i].name;
  names.back() = kPauseName;
  return names;
}();

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

KeyBytes Bytes(std::initializer_list<uint8_t> list) {
  KeyBytes k;
  for (uint8_t b : list) k.bytes[k.length++] = b;
  return k;
}

}  // namespace

KeyCodes Set1KeyCodes(uint8_t code, bool grey) {
  const uint8_t release = static_cast<uint8_t>(code | kRelease);
  if (grey) return KeyCodes{Bytes({kPrefixE0, code}), Bytes({kPrefixE0, release})};
  return KeyCodes{Bytes({code}), Bytes({release})};
}

KeyCodes PauseKeyCodes() {
  KeyCodes codes;
  for (uint8_t b : kPauseBytes) codes.make.bytes[codes.make.length++] = b;
  return codes;
}

std::optional<KeyCodes> KeyCodesByName(std::string_view name) {
  if (SameName(name, kPauseName)) return PauseKeyCodes();
  for (const NamedKey& key : kKeys) {
    if (SameName(name, key.name)) return Set1KeyCodes(key.code, key.grey);
  }
  return std::nullopt;
}

std::span<const std::string_view> KeyNames() { return kNames; }
