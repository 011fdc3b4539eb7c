#pragma once
// The CPU's IN and OUT instructions on byte ports, routed to the device models.
#include <cstdint>

// Where in the program an instruction stands, as a CPU knows it by its
// address: the same read repeating at one place is a loop. (The line stands
// for the address, so a line holds at most one read of a port that is polled.)
struct CodeAddress {
  const char* file;
  int line;
  static constexpr CodeAddress Here(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return {file, line};
  }
};

// IN AL, DX: reads a byte from an I/O port.
uint8_t inb(uint16_t port, CodeAddress at = CodeAddress::Here());
// OUT DX, AL: writes a byte to an I/O port.
void outb(uint16_t port, uint8_t value);
