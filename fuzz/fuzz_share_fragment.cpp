// A shared link's "#keys=" over the fuzzer's input, the whole way the page
// reads it: base64url, inflated with its cap, read as a key script. The
// first byte chooses what the rest is: the fragment's text itself, or the
// deflated bytes, put in base64url here, so that the inflater is reached
// by more than text that happens to be base64url.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/common/shared_link.h"

namespace {

std::string Base64Url(const uint8_t* bytes, size_t size) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string text;
  for (size_t i = 0; i < size; i += 3) {
    uint32_t n = static_cast<uint32_t>(bytes[i]) << 16;
    if (i + 1 < size) n |= static_cast<uint32_t>(bytes[i + 1]) << 8;
    if (i + 2 < size) n |= bytes[i + 2];
    const size_t chars = size - i >= 3 ? 4 : size - i + 1;
    for (size_t c = 0; c < chars; ++c) text += kAlphabet[n >> (18 - 6 * c) & 63];
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string fragment = data[0] & 1 ? Base64Url(data + 1, size - 1)
                                           : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string text, error;
  KeyScript script;
  if (DecodeSharedKeys(fragment, text, script, error)) {
    if (text.size() > kLargestSharedScript) std::abort();
  } else if (error.empty()) {
    std::abort();
  }
  return 0;
}
