#pragma once
// The bus's port table as the board fills it at power-on, and the poll
// detector as the machine tells it what happened between reads.
#include <cstdint>

#include "platform/machine.h"

// A device's side of a port: what a read gives, and whether a write was
// carried out (false: the model does not do what it asks).
using PortRead = uint8_t (*)(uint16_t port);
using PortWrite = bool (*)(uint16_t port, uint8_t value);
// A status whose value follows a timeline: read as of a time, and the next
// time after one at which a poll can see it change.
using StatusReadAt = uint8_t (*)(MachineTime t);
using StatusNextEdge = MachineTime (*)(MachineTime t);

// Empties the table: every port reads FFh and no write is carried out.
void PortsClear();
// Ports first to last belong to one device.
void PortsInstall(uint16_t first, uint16_t last, PortRead read, PortWrite write);
// A status port that only device events change: a long run of identical
// reads of it at one place is a program waiting for the next event.
void PortsInstallEventStatus(uint16_t port);
// A status port that follows a timeline: a program that reads it again with
// nothing changed waits for its next edge.
void PortsInstallTimelineStatus(uint16_t port, StatusReadAt read_at, StatusNextEdge next_edge);
// The next port read repeats nothing: an interrupt ran.
void PortsForgetLastRead();
