/*
 * Turns a command line into one run of the program and an exit code. HeadlessMain parses and
 * checks the options and reads the key script; RunHeadless then builds a Session, attaches the
 * picture, sound and invariant watchers to it, boots it and runs entry. Failures gather as lines
 * in HeadlessOutcome, which HeadlessMain prints to stderr and maps to an exit code.
 */
#include "host/headless/headless.h"

#include <cstdio>
#include <utility>

#include "host/common/own_executable.h"
#include "host/common/session.h"
#include "host/common/trace.h"
#include "host/headless/invariants.h"
#include "host/headless/option_checks.h"
#include "host/headless/screen_recorder.h"
#include "host/headless/wav_recorder.h"
#include "platform/os/process.h"

// An early return leaves started false, which HeadlessMain turns into exit code 2.
HeadlessOutcome RunHeadless(const HeadlessOptions& options, KeyScript key_bytes, void (*entry)()) {
  HeadlessOutcome outcome;
  SessionConfig config;
  config.self_path = options.self_path.empty() ? OwnExecutablePath() : options.self_path;
  config.current_directory = options.cwd;
  config.heap_bytes = options.heap_bytes;
  config.holds = options.holds;
  config.trace_path = options.trace_path;
  // The deadline is read from key_bytes here because the next statement moves the script away.
  config.until = options.until.value_or(ReplayDeadline(key_bytes));
  config.replay = std::move(key_bytes);
  Session session(std::move(config));
  ScreenRecorder screen;
  WavRecorder wav;
  InvariantChecker checker;
  std::string error;
  if (!session.Open(error)) {
    outcome.errors.push_back(error);
    return outcome;
  }
  if (options.window_shape) screen.UseWindowShape();
  if (!options.gif_path.empty() && !screen.RecordGif(options.gif_path, error)) {
    outcome.errors.push_back(error);
    return outcome;
  }
  screen.RequestPngs(options.pngs);
  session.AddOutput(&screen);
  if (!options.wav_path.empty()) {
    if (!wav.Open(options.wav_path, error)) {
      outcome.errors.push_back(error);
      return outcome;
    }
    session.AddOutput(&wav);
  }
  if (options.check_invariants) session.Listen(&checker);

  // Outputs and the checker are attached before Boot; the memory reports need a booted machine, so
  // they are scheduled after it.
  session.Boot();
  if (options.memory_report > 0) ScheduleMemoryReports(options.memory_report);
  outcome.started = true;
  outcome.result = session.Run(entry).result;
  // Finish makes the last checks and can itself find a fault, so Broken is read after it.
  if (options.check_invariants) {
    checker.Finish(outcome.result);
    outcome.invariant_broken = checker.Broken();
  }
  if (options.memory_report > 0) ReportMemory(outcome.result.end_time);
  outcome.errors.insert(outcome.errors.end(), session.Errors().begin(), session.Errors().end());
  return outcome;
}

int HeadlessMain(int argc, const char* const* argv, void (*entry)()) {
  // A reader of standard output or error that went away, or a file size
  // limit, makes a write fail, which is reported, instead of ending the run
  // without a word.
  os::LetFailedWritesReturn();
  HeadlessOptions options;
  std::string error;
  if (!ParseHeadlessOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "paddle13-headless: %s\n%s", error.c_str(), HeadlessUsage());
    return kHeadlessUsageError;
  }
  if (options.help) {
    std::fputs(HeadlessUsage(), stdout);
    return std::fflush(stdout) == 0 ? 0 : kHeadlessOutputFailed;
  }
  if (!CheckHeadlessOptions(options, error)) {
    std::fprintf(stderr, "paddle13-headless: %s\n", error.c_str());
    return kHeadlessUsageError;
  }
  KeyScript key_bytes;
  if (!options.keys_path.empty() && !LoadKeyScript(options.keys_path, key_bytes, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return kHeadlessUsageError;
  }
  // RunHeadless works out the same end from the same script, so the length checked here is the
  // length that runs. A given --until was already checked by CheckHeadlessOptions.
  const MachineTime until = options.until.value_or(ReplayDeadline(key_bytes));
  if (!options.until && !CheckHeadlessRunLength(options, until, error)) {
    std::fprintf(stderr, "paddle13-headless: %s\n", error.c_str());
    return kHeadlessUsageError;
  }
  HeadlessOutcome outcome = RunHeadless(options, std::move(key_bytes), entry);
  // An end that nobody asked for is said, so that a run cut short is not
  // taken for the game's own end.
  if (outcome.started && !options.until && outcome.result.ended_by == EndedBy::Host) {
    std::fprintf(stderr,
                 "paddle13-headless: stopped at %s ms of machine time, where the program had not ended; "
                 "--until gives another end\n",
                 FormatMilliseconds(until).c_str());
  }
  // Buffered lines may fail only when they are flushed; ferror catches a write that failed earlier
  // in the run.
  if (outcome.started && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
    outcome.errors.push_back("standard output: the program's lines could not all be written");
  }
  for (const std::string& e : outcome.errors) std::fprintf(stderr, "paddle13-headless: %s\n", e.c_str());
  // The order decides which code wins: a run with both a broken invariant and an unwritten output
  // returns 3, not 4. The program's own code comes through when neither happened.
  if (!outcome.started) return kHeadlessUsageError;
  if (outcome.invariant_broken) return kInvariantBroken;
  if (!outcome.errors.empty()) return kHeadlessOutputFailed;
  return outcome.result.exit_code;
}
