/*
 * Carries out the program's run-time calls: console lines, speaker, delays, random numbers, file
 * reading, heap and the program's end. The file operations share one I/O result: a failure sets
 * it, and IOResult hands it over and clears it. Heap blocks and open handles are recorded as they
 * are taken, because an ending leaves through LeaveRun without releasing them. RuntimeReset then
 * gives back what is left and clears the shared state.
 */
#include "platform/runtime/runtime.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/chips/keyboard_controller.h"
#include "platform/machine_internal.h"
#include "platform/memory.h"
#include "platform/os/files.h"
#include "platform/chips/pit.h"
#include "platform/ports.h"
#include "platform/run_exit.h"
#include "platform/runtime/runtime_internal.h"

ExitProcedure ExitChain = nullptr;

namespace {

// DOS and run-time error codes the I/O result reports.
constexpr uint16_t kFileNotFound = 2;
constexpr uint16_t kPathNotFound = 3;
constexpr uint16_t kAccessDenied = 5;
constexpr uint16_t kDiskReadError = 100;
constexpr uint16_t kFileNotOpen = 103;
constexpr uint16_t kInvalidSeek = 131;

constexpr uint16_t kOutOfMemory = 203;
constexpr uint8_t kSpeakerChannel2Mode3 = 0xB6;

uint16_t g_io_result = 0;
uint32_t g_random_state = 0;

struct Block {
  void* address;
  uint32_t size;
};
// The program's heap blocks, given back when the process ends at the latest.
struct Heap {
  std::vector<Block> blocks;
  ~Heap() {
    for (const Block& b : blocks) std::free(b.address);
  }
};
Heap g_heap;
// RuntimeReset frees and clears the list through this name, so the destructor of g_heap finds only
// blocks still held.
std::vector<Block>& g_blocks = g_heap.blocks;
// The sum of the sizes asked for, which GetMem holds against the configured heap_bytes.
uint32_t g_heap_used = 0;
std::vector<int> g_open_handles;

bool g_report_error = false;
uint16_t g_error_code = 0;
std::string g_error_where;

// Any errno not listed, such as EMFILE, reports as access denied.
uint16_t FromErrno(int error) {
  switch (error) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    default: return kAccessDenied;
  }
}

// The arithmetic wraps modulo 2^32. From state 0 the first two values are 1 and 134775814, so a
// reset state repeats the same sequence.
uint32_t NextRandom() {
  g_random_state = g_random_state * 134775813u + 1u;
  return g_random_state;
}

// Puts a relative name under the configured directory: "/games" and "A.DAT" give "/games/A.DAT".
// Absolute and empty names stay as they are.
std::string Resolve(std::string_view name) {
  const std::string& base = MachineConfiguration().current_directory;
  if (name.empty() || name.front() == '/' || base.empty()) return std::string(name);
  return base + "/" + std::string(name);
}

// Leaves the File's own handle field alone: the caller must overwrite it, or it would name a
// closed handle.
void CloseHandle(int handle) {
  ::close(handle);
  std::erase(g_open_handles, handle);
}

}  // namespace

void WriteLine(std::string_view text) {
  MachineInterruptPoint();
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  if (MachineObserver* o = MachineObserverOrNull()) o->OnConsoleLine(MachineNow(), text);
}

// A frequency of 0 also takes the longest period, so nothing divides by zero.
void Sound(uint16_t hz) {
  // Below 19 Hz the divisor no longer fits 16 bits: the longest period instead.
  uint32_t divisor = hz > 18 ? static_cast<uint32_t>(kPitInputHz / hz) : kPitLongestDivisor;
  outb(kPitControl, kSpeakerChannel2Mode3);
  // The timer takes the low byte first: a divisor of 2711 (0A97h) goes out as 97h, then 0Ah.
  outb(kPitChannel2, static_cast<uint8_t>(divisor));
  outb(kPitChannel2, static_cast<uint8_t>(divisor >> 8));
  uint8_t control = inb(kSystemControl);
  // Writes only if the gate or the data bit is off, and keeps the port's other bits.
  if ((control & (kSpeakerGate | kSpeakerData)) != (kSpeakerGate | kSpeakerData)) {
    outb(kSystemControl, control | kSpeakerGate | kSpeakerData);
  }
}

void NoSound() {
  uint8_t control = inb(kSystemControl);
  outb(kSystemControl, static_cast<uint8_t>(control & ~(kSpeakerGate | kSpeakerData)));
}

void Delay(uint16_t ms) {
  MachineInterruptPoint();
  // The deadline counts from after the interrupt point, so time spent there does not shorten the
  // delay.
  MachineWaitUntil(MachineNow() + MachineTime{ms} * kPicosecondsPerMillisecond);
}

uint16_t Random(uint16_t n) {
  if (n == 0) return 0;
  // Multiply-shift with rejection: exactly uniform over 0 .. n - 1.
  uint64_t product = uint64_t{NextRandom()} * n;
  uint32_t low = static_cast<uint32_t>(product);
  // Only a low half below n can lie under the threshold, so the division is mostly avoided. For n
  // = 10 the threshold is 2^32 mod 10 = 6, and low halves of 0 to 5 are drawn again.
  if (low < n) {
    uint32_t threshold = static_cast<uint32_t>(-static_cast<uint32_t>(n) % n);
    while (low < threshold) {
      product = uint64_t{NextRandom()} * n;
      low = static_cast<uint32_t>(product);
    }
  }
  return static_cast<uint16_t>(product >> 32);
}

void RandomReset() { g_random_state = 0; }

void Assign(File& file, const TextString& name) {
  file.handle = -1;
  file.name = name;
  file.own_executable = false;
}

void AssignOwnExecutable(File& file) {
  Assign(file, ParamStr0());
  // Must follow Assign, which clears the flag.
  file.own_executable = true;
}

// Like the language's {$I-} mode: after a failure every file operation does
// nothing until the program has asked for the I/O result.
void Reset(File& file) {
  MachineInterruptPoint();
  if (g_io_result != 0) return;
  if (file.handle >= 0) CloseHandle(file.handle);
  const std::string path =
      file.own_executable ? MachineConfiguration().self_path : Resolve(file.name.View());
  // Without O_NONBLOCK a FIFO with no writer would hold the open forever, out
  // of reach of the host's ending; the kind of file is judged once it is open.
  int handle = os::OpenForReading(path);
  if (handle < 0) {
    file.handle = -1;
    g_io_result = FromErrno(errno);
    return;
  }
  struct stat info;
  // Directories, pipes and devices are refused here. The handle is not yet in g_open_handles, so
  // it is closed directly rather than through CloseHandle.
  if (::fstat(handle, &info) != 0 || !S_ISREG(info.st_mode) || !os::WaitOnReads(handle)) {
    ::close(handle);
    file.handle = -1;
    g_io_result = kAccessDenied;
    return;
  }
  file.handle = handle;
  g_open_handles.push_back(handle);
}

void BlockRead(File& file, void* buffer, uint16_t count, uint16_t* result) {
  MachineInterruptPoint();
  // Cleared before the checks, so a caller that passes result sees 0 after any failure, even one
  // partway through the read.
  if (result) *result = 0;
  if (g_io_result != 0) return;
  if (file.handle < 0) {
    g_io_result = kFileNotOpen;
    return;
  }
  size_t done = 0;
  auto* bytes = static_cast<uint8_t*>(buffer);
  // One read may give less than asked, so it goes on until count is reached or a read of 0 bytes
  // marks the end of the file.
  while (done < count) {
    const std::ptrdiff_t n = os::ReadSome(file.handle, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      g_io_result = kDiskReadError;
      return;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  // With 300 bytes left and 512 asked for, a caller that passes result gets 300 and no error; one
  // that passes null gets error 100.
  if (result) *result = static_cast<uint16_t>(done);
  else if (done < count) g_io_result = kDiskReadError;
}

void Seek(File& file, int32_t position) {
  MachineInterruptPoint();
  if (g_io_result != 0) return;
  if (file.handle < 0) {
    g_io_result = kFileNotOpen;
    return;
  }
  // Seeking past the end is no error here; a later read there finds no bytes.
  if (position < 0 || ::lseek(file.handle, position, SEEK_SET) < 0) g_io_result = kInvalidSeek;
}

int32_t FileSize(File& file) {
  MachineInterruptPoint();
  if (g_io_result != 0) return 0;
  struct stat info;
  if (file.handle < 0 || ::fstat(file.handle, &info) != 0) {
    g_io_result = kFileNotOpen;
    return 0;
  }
  return info.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(info.st_size);
}

void Close(File& file) {
  MachineInterruptPoint();
  // A pending error leaves the file open, so the program must call IOResult before Close can take
  // effect.
  if (g_io_result != 0) return;
  if (file.handle < 0) {
    g_io_result = kFileNotOpen;
    return;
  }
  CloseHandle(file.handle);
  file.handle = -1;
}

uint16_t IOResult() {
  uint16_t result = g_io_result;
  g_io_result = 0;
  return result;
}

TextString ParamStr0() { return TextString::From(MachineConfiguration().self_path); }

void* GetMem(uint32_t size, CallSite where) {
  MachineInterruptPoint();
  uint32_t limit = MachineConfiguration().heap_bytes;
  // Subtracting avoids a sum that could wrap, and the first test keeps limit - size from going
  // below zero. With a limit of 1000 and 900 used, asking for 200 fails, as 900 > 800.
  if (size > limit || g_heap_used > limit - size) RunError(kOutOfMemory, where);
  // Cleared, so that what a run shows never depends on the host's allocator.
  void* block = std::calloc(size == 0 ? 1 : size, 1);
  if (!block) RunError(kOutOfMemory, where);
  g_blocks.push_back({block, size});
  g_heap_used += size;
  return block;
}

// The size recorded by GetMem is what counts, not the argument. An address not in the list, null
// included, changes nothing.
void FreeMem(void* block, uint32_t size) {
  for (auto it = g_blocks.begin(); it != g_blocks.end(); ++it) {
    if (it->address == block) {
      g_heap_used -= it->size;
      std::free(block);
      g_blocks.erase(it);
      return;
    }
  }
  (void)size;
}

[[noreturn]] void RuntimeEnd(uint16_t code, EndedBy ended_by) {
  MachineNoteEnding();
  // Each procedure puts back the head it found, so the loop walks the chain.
  while (ExitChain) {
    ExitProcedure procedure = ExitChain;
    // Emptied before the call, so a procedure that itself calls Halt is not run again by the
    // nested ending.
    ExitChain = nullptr;
    procedure();
  }
  // Printed after the exit procedures, so the message follows whatever they write.
  if (g_report_error) {
    g_report_error = false;
    std::string line = "Runtime error " + std::to_string(g_error_code) + " at " + g_error_where + ".";
    WriteLine(line);
  }
  LeaveRun({code, ended_by});
}

void Halt(uint16_t code) { RuntimeEnd(code, EndedBy::Program); }

void RunError(uint16_t code, CallSite where) {
  std::string file = where.file ? where.file : "?";
  size_t slash = file.find_last_of('/');
  if (slash != std::string::npos) file.erase(0, slash + 1);
  g_report_error = true;
  g_error_code = code;
  g_error_where = file + ":" + std::to_string(where.line);
  RuntimeEnd(code, EndedBy::Program);
}

// Unlike RuntimeReset, it leaves heap blocks and open handles alone.
void RuntimeStartUp() {
  ExitChain = nullptr;
  g_io_result = 0;
  RandomReset();
}

// Block pointers and File handles that the program kept are dead after this.
void RuntimeReset() {
  for (const Block& b : g_blocks) std::free(b.address);
  g_blocks.clear();
  g_heap_used = 0;
  for (int handle : g_open_handles) ::close(handle);
  g_open_handles.clear();
  g_report_error = false;
  ExitChain = nullptr;
  g_io_result = 0;
  RandomReset();
}
