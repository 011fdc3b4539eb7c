// Writes the page's early words: what the page says before the module has
// come (its loading state), in every language of the hosts' words table, as
// a script of the page; the rest the page asks the module for once it runs.
//   page_words OUTPUT.js
#include <fstream>
#include <iostream>
#include <string>

#include "host/common/words.h"

namespace {

// What the page shows while it loads.
constexpr Word kEarly[] = {Word::Loading, Word::LoadingPercent, Word::LoadingKilobytes, Word::LoadFailed,
                           Word::NeedsNetworkOnce};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: page_words OUTPUT.js\n";
    return 2;
  }
  std::string js =
      "// Made by the build (tools/page_words.cpp) from host/common/words: what the page says before the\n"
      "// module has come, in each language the module has words for.\n"
      "const EARLY_WORDS = {";
  for (const Language* language : Languages()) {
    js += std::string(language == Languages()[0] ? "" : ",") + "\"" + language->tag + "\":" + TextsJson(*language, kEarly);
  }
  js += "};\n";
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << js;
  if (!out) {
    std::cerr << "page_words: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
