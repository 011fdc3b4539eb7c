#include "platform/ports.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/machine.h"
#include "platform/machine_internal.h"
#include "platform/ports_internal.h"

namespace {

// An ISA bus cycle: about a microsecond per IN or OUT on the machines this ran on.
constexpr MachineTime kPortAccessTime = kPicosecondsPerMicrosecond;

// A run of identical reads this long at one place is a program waiting for
// the value to change, not counting reads: a counted loop of a few hundred
// reads still takes its microsecond a read.
constexpr int kPollReads = 256;

// Enough for the PC's devices; the board's table is the list.
constexpr int kMaxRanges = 16;
constexpr int kMaxStatusPorts = 8;

struct PortRange {
  uint16_t first;
  uint16_t last;
  PortRead read;
  PortWrite write;
};

// read_at is null for a status that only device events change.
struct StatusPort {
  uint16_t port;
  StatusReadAt read_at;
  StatusNextEdge next_edge;
};

struct PortTable {
  PortRange ranges[kMaxRanges];
  int range_count = 0;
  StatusPort status[kMaxStatusPorts];
  int status_count = 0;
};

PortTable g_ports;

// The last port read, what the machine had been asked by then, and how many
// reads in a row it repeats.
struct LastRead {
  bool valid = false;
  CodeAddress at{};
  uint16_t port = 0;
  uint8_t value = 0;
  int repeats = 0;
  uint64_t interrupt_points = 0;
};

LastRead g_last_read;

[[noreturn]] void TableFull() {
  std::fputs("paddle13: the board installs more ports than the bus has room for\n", stderr);
  std::abort();
}

const PortRange* RangeOf(uint16_t port) {
  for (int i = 0; i < g_ports.range_count; ++i) {
    const PortRange& r = g_ports.ranges[i];
    if (port >= r.first && port <= r.last) return &r;
  }
  return nullptr;
}

const StatusPort* StatusOf(uint16_t port) {
  for (int i = 0; i < g_ports.status_count; ++i) {
    if (g_ports.status[i].port == port) return &g_ports.status[i];
  }
  return nullptr;
}

void InstallStatus(const StatusPort& status) {
  if (g_ports.status_count == kMaxStatusPorts) TableFull();
  g_ports.status[g_ports.status_count++] = status;
}

uint8_t DeviceRead(uint16_t port) {
  const PortRange* range = RangeOf(port);
  return range ? range->read(port) : 0xFF;
}

bool SameAddress(const CodeAddress& a, const CodeAddress& b) {
  return a.line == b.line && (a.file == b.file || std::strcmp(a.file, b.file) == 0);
}

// A loop: the read at this place gave this value last time, and nothing came
// between, neither another port access nor an interrupt nor any other call
// into the machine (interrupt_points is the count before this read's own).
bool RepeatsLastRead(const CodeAddress& at, uint16_t port, uint8_t value, uint64_t interrupt_points) {
  const LastRead& last = g_last_read;
  return last.valid && last.port == port && last.value == value && last.interrupt_points == interrupt_points &&
         SameAddress(last.at, at);
}

}  // namespace

void PortsClear() {
  g_ports = PortTable{};
  g_last_read.valid = false;
}

void PortsInstall(uint16_t first, uint16_t last, PortRead read, PortWrite write) {
  if (g_ports.range_count == kMaxRanges) TableFull();
  g_ports.ranges[g_ports.range_count++] = {first, last, read, write};
}

void PortsInstallEventStatus(uint16_t port) { InstallStatus({port, nullptr, nullptr}); }

void PortsInstallTimelineStatus(uint16_t port, StatusReadAt read_at, StatusNextEdge next_edge) {
  InstallStatus({port, read_at, next_edge});
}

void PortsForgetLastRead() { g_last_read.valid = false; }

uint8_t inb(uint16_t port, CodeAddress at) {
  const uint64_t points_before = MachineInterruptPoints();
  MachineInterruptPoint(kPortAccessTime);
  const StatusPort* status = StatusOf(port);
  const bool timeline = status && status->read_at;
  MachineTime sampled = MachineNow();
  uint8_t value = timeline ? status->read_at(sampled) : DeviceRead(port);
  // Nothing but a device event (or, for a timeline's status, its edges) can
  // change what a poll reads, so wait for that instead of spinning. A
  // timeline's status changes only at its edges, so the first repeat already
  // waits for the next one: the poll ends at that edge as it would at one
  // read a microsecond. Another status port waits only once its repeats are
  // too many for a counted loop, which would otherwise end at the next event
  // instead of after its own reads. The value is read as of the moment
  // waited for, as a CPU spinning on the port would have seen it even when
  // the host wakes up late.
  int repeats = 0;
  if (status && RepeatsLastRead(at, port, value, points_before) &&
      (repeats = g_last_read.repeats + 1) >= (timeline ? 1 : kPollReads)) {
    for (;;) {
      sampled = MachineWaitForNextEvent(timeline ? status->next_edge(sampled) : kNoDeadline);
      const uint8_t again = timeline ? status->read_at(sampled) : DeviceRead(port);
      // An interrupt that ran meanwhile may have changed what the loop tests.
      if (again != value || !g_last_read.valid) {
        value = again;
        repeats = 0;
        break;
      }
    }
  }
  g_last_read = {true, at, port, value, repeats, MachineInterruptPoints()};
  return value;
}

void outb(uint16_t port, uint8_t value) {
  MachineInterruptPoint(kPortAccessTime);
  const PortRange* range = RangeOf(port);
  if (!range || !range->write(port, value)) {
    if (MachineObserver* o = MachineObserverOrNull()) o->OnUnmodelledPortWrite(MachineNow(), port, value);
  }
  // The CPU takes an interrupt that the write let through before the next instruction.
  MachineInterruptPoint();
}
