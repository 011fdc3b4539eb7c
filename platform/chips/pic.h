#pragma once
// The 8259 interrupt controller: IRQ 0-7 on vectors 08h-0Fh, edge triggered,
// fixed priority (IRQ 0 highest); an interrupt in service blocks its own line
// and every lower one until the end-of-interrupt command.
#include <cstdint>

inline constexpr uint16_t kPicCommand = 0x20;
inline constexpr uint16_t kPicData = 0x21;
inline constexpr uint8_t kEndOfInterrupt = 0x20;
inline constexpr uint8_t kPicVectorBase = 0x08;

void PicReset();
uint8_t PicRead(uint16_t port);
// False for a command this model does not carry out.
bool PicWrite(uint16_t port, uint8_t value);
// A device's rising edge on a line; a request already pending is not counted twice.
void PicRaise(int irq);
// The line the CPU should take now, or -1.
int PicPendingIrq();
// The CPU acknowledges: the line moves from requested to in service.
void PicAcknowledge(int irq);
// Lines in service (bit n for IRQ n).
uint8_t PicInService();

// Not modelled: ICW2-ICW4 (the vector base stays 08h, no cascade), OCW3 (port
// 20h always reads the request register), the rotating and special-mask
// modes, automatic EOI, level triggering, the second controller of IRQ 8-15.
