/*
 * Parses the command line with CLI11 into a HeadlessOptions. Values that need converting, such as
 * times, sizes and picture requests, are collected as text, tested by validators during the parse
 * and converted afterwards. Missing values and unknown arguments get messages worded here, while
 * other parse errors keep CLI11's text. The result is built in a local object and handed over once
 * everything has succeeded.
 */
#include "host/headless/options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <functional>
#include <string_view>

#include "host/common/keys.h"
#include "host/common/key_script.h"

namespace {

// Takes plain decimal digits up to 4294967295. from_chars reports an overflow through ec, and the
// end test refuses trailing text, so 4096k fails although 4096 was read.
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
         "--until MS: when the run is ended the orderly way. Without it the run goes\n"
         "  on until the program ends: to a second past the key script's last key, and\n"
         "  for ten minutes at least; a run that the program did not end by then says\n"
         "  on stderr when it stopped.\n"
         "--self FILE: a regular file; --cwd DIR: an existing folder.\n"
         "Exit codes: the program's own (0, 203); 2 for a usage error, a bad key\n"
         "  script or an output that cannot be created, before anything runs; 3 for\n"
         "  a broken invariant; 4 for an output not written in full (a disk full,\n"
         "  a picture after the program's end, standard output closed): one line on\n"
         "  stderr names the file and the cause.\n";
}

bool ParseHeadlessOptions(int argc, const char* const* argv, HeadlessOptions& options, std::string& error) {
  CLI::App app("", "paddle13-headless");
  // The usage above is the help; CLI11's own would say less.
  app.set_help_flag();
  // Unknown arguments are left in remaining() instead of raising a parse error, so that they get
  // the wording further down.
  app.allow_extras();
  HeadlessOptions parsed;
  // A value's check, whose message CLI11 puts behind the option's name.
  const auto is = [](std::function<bool(const std::string&)> test, std::string what) {
    // A CLI11 validator returns an empty string to accept a value; other text becomes the error,
    // as in 'abc' is not a key name.
    return CLI::Validator(
        [test, what](std::string& value) { return test(value) ? std::string() : "'" + value + "' is not " + what; },
        "");
  };
  // Scratch targets for the validators; the final values are parsed again after app.parse.
  MachineTime time = 0;
  uint32_t bytes = 0;
  std::vector<std::string> holds, pngs;
  std::string until, memory_report, heap, aspect;
  const auto png = [&](const std::string& v) {
    // The first colon splits the request, so the path may hold more of them: 1500:a:b.png is the
    // time 1500 and the path a:b.png. An empty path is refused.
    const size_t colon = v.find(':');
    return colon != std::string::npos && colon + 1 < v.size() &&
           ParseMilliseconds(std::string_view(v).substr(0, colon), time);
  };
  app.add_flag("-h,--help", parsed.help);
  app.add_flag("--check-invariants", parsed.check_invariants);
  // An empty name would read as the option not given: an output asked for
  // and silently not made.
  const auto named = is([](const std::string& v) { return !v.empty(); }, "a file name");
  app.add_option("--keys", parsed.keys_path)->check(named);
  app.add_option("--hold", holds)
      ->check(is([](const std::string& v) { return KeyCodesByName(v).has_value(); }, "a key name"));
  app.add_option("--until", until)
      ->check(is([&](const std::string& v) { return ParseMilliseconds(v, time); }, "a time in milliseconds"));
  app.add_option("--trace", parsed.trace_path)->check(named);
  app.add_option("--png", pngs)->check(is(png, "MS:FILE"));
  app.add_option("--aspect", aspect)->check(is([](const std::string& v) { return v == "4:3"; }, "4:3"));
  app.add_option("--gif", parsed.gif_path)->check(named);
  app.add_option("--wav", parsed.wav_path)->check(named);
  app.add_option("--self", parsed.self_path)->check(named);
  app.add_option("--cwd", parsed.cwd)->check(named);
  // Zero is refused because RunHeadless takes a memory_report of 0 to mean that no report was
  // asked for.
  app.add_option("--memory-report", memory_report)
      ->check(is([&](const std::string& v) { return ParseMilliseconds(v, time) && time > 0; },
                 "a time in milliseconds above 0"));
  app.add_option("--heap", heap)
      ->check(is([&](const std::string& v) { return ParseBytes(v, bytes); }, "a number of bytes"));
  // Given twice, an option's last value counts; --hold and --png gather theirs.
  for (CLI::Option* option : app.get_options()) {
    // A flag takes no value and has type size 0, so the loop leaves its policy alone.
    if (option->get_type_size() != 0) option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  }
  // These two calls must follow the loop, which has just set TakeLast on both options.
  app.get_option("--hold")->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  app.get_option("--png")->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  try {
    // ArgumentMismatch derives from ParseError, so its handler has to come first to be reached.
    app.parse(argc, argv);
  } catch (const CLI::ArgumentMismatch& e) {
    // CLI11 says "--until: 1 required TEXT missing".
    const std::string what = e.what();
    // The text before the first colon is the option's name, so the message above becomes "--until
    // needs a value".
    error = what.substr(0, what.find(':')) + " needs a value";
    return false;
  } catch (const CLI::ParseError& e) {
    error = e.what();
    return false;
  }
  if (const std::vector<std::string> extra = app.remaining(); !extra.empty()) {
    error = extra.front().starts_with("-") ? "unknown option '" + extra.front() + "'"
                                           : "unexpected '" + extra.front() + "'";
    return false;
  }
  parsed.holds = std::move(holds);
  // An until left unset has a meaning: RunHeadless then takes the end from the key script. A given
  // 0 is still set, because the test is on the text.
  if (!until.empty() && ParseMilliseconds(until, time)) parsed.until = time;
  for (const std::string& request : pngs) {
    const size_t colon = request.find(':');
    PngRequest shot;
    // The validator has already accepted this text, so the colon is there and the time parses.
    ParseMilliseconds(std::string_view(request).substr(0, colon), shot.when);
    shot.path = request.substr(colon + 1);
    parsed.pngs.push_back(std::move(shot));
  }
  // The validator lets 4:3 alone through, so any text here means the window's shape.
  parsed.window_shape = !aspect.empty();
  if (!memory_report.empty()) ParseMilliseconds(memory_report, parsed.memory_report);
  if (!heap.empty() && ParseBytes(heap, bytes)) parsed.heap_bytes = bytes;
  // The caller's options are assigned last, so a failed parse leaves them untouched.
  options = std::move(parsed);
  return true;
}
