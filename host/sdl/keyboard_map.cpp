#include "host/sdl/keyboard_map.h"

#include <SDL_scancode.h>

#include <algorithm>

namespace {

constexpr uint8_t kExtendedPrefix = 0xE0;

// A set-1 make code and whether the key is one of the enhanced keyboard's
// additions, which send E0h first.
struct Set1 {
  uint8_t code = 0;
  bool extended = false;
};

struct Entry {
  SDL_Scancode scancode;
  Set1 key;
};

constexpr Entry kEntries[] = {
    {SDL_SCANCODE_ESCAPE, {0x01}},
    {SDL_SCANCODE_1, {0x02}}, {SDL_SCANCODE_2, {0x03}}, {SDL_SCANCODE_3, {0x04}},
    {SDL_SCANCODE_4, {0x05}}, {SDL_SCANCODE_5, {0x06}}, {SDL_SCANCODE_6, {0x07}},
    {SDL_SCANCODE_7, {0x08}}, {SDL_SCANCODE_8, {0x09}}, {SDL_SCANCODE_9, {0x0A}},
    {SDL_SCANCODE_0, {0x0B}}, {SDL_SCANCODE_MINUS, {0x0C}}, {SDL_SCANCODE_EQUALS, {0x0D}},
    {SDL_SCANCODE_BACKSPACE, {0x0E}}, {SDL_SCANCODE_TAB, {0x0F}},
    {SDL_SCANCODE_Q, {0x10}}, {SDL_SCANCODE_W, {0x11}}, {SDL_SCANCODE_E, {0x12}},
    {SDL_SCANCODE_R, {0x13}}, {SDL_SCANCODE_T, {0x14}}, {SDL_SCANCODE_Y, {0x15}},
    {SDL_SCANCODE_U, {0x16}}, {SDL_SCANCODE_I, {0x17}}, {SDL_SCANCODE_O, {0x18}},
    {SDL_SCANCODE_P, {0x19}}, {SDL_SCANCODE_LEFTBRACKET, {0x1A}}, {SDL_SCANCODE_RIGHTBRACKET, {0x1B}},
    {SDL_SCANCODE_RETURN, {0x1C}}, {SDL_SCANCODE_LCTRL, {0x1D}},
    {SDL_SCANCODE_A, {0x1E}}, {SDL_SCANCODE_S, {0x1F}}, {SDL_SCANCODE_D, {0x20}},
    {SDL_SCANCODE_F, {0x21}}, {SDL_SCANCODE_G, {0x22}}, {SDL_SCANCODE_H, {0x23}},
    {SDL_SCANCODE_J, {0x24}}, {SDL_SCANCODE_K, {0x25}}, {SDL_SCANCODE_L, {0x26}},
    {SDL_SCANCODE_SEMICOLON, {0x27}}, {SDL_SCANCODE_APOSTROPHE, {0x28}}, {SDL_SCANCODE_GRAVE, {0x29}},
    {SDL_SCANCODE_LSHIFT, {0x2A}}, {SDL_SCANCODE_BACKSLASH, {0x2B}},
    // The ISO keyboard's key left of Enter sits where the US backslash does.
    {SDL_SCANCODE_NONUSHASH, {0x2B}},
    {SDL_SCANCODE_Z, {0x2C}}, {SDL_SCANCODE_X, {0x2D}}, {SDL_SCANCODE_C, {0x2E}},
    {SDL_SCANCODE_V, {0x2F}}, {SDL_SCANCODE_B, {0x30}}, {SDL_SCANCODE_N, {0x31}},
    {SDL_SCANCODE_M, {0x32}}, {SDL_SCANCODE_COMMA, {0x33}}, {SDL_SCANCODE_PERIOD, {0x34}},
    {SDL_SCANCODE_SLASH, {0x35}}, {SDL_SCANCODE_RSHIFT, {0x36}}, {SDL_SCANCODE_KP_MULTIPLY, {0x37}},
    {SDL_SCANCODE_LALT, {0x38}}, {SDL_SCANCODE_SPACE, {0x39}}, {SDL_SCANCODE_CAPSLOCK, {0x3A}},
    {SDL_SCANCODE_F1, {0x3B}}, {SDL_SCANCODE_F2, {0x3C}}, {SDL_SCANCODE_F3, {0x3D}},
    {SDL_SCANCODE_F4, {0x3E}}, {SDL_SCANCODE_F5, {0x3F}}, {SDL_SCANCODE_F6, {0x40}},
    {SDL_SCANCODE_F7, {0x41}}, {SDL_SCANCODE_F8, {0x42}}, {SDL_SCANCODE_F9, {0x43}},
    {SDL_SCANCODE_F10, {0x44}}, {SDL_SCANCODE_NUMLOCKCLEAR, {0x45}}, {SDL_SCANCODE_SCROLLLOCK, {0x46}},
    {SDL_SCANCODE_KP_7, {0x47}}, {SDL_SCANCODE_KP_8, {0x48}}, {SDL_SCANCODE_KP_9, {0x49}},
    {SDL_SCANCODE_KP_MINUS, {0x4A}}, {SDL_SCANCODE_KP_4, {0x4B}}, {SDL_SCANCODE_KP_5, {0x4C}},
    {SDL_SCANCODE_KP_6, {0x4D}}, {SDL_SCANCODE_KP_PLUS, {0x4E}}, {SDL_SCANCODE_KP_1, {0x4F}},
    {SDL_SCANCODE_KP_2, {0x50}}, {SDL_SCANCODE_KP_3, {0x51}}, {SDL_SCANCODE_KP_0, {0x52}},
    {SDL_SCANCODE_KP_PERIOD, {0x53}}, {SDL_SCANCODE_SYSREQ, {0x54}},
    {SDL_SCANCODE_NONUSBACKSLASH, {0x56}}, {SDL_SCANCODE_F11, {0x57}}, {SDL_SCANCODE_F12, {0x58}},
    {SDL_SCANCODE_INTERNATIONAL2, {0x70}}, {SDL_SCANCODE_INTERNATIONAL1, {0x73}},
    {SDL_SCANCODE_INTERNATIONAL4, {0x79}}, {SDL_SCANCODE_INTERNATIONAL5, {0x7B}},
    {SDL_SCANCODE_INTERNATIONAL3, {0x7D}},
    {SDL_SCANCODE_KP_ENTER, {0x1C, true}}, {SDL_SCANCODE_RCTRL, {0x1D, true}},
    {SDL_SCANCODE_KP_DIVIDE, {0x35, true}}, {SDL_SCANCODE_RALT, {0x38, true}},
    {SDL_SCANCODE_HOME, {0x47, true}}, {SDL_SCANCODE_UP, {0x48, true}}, {SDL_SCANCODE_PAGEUP, {0x49, true}},
    {SDL_SCANCODE_LEFT, {0x4B, true}}, {SDL_SCANCODE_RIGHT, {0x4D, true}}, {SDL_SCANCODE_END, {0x4F, true}},
    {SDL_SCANCODE_DOWN, {0x50, true}}, {SDL_SCANCODE_PAGEDOWN, {0x51, true}},
    {SDL_SCANCODE_INSERT, {0x52, true}}, {SDL_SCANCODE_DELETE, {0x53, true}},
    {SDL_SCANCODE_LGUI, {0x5B, true}}, {SDL_SCANCODE_RGUI, {0x5C, true}},
    {SDL_SCANCODE_APPLICATION, {0x5D, true}},
};

Set1 Lookup(int scancode) {
  for (const Entry& e : kEntries) {
    if (e.scancode == scancode) return e.key;
  }
  return {};
}

ScanBytes Bytes(std::initializer_list<uint8_t> list) {
  ScanBytes out;
  for (uint8_t b : list) out.bytes[out.length++] = b;
  return out;
}

}  // namespace

ScanBytes MakeBytes(int scancode) {
  if (scancode == SDL_SCANCODE_PAUSE) return PauseKeyCodes().make;
  // Print Screen announces itself with a fake left Shift.
  if (scancode == SDL_SCANCODE_PRINTSCREEN) return Bytes({kExtendedPrefix, 0x2A, kExtendedPrefix, 0x37});
  const Set1 key = Lookup(scancode);
  if (key.code == 0) return {};
  return Set1KeyCodes(key.code, key.extended).make;
}

ScanBytes BreakBytes(int scancode) {
  if (scancode == SDL_SCANCODE_PAUSE) return {};
  if (scancode == SDL_SCANCODE_PRINTSCREEN) return Bytes({kExtendedPrefix, 0xB7, kExtendedPrefix, 0xAA});
  const Set1 key = Lookup(scancode);
  if (key.code == 0) return {};
  return Set1KeyCodes(key.code, key.extended).release;
}

bool KeyRepeats(int scancode) { return scancode != SDL_SCANCODE_PAUSE; }

namespace {

void Append(std::vector<uint8_t>& out, const ScanBytes& bytes) {
  out.insert(out.end(), bytes.bytes, bytes.bytes + bytes.length);
}

bool InRange(int scancode) { return scancode >= 0 && scancode < Typematic::kScancodes; }

}  // namespace

void Typematic::Press(int scancode, int64_t now_us, std::vector<uint8_t>& out) {
  if (!InRange(scancode) || held_[scancode]) return;
  const ScanBytes make = MakeBytes(scancode);
  if (make.length == 0) return;
  held_[scancode] = true;
  Append(out, make);
  if (KeyRepeats(scancode)) {
    repeating_ = scancode;
    pressed_at_us_ = now_us;
    repeats_sent_ = 0;
  }
}

void Typematic::Release(int scancode, std::vector<uint8_t>& out) {
  if (!InRange(scancode) || !held_[scancode]) return;
  held_[scancode] = false;
  Append(out, BreakBytes(scancode));
  if (repeating_ == scancode) repeating_ = -1;
}

void Typematic::ReleaseAll(std::vector<uint8_t>& out) {
  for (int scancode = 0; scancode < kScancodes; ++scancode) Release(scancode, out);
}

int64_t Typematic::NextRepeatUs() const {
  if (repeating_ < 0) return kNever;
  return pressed_at_us_ + kTypematicDelayUs + repeats_sent_ * kTypematicIntervalUs;
}

void Typematic::Poll(int64_t now_us, std::vector<uint8_t>& out) {
  // Repeats that fell due while the host was busy are sent once, not as a burst.
  if (repeating_ < 0 || now_us < NextRepeatUs()) return;
  Append(out, MakeBytes(repeating_));
  const int64_t since_first = now_us - pressed_at_us_ - kTypematicDelayUs;
  repeats_sent_ = since_first / kTypematicIntervalUs + 1;
}

bool Typematic::Held(int scancode) const { return InRange(scancode) && held_[scancode]; }
