/*
 * Starts the headless tool, waits for it to end and turns the files it wrote into values that
 * tests can compare. RunTool redirects the child's output into the scratch folder, which therefore
 * has to exist first. ReadTrace cuts each line into raw field texts, and the TraceEvent getters
 * convert a field when a test asks for it, throwing if the key is absent.
 */
#include "tests/e2e/tool.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace {

// Returns the index just past the value that starts at i. An array ends at its first closing
// bracket, so arrays must be flat and hold no string with that bracket.
size_t SkipValue(const std::string& line, size_t i) {
  if (line[i] == '"') {
    for (++i; line[i] != '"'; ++i) {
      // A backslash takes the next character with it, so an escaped quote does not end the string.
      if (line[i] == '\\') ++i;
    }
    return i + 1;
  }
  if (line[i] == '[') return line.find(']', i) + 1;
  while (i < line.size() && line[i] != ',' && line[i] != '}') ++i;
  return i;
}

}  // namespace

double TraceEvent::Num(const std::string& key) const { return std::stod(fields.at(key)); }

int64_t TraceEvent::Int(const std::string& key) const { return std::stoll(fields.at(key)); }

std::string TraceEvent::Str(const std::string& key) const {
  const std::string& raw = fields.at(key);
  std::string out;
  for (size_t i = 1; i + 1 < raw.size(); ++i) {
    if (raw[i] == '\\' && (raw[i + 1] == '"' || raw[i + 1] == '\\')) ++i;
    out += raw[i];
  }
  return out;
}

std::vector<int64_t> TraceEvent::Ints(const std::string& key) const {
  std::vector<int64_t> out;
  std::istringstream in(fields.at(key).substr(1));
  int64_t v;
  char sep;
  // For [3,7] the loop reads 3, the comma, 7 and the bracket, then fails at the end. An empty
  // array fails on its bracket at once.
  while (in >> v) {
    out.push_back(v);
    in >> sep;
  }
  return out;
}

std::string ScratchDir(const std::string& name) {
  const std::string dir = testing::TempDir() + "paddle13_e2e_" + std::to_string(::getpid()) + "_" + name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

ToolRun RunTool(const std::vector<std::string>& args, const std::string& dir) {
  const std::string out_path = dir + "/stdout.txt";
  const std::string err_path = dir + "/stderr.txt";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> argv;
  std::string tool = PADDLE13_HEADLESS;
  argv.push_back(tool.data());
  // argv needs writable pointers, so they point into copies. The vector must not change while the
  // child is being started.
  std::vector<std::string> copies(args);
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ToolRun run;
  if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    // The exit code is still -1 here, which marks a tool that could not be started.
    return run;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal reports 128 plus its number, as shells do: signal 11 gives 139.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadText(out_path);
  run.err = ReadText(err_path);
  return run;
}

std::vector<TraceEvent> ReadTrace(const std::string& path) {
  std::vector<TraceEvent> events;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    TraceEvent e;
    // Index 1 skips the opening brace. In {"t":5} the key ends at 3, its value spans 5 to 6, and i
    // becomes 7, which ends the line. The offsets allow no spaces between tokens.
    size_t i = 1;
    while (i < line.size() && line[i] == '"') {
      const size_t key_end = line.find('"', i + 1);
      const std::string key = line.substr(i + 1, key_end - i - 1);
      const size_t value = key_end + 2;
      const size_t value_end = SkipValue(line, value);
      e.fields[key] = line.substr(value, value_end - value);
      i = value_end + 1;
    }
    events.push_back(std::move(e));
  }
  return events;
}

std::vector<TraceEvent> Only(const std::vector<TraceEvent>& events, const std::string& ev) {
  std::vector<TraceEvent> out;
  for (const TraceEvent& e : events) {
    if (e.Ev() == ev) out.push_back(e);
  }
  return out;
}

std::string Ms(double ms) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", ms);
  return text;
}
