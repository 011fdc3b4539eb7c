// The key-script reader over the fuzzer's input: whatever a file or a link
// holds is read or refused with its line, and a script read writes back as
// lines that read as the same bytes at the same times.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  KeyScript script;
  KeyScriptError error;
  if (!ParseKeyScript(text, script, error)) {
    if (error.line == 0 || error.message.empty()) std::abort();
    return 0;
  }
  // Written back a time at a time, as a recording writes it.
  std::string lines;
  for (auto b = script.begin(); b != script.end();) {
    const MachineTime when = (*b).when;
    std::vector<uint8_t> bytes;
    for (; b != script.end() && (*b).when == when; ++b) bytes.push_back((*b).byte);
    lines += KeyScriptLines(when, bytes);
  }
  KeyScript again;
  if (!ParseKeyScript(lines, again, error) || again.size() != script.size()) std::abort();
  auto a = again.begin();
  for (const ScriptedByte b : script) {
    if ((*a).when != b.when || (*a).byte != b.byte) std::abort();
    ++a;
  }
  return 0;
}
