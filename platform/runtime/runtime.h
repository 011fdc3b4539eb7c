#pragma once
// The run-time library the program is linked with: console lines, speaker and
// delay, the random generator, files with an I/O result, the program's own
// path, the heap, and the program's end with its exit chain.
#include <cstdint>
#include <string_view>

#include "platform/runtime/text_string.h"

// Console: writes a line of text (code page 437) to standard output.
void WriteLine(std::string_view text);

// Starts the speaker at a frequency in Hz through PIT channel 2.
void Sound(uint16_t hz);
// Silences the speaker.
void NoSound();
// Waits ms milliseconds of machine time whatever the PIT runs at; interrupts
// keep being served while it waits.
void Delay(uint16_t ms);

// A pseudo-random integer from 0 to n - 1 (0 when n is 0), uniformly
// distributed, from a fixed start state: every run draws the same sequence.
uint16_t Random(uint16_t n);
// Puts the generator back to its start state (the run-time library's start-up).
void RandomReset();

// An untyped file of one-byte records, opened read-only.
struct File {
  int handle = -1;
  TextString name;
  bool own_executable = false;  // bound by AssignOwnExecutable rather than by name
};
// Binds a file variable to a name (relative names from the current directory).
void Assign(File& file, const TextString& name);
// Binds a file variable to the running program's own executable, however long
// its path: ParamStr0 gives at most 255 characters of it.
void AssignOwnExecutable(File& file);
// Opens an existing file read-only; a failure sets the I/O result. Only a
// regular file opens: a directory, device, FIFO or socket is refused at once,
// never waited on.
void Reset(File& file);
// Reads up to count bytes. With result, *result says how many came; without
// it, fewer than count bytes is a failure of the I/O result.
void BlockRead(File& file, void* buffer, uint16_t count, uint16_t* result = nullptr);
// Moves to an absolute byte offset; past the end is not an error until a read.
void Seek(File& file, int32_t position);
// The file's size in bytes.
int32_t FileSize(File& file);
// Closes the file.
void Close(File& file);
// The error code of the last failed file operation, or 0; asking clears it.
uint16_t IOResult();

// The path under which the running program's executable was started.
TextString ParamStr0();

// Where in the program a run-time call was made, for the error report.
// (Built from the compiler's builtins: clang 14 has no std::source_location.)
struct CallSite {
  const char* file;
  int line;
  static constexpr CallSite Current(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    return {file, line};
  }
};

// Allocates a block from the heap; when the heap cannot hold it the program
// ends with run-time error 203.
void* GetMem(uint32_t size, CallSite where = CallSite::Current());
// Gives a block back to the heap.
void FreeMem(void* block, uint32_t size);

// Copies count bytes; the run-time library's block move.
void Move(const void* source, void* destination, uint32_t count);

// A procedure run at the program's end; each one puts back the head it found.
using ExitProcedure = void (*)();
// The head of the exit chain: run newest first by Halt.
extern ExitProcedure ExitChain;

// Ends the program with an exit code after running the exit chain.
[[noreturn]] void Halt(uint16_t code);
// Ends the program with a run-time error: the exit chain, then the report
// "Runtime error <code> at <where>." on the console; the exit code is the error.
[[noreturn]] void RunError(uint16_t code, CallSite where = CallSite::Current());

// The run-time library's start-up: exit chain empty, I/O result clear,
// generator at its start state. MachineRun calls it before the entry.
void RuntimeStartUp();
