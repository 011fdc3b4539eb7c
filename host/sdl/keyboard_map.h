#pragma once
// The PC keyboard as the SDL host plays it: physical keys (SDL scancodes,
// which are USB HID usages of the keyboard page) onto the keys of the common
// key table. A gamepad is one more such table.
#include "host/common/input.h"

// Every scancode that has a PC key.
const ButtonTable& ScancodeKeys();
