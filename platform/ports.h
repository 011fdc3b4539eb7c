#pragma once
// The CPU's IN and OUT instructions on byte ports, routed to the device models.
#include <cstdint>

// IN AL, DX: reads a byte from an I/O port.
uint8_t inb(uint16_t port);
// OUT DX, AL: writes a byte to an I/O port.
void outb(uint16_t port, uint8_t value);
