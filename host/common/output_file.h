#pragma once
// One output of a run. A regular file is written under a temporary name
// beside it (NAME.paddle13-headless.XXXXXX) and renamed into place only once
// complete, so a failed run never leaves a half file under the asked name; a
// symbolic link is followed and kept. A device, FIFO or other non-regular file
// that exists already (/dev/null, a pipe) is written in place.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // an output not committed is removed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the file; false with "PATH: cause" in error.
  bool Open(const std::string& path, std::string& error);
  bool IsOpen() const { return file_ != nullptr; }
  // Appends bytes; a failure is kept, with its cause, for Commit.
  void Write(const void* data, size_t size);
  // Overwrites bytes written earlier (a header completed at the end).
  void WriteAt(uint64_t offset, const void* data, size_t size);
  // Flushes and closes the file and puts it under its name; false with
  // "PATH: cause" when any write failed, and then no file is left.
  bool Commit(std::string& error);
  // Removes what was written.
  void Abandon();
  const std::string& path() const { return path_; }

 private:
  void Fail(const std::string& what, int error);
  void Buffer();

  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;  // stdio's own would be a page: a write call every 4 KB
  std::string path_;       // as asked
  std::string target_;     // the file renamed over: path_ with its links followed
  std::string temporary_;  // empty when written in place
  std::string failure_;    // the first failure's cause
};

// The name of a temporary file beside path, before mkstemp fills in the X's.
std::string TemporaryNameBeside(const std::string& path, const char* tool);

// A file that will replace a regular one, or take a name still free: made
// under a temporary name beside the file that the name points to, with the
// mode of the file it replaces (fopen's for a new one).
struct Replacement {
  int fd = -1;            // -1: it could not be made
  std::string temporary;  // where it is written
  std::string target;     // what it is renamed onto: the name with its links followed
};
// Makes it for path, which is no directory or device; fd -1 with
// "PATH: cannot create it: cause" in error.
Replacement CreateReplacement(const std::string& path, std::string& error);
