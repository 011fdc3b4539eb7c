/*
 * Picks the player's language from tags or the environment, and turns its texts into what the
 * overlay and the page take. Every choice runs through LanguageOf() and Find() and falls back to
 * English, so callers always get a reference to one of the static tables. Fill(), ToCodePage437()
 * and the JSON functions each build a new string from what they are given. Nothing here changes
 * after the build, so there is no state to set up and no order of calls to keep.
 */
#include "host/common/words.h"

#include <algorithm>
#include <cstdio>
#include <vector>

// The languages the build found under host/common/words/, English first:
// one PADDLE13_LANGUAGE(tag) a file.
#define PADDLE13_LANGUAGE(tag) extern const Language kLanguage_##tag;
#include "host/common/words_list.inc"
#undef PADDLE13_LANGUAGE

namespace {

// Made from the same list as the enum, so a Word's value is its index here; WordName() relies on
// that and checks no bounds.
constexpr std::array<std::string_view, kWordCount> kNames = {
#define PADDLE13_WORD_NAME(name) #name,
    PADDLE13_WORDS(PADDLE13_WORD_NAME)
#undef PADDLE13_WORD_NAME
};

constexpr const Language* kLanguages[] = {
#define PADDLE13_LANGUAGE(tag) &kLanguage_##tag,
#include "host/common/words_list.inc"
#undef PADDLE13_LANGUAGE
};

// ASCII only and untouched by the C locale, so a tag folds the same way on every host.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The language of a BCP 47 tag or a POSIX locale name: what comes before the
// first '-', '_', '.' or '@', in lower case.
std::string LanguageOf(std::string_view wanted) {
  std::string tag;
  for (char c : wanted) {
    if (c == '-' || c == '_' || c == '.' || c == '@') break;
    tag += Lower(c);
  }
  return tag;
}

// An exact comparison: the tag must already be cut and lowered by LanguageOf(), or "FR" would miss
// "fr".
const Language* Find(std::string_view tag) {
  for (const Language* language : kLanguages) {
    if (tag == language->tag) return language;
  }
  return nullptr;
}

// The prefix test takes in names such as "C.UTF-8".
bool IsPlainLocale(std::string_view locale) { return locale == "C" || locale == "POSIX" || locale.starts_with("C."); }

// The next UTF-8 character of text from at, as a code point; a byte that
// does not begin a whole character is taken as U+FFFD and one byte.
char32_t NextCodePoint(std::string_view text, size_t& at) {
  // Unsigned, since a plain char may be negative and would spoil the comparisons and shifts below.
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  // How many bytes must follow the lead; 0 for a stray continuation byte or a lead no UTF-8
  // character has.
  const size_t more = (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : 0;
  if (more == 0 || at + more >= text.size()) {
    ++at;
    return 0xFFFD;
  }
  // Keeps the lead's own bits: the mask is 0x1F, 0x0F or 0x07 for one, two or three more bytes.
  // For C3 A9, the lead gives 3, and 3 << 6 | 0x29 is U+00E9.
  char32_t code = lead & (0x3Fu >> more);
  for (size_t i = 1; i <= more; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) {
      // Steps over the lead alone, so the byte that broke the sequence is read again: C3 41 gives
      // U+FFFD, then "A".
      ++at;
      return 0xFFFD;
    }
    code = (code << 6) | (byte(at + i) & 0x3Fu);
  }
  at += more + 1;
  return code;
}

// Code page 437's upper half, from 0x80, as Unicode.
constexpr char16_t kUpperHalf[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC,
    0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310,
    0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF,
    0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2,
    0x25A0, 0x00A0,
};

// Latin letters code page 437 lacks, as the letters it has.
struct Plain {
  char16_t code;
  const char* text;
};
// Searched from end to end, and only for characters kUpperHalf lacks, so the order of entries is
// free.
constexpr Plain kPlainer[] = {
    {0x00C0, "A"}, {0x00C1, "A"}, {0x00C2, "A"}, {0x00C3, "A"}, {0x00C8, "E"},  {0x00CA, "E"},  {0x00CB, "E"},
    {0x00CC, "I"}, {0x00CD, "I"}, {0x00CE, "I"}, {0x00CF, "I"}, {0x00D2, "O"},  {0x00D3, "O"},  {0x00D4, "O"},
    {0x00D5, "O"}, {0x00D9, "U"}, {0x00DA, "U"}, {0x00DB, "U"}, {0x00DD, "Y"},  {0x00E3, "a"},  {0x00F5, "o"},
    {0x00FD, "y"}, {0x0152, "OE"}, {0x0153, "oe"}, {0x0178, "Y"}, {0x1E9E, "SS"}, {0x2013, "-"}, {0x2014, "-"},
    {0x2018, "'"}, {0x2019, "'"}, {0x201C, "\""}, {0x201D, "\""}, {0x2026, "..."}, {0x202F, " "}, {0x2009, " "},
};

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      default:
        // Without the cast, UTF-8 bytes from 0x80 up would count as negative where char is signed
        // and be escaped; they must pass through as they are.
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

}  // namespace

std::string_view WordName(Word word) { return kNames[static_cast<size_t>(word)]; }

std::span<const Language* const> Languages() { return kLanguages; }

const Language& English() { return kLanguage_en; }

const Language& LanguageByTag(std::string_view tag) {
  const Language* language = Find(LanguageOf(tag));
  return language ? *language : English();
}

const Language& PickLanguage(std::span<const std::string_view> wanted) {
  for (std::string_view one : wanted) {
    if (IsPlainLocale(one)) continue;
    if (const Language* language = Find(LanguageOf(one))) return *language;
  }
  return English();
}

// Only views of the strings get_env returns are kept, so those must stay unchanged until this
// returns.
const Language& LanguageFromEnvironment(const char* (*get_env)(const char*)) {
  std::string_view locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = get_env(name);
    if (value && *value) {
      locale = value;
      break;
    }
  }
  std::vector<std::string_view> wanted;
  const char* list = get_env("LANGUAGE");
  // With no locale set at all, LANGUAGE is ignored too, and the result is English.
  if (list && !locale.empty() && !IsPlainLocale(locale)) {
    std::string_view rest = list;
    while (!rest.empty()) {
      const size_t colon = rest.find(':');
      // Empty entries are dropped: "fr::de" gives "fr", then "de". On the last entry colon is
      // npos, and substr takes all that is left.
      if (colon != 0) wanted.push_back(rest.substr(0, colon));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  // Last, so the locale counts only when nothing in LANGUAGE has a table.
  if (!locale.empty()) wanted.push_back(locale);
  return PickLanguage(wanted);
}

std::string Fill(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // One digit only, so "{10}" stands as written. Values are appended without being scanned, so a
    // "{0}" inside one is not replaced.
    if (text[i] == '{' && i + 2 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9' && text[i + 2] == '}') {
      const size_t n = static_cast<size_t>(text[i + 1] - '0');
      if (n < values.size()) out += values.begin()[n];
      i += 2;
      continue;
    }
    out += text[i];
  }
  return out;
}

std::string ToCodePage437(std::string_view utf8) {
  std::string out;
  for (size_t at = 0; at < utf8.size();) {
    const char32_t code = NextCodePoint(utf8, at);
    if (code < 0x80) {
      out += static_cast<char>(code);
      continue;
    }
    // The index is the code page's byte less 0x80: U+00E9 stands at 2 and becomes 0x82.
    const char16_t* upper = std::find(std::begin(kUpperHalf), std::end(kUpperHalf), code);
    if (upper != std::end(kUpperHalf)) {
      out += static_cast<char>(0x80 + (upper - std::begin(kUpperHalf)));
      continue;
    }
    const Plain* plain =
        std::find_if(std::begin(kPlainer), std::end(kPlainer), [code](const Plain& p) { return p.code == code; });
    // U+FFFD is in neither table, so each malformed byte comes out as one "?".
    out += plain != std::end(kPlainer) ? plain->text : "?";
  }
  return out;
}

std::string TextsJson(const Language& language, std::span<const Word> words) {
  std::string out = "{";
  for (Word word : words) {
    // Longer than the opening brace means a pair is already there.
    if (out.size() > 1) out += ',';
    AppendJsonString(out, WordName(word));
    out += ':';
    AppendJsonString(out, language[word]);
  }
  return out + "}";
}

std::string LanguageJson(const Language& language) {
  std::array<Word, kWordCount> every;
  for (size_t i = 0; i < kWordCount; ++i) every[i] = static_cast<Word>(i);
  std::string out = "{\"tag\":";
  AppendJsonString(out, language.tag);
  out += ",\"texts\":" + TextsJson(language, every) + ",\"languages\":[";
  for (const Language* one : kLanguages) {
    if (one != kLanguages[0]) out += ',';
    out += "{\"tag\":";
    AppendJsonString(out, one->tag);
    out += ",\"name\":";
    AppendJsonString(out, one->name);
    out += '}';
  }
  out += "]}";
  return out;
}
