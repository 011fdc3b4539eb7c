#pragma once
// The keyboard controller: bytes from the keyboard reach port 60h one at a
// time, each raising IRQ 1; port 61h is the system control port, whose bit 7
// pulse acknowledges a byte and whose bits 0-1 gate the speaker.
#include <cstdint>

#include "platform/machine.h"

inline constexpr uint16_t kKeyboardData = 0x60;
inline constexpr uint16_t kSystemControl = 0x61;
inline constexpr uint16_t kKeyboardStatus = 0x64;
inline constexpr uint8_t kKeyboardAcknowledge = 0x80;
inline constexpr uint8_t kSpeakerGate = 0x01;
inline constexpr uint8_t kSpeakerData = 0x02;
// One byte takes about a millisecond on the keyboard's serial line.
inline constexpr MachineTime kKeyboardByteTime = kPicosecondsPerMillisecond;

void KeyboardControllerReset();
uint8_t KeyboardControllerRead(uint16_t port);
// False for a command this model does not carry out.
bool KeyboardControllerWrite(uint16_t port, uint8_t value);
// A byte leaves the keyboard at a time (queued behind those still in flight).
void KeyboardControllerQueue(MachineTime when, uint8_t byte);
// The schedule reached the next byte's arrival.
void KeyboardControllerEvent(MachineTime now);
// Power-on with a key already held: its byte stands in port 60h.
void KeyboardControllerPreset(uint8_t byte);
// The system control port's value (bits 0-1 drive the speaker).
uint8_t SystemControlPort();

// Not modelled: commands to the keyboard on port 60h (LEDs, typematic rate,
// scan code set) and their answers, the controller's commands on port 64h
// (A20 gate, self-test, command byte), parity and time-out errors.
