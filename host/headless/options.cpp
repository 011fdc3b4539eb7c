#include "host/headless/options.h"

#include <charconv>
#include <string_view>

#include "host/common/keys.h"
#include "host/headless/key_script.h"

namespace {

bool ParseBytes(std::string_view text, uint32_t& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc{} && end == text.data() + text.size();
}

}  // namespace

const char* HeadlessUsage() {
  return "usage: paddle13-headless [--keys FILE] [--hold KEY]... [--until MS] [--trace FILE]\n"
         "                         [--png MS:FILE]... [--gif FILE] [--aspect 4:3] [--wav FILE]\n"
         "                         [--self FILE] [--cwd DIR] [--heap BYTES]\n"
         "                         [--check-invariants] [--memory-report MS]\n"
         "--aspect 4:3: PNGs and the GIF at the window's shape, 656 x 492: every\n"
         "  column twice, every row two or three times, as a VGA monitor shows them.\n"
         "--check-invariants: after every tick BallX 0-312, BallY 0-192, PaddleX even\n"
         "  and 0-260, BallDX and BallDY +1 or -1, BestScore not below Score in play,\n"
         "  and the time of day at 0040:006C as the chained calls give it; the first\n"
         "  failure is one line on stderr and ends the run with exit code 3.\n"
         "--memory-report MS: a line on stderr with VmRSS and VmHWM every MS of\n"
         "  machine time and at the end.\n"
         "Outputs (--trace, --png, --gif, --wav) are written under a temporary name\n"
         "  beside the file, FILE.paddle13-headless.XXXXXX, and renamed onto FILE\n"
         "  once complete: a run that fails leaves no half file, only a run killed\n"
         "  outright leaves such a temporary one. An existing FILE is replaced with\n"
         "  its mode kept: a symbolic link keeps pointing at it, hard links to it\n"
         "  keep the old content. A device such as /dev/null is written directly.\n"
         "  Two options naming one file are refused before anything is written.\n"
         "--keys FILE: a regular file of at most 256 MiB.\n"
         "--self FILE: a regular file; --cwd DIR: an existing folder.\n"
         "Exit codes: the program's own (0, 203); 2 for a usage error, a bad key\n"
         "  script or an output that cannot be created, before anything runs; 3 for\n"
         "  a broken invariant; 4 for an output not written in full (a disk full,\n"
         "  a picture after the program's end, standard output closed): one line on\n"
         "  stderr names the file and the cause.\n";
}

bool ParseHeadlessOptions(int argc, const char* const* argv, HeadlessOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--help" || option == "-h") {
      options.help = true;
      continue;
    }
    if (option == "--check-invariants") {
      options.check_invariants = true;
      continue;
    }
    if (i + 1 >= argc) {
      error = option.starts_with("--") ? std::string(option) + " needs a value" : "unexpected '" + std::string(option) + "'";
      return false;
    }
    const std::string_view value = argv[++i];
    const auto bad = [&](std::string_view what) {
      error = std::string(option) + ": '" + std::string(value) + "' is not " + std::string(what);
      return false;
    };
    if (option == "--keys") {
      options.keys_path = value;
    } else if (option == "--hold") {
      if (!KeyCodesByName(value)) return bad("a key name");
      options.holds.emplace_back(value);
    } else if (option == "--until") {
      if (!ParseMilliseconds(value, options.until)) return bad("a time in milliseconds");
    } else if (option == "--trace") {
      options.trace_path = value;
    } else if (option == "--png") {
      const size_t colon = value.find(':');
      PngRequest request;
      if (colon == std::string_view::npos || colon + 1 == value.size() ||
          !ParseMilliseconds(value.substr(0, colon), request.when)) {
        return bad("MS:FILE");
      }
      request.path = value.substr(colon + 1);
      options.pngs.push_back(std::move(request));
    } else if (option == "--aspect") {
      if (value != "4:3") return bad("4:3");
      options.window_shape = true;
    } else if (option == "--gif") {
      options.gif_path = value;
    } else if (option == "--wav") {
      options.wav_path = value;
    } else if (option == "--self") {
      options.self_path = value;
    } else if (option == "--cwd") {
      options.cwd = value;
    } else if (option == "--memory-report") {
      if (!ParseMilliseconds(value, options.memory_report) || options.memory_report == 0) {
        return bad("a time in milliseconds above 0");
      }
    } else if (option == "--heap") {
      uint32_t bytes = 0;
      if (!ParseBytes(value, bytes)) return bad("a number of bytes");
      options.heap_bytes = bytes;
    } else {
      error = "unknown option '" + std::string(option) + "'";
      return false;
    }
  }
  return true;
}
