#pragma once
// A game carried in a link: its key script deflated (raw DEFLATE, as the
// browser's CompressionStream("deflate-raw") makes it) and written in
// base64url. Everything here reads untrusted text: it never reads or writes
// outside its buffers, never holds more than kLargestSharedScript of
// inflated script, and says what is wrong instead of failing otherwise.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/key_script.h"

// The most bytes of key script a link or a file given to the page may hold.
// A day of play recorded is well under a megabyte (two or three lines of
// about 18 bytes a second of play at the most), so four are far beyond any
// game, and the page's memory grows by little more than that for the
// hostile one.
inline constexpr size_t kLargestSharedScript = size_t{4} << 20;

// Decodes base64url ('-' and '_', padding optional); false with why in
// error.
bool DecodeBase64Url(std::string_view text, std::vector<uint8_t>& bytes, std::string& error);
// Inflates raw DEFLATE data whole; false with why in error ("ends too
// soon", "inflates to more than 4 MiB") when it is damaged, does not end,
// goes on after its end, or inflates to more than limit bytes (out then
// holds at most limit bytes).
bool InflateRaw(std::span<const uint8_t> data, size_t limit, std::vector<uint8_t>& out, std::string& error);
// A link's "#keys=" value as the key script it carries: base64url, then
// inflated up to kLargestSharedScript, then read; false with why in error,
// a reader's error as "line N: what".
bool DecodeSharedKeys(std::string_view fragment, std::string& text, KeyScript& script, std::string& error);
