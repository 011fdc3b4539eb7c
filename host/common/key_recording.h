#pragma once
// The keys of a run written as a key script while it is played. Each line
// reaches the file as its key is played, so a game that is killed leaves what
// was played. A regular file is written under a temporary name beside it
// until the run begins, so a start that fails leaves the old file as it was.
// A write that fails ends the recording at its last whole line, which
// paddle13-headless --keys plays as far as it goes. A file is recorded by
// one run at a time: its name is held from Open to Finish, and another run
// that opens it meanwhile is refused.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/machine.h"

class KeyRecording {
 public:
  KeyRecording() = default;
  ~KeyRecording();  // a recording whose run never began is removed
  KeyRecording(const KeyRecording&) = delete;
  KeyRecording& operator=(const KeyRecording&) = delete;

  // Creates the file with its comment line; false with "PATH: cause" in
  // error, "PATH: another run is recording to it" when one holds the name.
  bool Open(const std::string& path, std::string_view comment, std::string& error);
  // The run begins: the recording takes its name. False with "PATH: cause"
  // in error, and then nothing is recorded.
  bool Begin(std::string& error);
  // Writes the lines of key bytes that left the keyboard at a time. False
  // with "PATH: cause" in error the first time a write fails: the file then
  // ends at its last whole line and takes nothing more.
  bool Add(MachineTime when, std::span<const uint8_t> bytes, std::string& error);
  // Closes the file; false with "PATH: cause" in error when that fails.
  bool Finish(std::string& error);

 private:
  // Writes text whole, or cuts the file back to its last whole line; the
  // cause of a failure as errno.
  bool Write(std::string_view text);
  void Close();
  // Locks the file that path names, made empty when there is none, so that
  // no other recording takes the name; false with "PATH: cause" in error.
  bool HoldName(const std::string& path, std::string& error);
  void ReleaseName();

  int fd_ = -1;
  std::string path_;
  std::string temporary_;   // empty once the file is under its name, or for a device
  std::string target_;      // what the temporary is renamed onto
  bool regular_ = false;    // a file that can be cut back
  uint64_t whole_ = 0;      // the bytes up to the end of the last whole line
  bool stopped_ = false;    // a write failed: nothing more is recorded
  int name_fd_ = -1;        // the locked file under the name until the run begins
  bool made_ = false;       // that file was made empty to be locked, and is removed if the run never begins
};
