/*
 * Maps physical keys to PC keys through one constant table, from which a shared lookup object is
 * built on first use. The event loop asks HostKeys first and looks a scancode up here only if the
 * key is meant for the machine, so the rows for F11 and F12 go unused on that path. Because
 * scancodes name places and not letters, the desktop's keyboard layout does not change which PC
 * key is played. The plain navigation names belong to the numeric keypad and the Grey ones to the
 * separate keys: keypad 4 plays Left, the arrow key GreyLeft.
 */
#include "host/sdl/keyboard_map.h"

#include <SDL_scancode.h>

namespace {

// SDL's scancodes are USB HID usages; each stands for the PC key in the same
// place on the keyboard.
constexpr ButtonKey kScancodeKeys[] = {
    {SDL_SCANCODE_ESCAPE, "Esc"},
    {SDL_SCANCODE_1, "1"}, {SDL_SCANCODE_2, "2"}, {SDL_SCANCODE_3, "3"}, {SDL_SCANCODE_4, "4"},
    {SDL_SCANCODE_5, "5"}, {SDL_SCANCODE_6, "6"}, {SDL_SCANCODE_7, "7"}, {SDL_SCANCODE_8, "8"},
    {SDL_SCANCODE_9, "9"}, {SDL_SCANCODE_0, "0"}, {SDL_SCANCODE_MINUS, "Minus"},
    {SDL_SCANCODE_EQUALS, "Equals"}, {SDL_SCANCODE_BACKSPACE, "Backspace"}, {SDL_SCANCODE_TAB, "Tab"},
    {SDL_SCANCODE_Q, "Q"}, {SDL_SCANCODE_W, "W"}, {SDL_SCANCODE_E, "E"}, {SDL_SCANCODE_R, "R"},
    {SDL_SCANCODE_T, "T"}, {SDL_SCANCODE_Y, "Y"}, {SDL_SCANCODE_U, "U"}, {SDL_SCANCODE_I, "I"},
    {SDL_SCANCODE_O, "O"}, {SDL_SCANCODE_P, "P"}, {SDL_SCANCODE_LEFTBRACKET, "LBracket"},
    {SDL_SCANCODE_RIGHTBRACKET, "RBracket"}, {SDL_SCANCODE_RETURN, "Enter"}, {SDL_SCANCODE_LCTRL, "LCtrl"},
    {SDL_SCANCODE_A, "A"}, {SDL_SCANCODE_S, "S"}, {SDL_SCANCODE_D, "D"}, {SDL_SCANCODE_F, "F"},
    {SDL_SCANCODE_G, "G"}, {SDL_SCANCODE_H, "H"}, {SDL_SCANCODE_J, "J"}, {SDL_SCANCODE_K, "K"},
    {SDL_SCANCODE_L, "L"}, {SDL_SCANCODE_SEMICOLON, "Semicolon"}, {SDL_SCANCODE_APOSTROPHE, "Quote"},
    {SDL_SCANCODE_GRAVE, "Backquote"}, {SDL_SCANCODE_LSHIFT, "LShift"}, {SDL_SCANCODE_BACKSLASH, "Backslash"},
    // The ISO keyboard's key left of Enter sits where the US backslash does.
    {SDL_SCANCODE_NONUSHASH, "Backslash"},
    {SDL_SCANCODE_Z, "Z"}, {SDL_SCANCODE_X, "X"}, {SDL_SCANCODE_C, "C"}, {SDL_SCANCODE_V, "V"},
    {SDL_SCANCODE_B, "B"}, {SDL_SCANCODE_N, "N"}, {SDL_SCANCODE_M, "M"}, {SDL_SCANCODE_COMMA, "Comma"},
    {SDL_SCANCODE_PERIOD, "Period"}, {SDL_SCANCODE_SLASH, "Slash"}, {SDL_SCANCODE_RSHIFT, "RShift"},
    {SDL_SCANCODE_KP_MULTIPLY, "KpStar"}, {SDL_SCANCODE_LALT, "LAlt"}, {SDL_SCANCODE_SPACE, "Space"},
    {SDL_SCANCODE_CAPSLOCK, "CapsLock"},
    {SDL_SCANCODE_F1, "F1"}, {SDL_SCANCODE_F2, "F2"}, {SDL_SCANCODE_F3, "F3"}, {SDL_SCANCODE_F4, "F4"},
    {SDL_SCANCODE_F5, "F5"}, {SDL_SCANCODE_F6, "F6"}, {SDL_SCANCODE_F7, "F7"}, {SDL_SCANCODE_F8, "F8"},
    {SDL_SCANCODE_F9, "F9"}, {SDL_SCANCODE_F10, "F10"}, {SDL_SCANCODE_F11, "F11"}, {SDL_SCANCODE_F12, "F12"},
    {SDL_SCANCODE_NUMLOCKCLEAR, "NumLock"}, {SDL_SCANCODE_SCROLLLOCK, "ScrollLock"},
    {SDL_SCANCODE_KP_7, "Home"}, {SDL_SCANCODE_KP_8, "Up"}, {SDL_SCANCODE_KP_9, "PgUp"},
    {SDL_SCANCODE_KP_MINUS, "KpMinus"}, {SDL_SCANCODE_KP_4, "Left"}, {SDL_SCANCODE_KP_5, "Kp5"},
    {SDL_SCANCODE_KP_6, "Right"}, {SDL_SCANCODE_KP_PLUS, "KpPlus"}, {SDL_SCANCODE_KP_1, "End"},
    {SDL_SCANCODE_KP_2, "Down"}, {SDL_SCANCODE_KP_3, "PgDn"}, {SDL_SCANCODE_KP_0, "Ins"},
    {SDL_SCANCODE_KP_PERIOD, "Del"}, {SDL_SCANCODE_SYSREQ, "SysReq"}, {SDL_SCANCODE_NONUSBACKSLASH, "Key102"},
    {SDL_SCANCODE_INTERNATIONAL2, "Kana"}, {SDL_SCANCODE_INTERNATIONAL1, "Ro"},
    {SDL_SCANCODE_INTERNATIONAL4, "Henkan"}, {SDL_SCANCODE_INTERNATIONAL5, "Muhenkan"},
    {SDL_SCANCODE_INTERNATIONAL3, "Yen"},
    {SDL_SCANCODE_KP_ENTER, "GreyEnter"}, {SDL_SCANCODE_RCTRL, "RCtrl"}, {SDL_SCANCODE_KP_DIVIDE, "GreySlash"},
    {SDL_SCANCODE_RALT, "RAlt"}, {SDL_SCANCODE_HOME, "GreyHome"}, {SDL_SCANCODE_UP, "GreyUp"},
    {SDL_SCANCODE_PAGEUP, "GreyPgUp"}, {SDL_SCANCODE_LEFT, "GreyLeft"}, {SDL_SCANCODE_RIGHT, "GreyRight"},
    {SDL_SCANCODE_END, "GreyEnd"}, {SDL_SCANCODE_DOWN, "GreyDown"}, {SDL_SCANCODE_PAGEDOWN, "GreyPgDn"},
    {SDL_SCANCODE_INSERT, "GreyIns"}, {SDL_SCANCODE_DELETE, "GreyDel"}, {SDL_SCANCODE_LGUI, "LWin"},
    {SDL_SCANCODE_RGUI, "RWin"}, {SDL_SCANCODE_APPLICATION, "Menu"},
    {SDL_SCANCODE_PRINTSCREEN, "PrintScreen"}, {SDL_SCANCODE_PAUSE, "Pause"},
};

}  // namespace

// Two scancodes may share one PC key, as the two Backslash rows do, so a PC key does not lead back
// to a single scancode. A scancode without a row gives an empty result from KeyOf, and the event
// loop then drops the key before it is logged or played. A new key needs just a row in the table
// above, under a name from the common key table.
const ButtonTable& ScancodeKeys() {
  // Built once, at the first call, and kept until the process exits, so callers may hold on to the
  // reference. The language makes this first construction happen once even if several threads
  // arrive together.
  static const ButtonTable table(kScancodeKeys);
  return table;
}
