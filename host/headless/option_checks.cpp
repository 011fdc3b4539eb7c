/*
 * Refuses options that the run could not honour, stopping at the first problem with one message in
 * error. CheckHeadlessOptions looks at the paths and, when --until is given, at the run's length.
 * CheckHeadlessRunLength stands alone so that HeadlessMain can call it once the key script has
 * supplied the end.
 */
#include "host/headless/option_checks.h"

#include <vector>

#include "host/common/option_files.h"
#include "host/common/own_executable.h"
#include "host/common/trace.h"
#include "host/headless/wav_recorder.h"

bool CheckHeadlessRunLength(const HeadlessOptions& options, MachineTime until, std::string& error) {
  if (!options.wav_path.empty() && !WavRecorder::Fits(until)) {
    error = "--wav: a run of " + FormatMilliseconds(until) +
            " ms holds more sound than a WAV file's 4 GiB (about 12.4 hours at 48 kHz); give a shorter --until";
    return false;
  }
  for (const PngRequest& png : options.pngs) {
    // A picture at exactly the end passes.
    if (png.when > until) {
      error = "--png: " + FormatMilliseconds(png.when) + " ms is after the run's end at " +
              FormatMilliseconds(until) + " ms";
      return false;
    }
  }
  return true;
}

bool CheckHeadlessOptions(const HeadlessOptions& options, std::string& error) {
  if (!options.self_path.empty() && !CheckRegularFile("--self", options.self_path, error)) return false;
  if (!options.cwd.empty() && !CheckDirectory("--cwd", options.cwd, error)) return false;
  // An end given is checked at once; the script's own, once it is read.
  if (options.until && !CheckHeadlessRunLength(options, *options.until, error)) return false;

  // The last field of each entry is true for a file the run writes.
  std::vector<OptionFile> files;
  if (!options.keys_path.empty()) files.push_back({"--keys", options.keys_path, false});
  // The executable is listed even without --self, so that an output naming it is caught as a clash
  // too.
  if (options.self_path.empty()) files.push_back({"the program's own executable", OwnExecutablePath(), false});
  else files.push_back({"--self", options.self_path, false});
  if (!options.trace_path.empty()) files.push_back({"--trace", options.trace_path, true});
  if (!options.gif_path.empty()) files.push_back({"--gif", options.gif_path, true});
  if (!options.wav_path.empty()) files.push_back({"--wav", options.wav_path, true});
  for (const PngRequest& png : options.pngs) files.push_back({"--png", png.path, true});
  return CheckOptionFiles(files, error);
}
