#pragma once
// Runs paddle13-headless as a child process in a scratch folder and reads
// back what it wrote.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// What a child process left behind.
struct ToolRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// One line of the trace: its fields as raw JSON values.
struct TraceEvent {
  std::map<std::string, std::string> fields;

  bool Has(const std::string& key) const { return fields.count(key) != 0; }
  std::string Ev() const { return Str("ev"); }
  double Num(const std::string& key) const;
  int64_t Int(const std::string& key) const;
  // A string field without its quotes (escapes other than \" and \\ kept).
  std::string Str(const std::string& key) const;
  // An array of integers.
  std::vector<int64_t> Ints(const std::string& key) const;
};

// A fresh, empty folder for one test.
std::string ScratchDir(const std::string& name);
// Writes a file.
void WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);
// Runs the tool with these arguments in the folder, capturing stdout and stderr.
ToolRun RunTool(const std::vector<std::string>& args, const std::string& dir);
// Parses a JSON Lines trace of flat objects.
std::vector<TraceEvent> ReadTrace(const std::string& path);
// The events of one kind, in trace order.
std::vector<TraceEvent> Only(const std::vector<TraceEvent>& events, const std::string& ev);
// A time in the tool's --png/--until syntax.
std::string Ms(double ms);
