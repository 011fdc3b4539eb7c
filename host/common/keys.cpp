#include "host/common/keys.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>

namespace {

constexpr uint8_t kPrefixE0 = 0xE0;
constexpr uint8_t kRelease = 0x80;

constexpr KeyBytes Bytes(std::initializer_list<uint8_t> list) {
  KeyBytes k;
  for (uint8_t b : list) k.bytes[k.length++] = b;
  return k;
}

// A key of the original 83-key keyboard: its code, and the code with the
// release bit.
constexpr KeyCodes Key(uint8_t code) { return {Bytes({code}), Bytes({static_cast<uint8_t>(code | kRelease)})}; }
// The enhanced keyboard's additions (the grey cursor block, right Ctrl and
// Alt, the keypad's Enter and /, the Windows keys) send E0h first; the grey
// duplicates of keypad keys send the keypad's codes behind it.
constexpr KeyCodes Grey(uint8_t code) {
  return {Bytes({kPrefixE0, code}), Bytes({kPrefixE0, static_cast<uint8_t>(code | kRelease)})};
}

struct NamedKey {
  std::string_view name;
  KeyCodes codes;
};

// Left, Right, Up, Down, Del and the like are the keypad's keys; the grey
// block's are GreyLeft and so on.
constexpr NamedKey kKeys[] = {
    {"Esc", Key(0x01)},        {"1", Key(0x02)},          {"2", Key(0x03)},
    {"3", Key(0x04)},          {"4", Key(0x05)},          {"5", Key(0x06)},
    {"6", Key(0x07)},          {"7", Key(0x08)},          {"8", Key(0x09)},
    {"9", Key(0x0A)},          {"0", Key(0x0B)},          {"Minus", Key(0x0C)},
    {"Equals", Key(0x0D)},     {"Backspace", Key(0x0E)},  {"Tab", Key(0x0F)},
    {"Q", Key(0x10)},          {"W", Key(0x11)},          {"E", Key(0x12)},
    {"R", Key(0x13)},          {"T", Key(0x14)},          {"Y", Key(0x15)},
    {"U", Key(0x16)},          {"I", Key(0x17)},          {"O", Key(0x18)},
    {"P", Key(0x19)},          {"LBracket", Key(0x1A)},   {"RBracket", Key(0x1B)},
    {"Enter", Key(0x1C)},      {"LCtrl", Key(0x1D)},      {"A", Key(0x1E)},
    {"S", Key(0x1F)},          {"D", Key(0x20)},          {"F", Key(0x21)},
    {"G", Key(0x22)},          {"H", Key(0x23)},          {"J", Key(0x24)},
    {"K", Key(0x25)},          {"L", Key(0x26)},          {"Semicolon", Key(0x27)},
    {"Quote", Key(0x28)},      {"Backquote", Key(0x29)},  {"LShift", Key(0x2A)},
    {"Backslash", Key(0x2B)},  {"Z", Key(0x2C)},          {"X", Key(0x2D)},
    {"C", Key(0x2E)},          {"V", Key(0x2F)},          {"B", Key(0x30)},
    {"N", Key(0x31)},          {"M", Key(0x32)},          {"Comma", Key(0x33)},
    {"Period", Key(0x34)},     {"Slash", Key(0x35)},      {"RShift", Key(0x36)},
    {"KpStar", Key(0x37)},     {"LAlt", Key(0x38)},       {"Space", Key(0x39)},
    {"CapsLock", Key(0x3A)},   {"F1", Key(0x3B)},         {"F2", Key(0x3C)},
    {"F3", Key(0x3D)},         {"F4", Key(0x3E)},         {"F5", Key(0x3F)},
    {"F6", Key(0x40)},         {"F7", Key(0x41)},         {"F8", Key(0x42)},
    {"F9", Key(0x43)},         {"F10", Key(0x44)},        {"NumLock", Key(0x45)},
    {"ScrollLock", Key(0x46)}, {"Home", Key(0x47)},       {"Up", Key(0x48)},
    {"PgUp", Key(0x49)},       {"KpMinus", Key(0x4A)},    {"Left", Key(0x4B)},
    {"Kp5", Key(0x4C)},        {"Right", Key(0x4D)},      {"KpPlus", Key(0x4E)},
    {"End", Key(0x4F)},        {"Down", Key(0x50)},       {"PgDn", Key(0x51)},
    {"Ins", Key(0x52)},        {"Del", Key(0x53)},        {"SysReq", Key(0x54)},
    // The 102-key keyboard's extra key beside left Shift.
    {"Key102", Key(0x56)},     {"F11", Key(0x57)},        {"F12", Key(0x58)},
    // The Japanese keyboard's additions.
    {"Kana", Key(0x70)},       {"Ro", Key(0x73)},         {"Henkan", Key(0x79)},
    {"Muhenkan", Key(0x7B)},   {"Yen", Key(0x7D)},
    {"GreyEnter", Grey(0x1C)}, {"RCtrl", Grey(0x1D)},     {"GreySlash", Grey(0x35)},
    {"RAlt", Grey(0x38)},      {"GreyHome", Grey(0x47)},  {"GreyUp", Grey(0x48)},
    {"GreyPgUp", Grey(0x49)},  {"GreyLeft", Grey(0x4B)},  {"GreyRight", Grey(0x4D)},
    {"GreyEnd", Grey(0x4F)},   {"GreyDown", Grey(0x50)},  {"GreyPgDn", Grey(0x51)},
    {"GreyIns", Grey(0x52)},   {"GreyDel", Grey(0x53)},   {"LWin", Grey(0x5B)},
    {"RWin", Grey(0x5C)},      {"Menu", Grey(0x5D)},
    // Print Screen announces itself with a fake left Shift, made and broken
    // around its own code.
    {"PrintScreen", {Bytes({kPrefixE0, 0x2A, kPrefixE0, 0x37}), Bytes({kPrefixE0, 0xB7, kPrefixE0, 0xAA})}},
    // Pause sends the make and break of an E1-prefixed Ctrl+NumLock at once
    // and nothing when it is let go.
    {"Pause", {Bytes({0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}), {}}},
};

constexpr auto kNames = [] {
  std::array<std::string_view, std::size(kKeys)> names{};
  for (size_t i = 0; i < std::size(kKeys); ++i) names[i] = kKeys[i].name;
  return names;
}();

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::optional<KeyCodes> KeyCodesByName(std::string_view name) {
  const std::optional<KeyId> id = KeyIdByName(name);
  if (!id) return std::nullopt;
  return kKeys[*id].codes;
}

std::optional<KeyId> KeyIdByName(std::string_view name) {
  for (size_t i = 0; i < std::size(kKeys); ++i) {
    if (SameName(name, kKeys[i].name)) return static_cast<KeyId>(i);
  }
  return std::nullopt;
}

const KeyCodes& KeyCodesOf(KeyId key) {
  static constexpr KeyCodes kNone{};
  return key < std::size(kKeys) ? kKeys[key].codes : kNone;
}

std::span<const std::string_view> KeyNames() { return kNames; }
