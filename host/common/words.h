#pragma once
// What the hosts say, in the player's language: one table of texts a
// language, each text by its id, for the window's overlay, title and notes
// and for the page's words, buttons, notes and lists alike. The program's
// own words (its credits, its cheers) are its own and never pass through
// here; nor does the command line's help, which stays English.
//
// A language is one file under host/common/words/ that defines its table with
// LanguageTable(); the build lists the files it finds there, so a language is
// added by adding its file. A table that leaves a text out does not compile.
//
// Texts are UTF-8. "{0}", "{1}"... stand for what Fill() puts in; '\n' breaks
// a line of the overlay (the page shows it as a space).
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>

// Every text's id, in one list: the enum, and the names the page knows them by.
#define PADDLE13_WORDS(X)                                                                       \
  /* The window's overlay and title. */                                                       \
  X(PausedByPlayer)     /* the sign while the player's own pause holds the game */            \
  X(PausedAway)         /* the sign while the keyboard is in another window */                \
  X(WindowHintKeys)     /* over the credits: how a keyboard plays */                          \
  X(WindowHintPad)      /* over the credits once a gamepad is found */                        \
  X(GamepadFound)       /* a note as a gamepad comes */                                       \
  X(Volume)             /* {0} the volume in per cent */                                      \
  X(VolumeMuted)        /* the same while muted */                                            \
  X(Muted)              /* a note as the sound goes off */                                    \
  X(Unmuted)            /* a note as it comes back */                                         \
  X(NoSoundDevice)      /* a note when no sound device opens */                               \
  X(ScreenshotSaved)    /* F12, followed by the file's whole path */                          \
  X(ScreenshotFailed)   /* F12, followed by the folder it could not write */                  \
  X(NoPictureYet)       /* F12 before the first picture */                                    \
  X(RecordingStopped)   /* the recording's file could not be written */                       \
  X(TitlePaused)        /* the title's word for a pause, with its key */                      \
  X(TitleMuted)         /* the title's word for mute, with its key */                         \
  X(Score)              /* {0} the score, {1} the best */                                     \
  /* The page's loading state. */                                                             \
  X(Loading)            /* before anything is counted */                                      \
  X(LoadingPercent)     /* {0} per cent of the files */                                       \
  X(LoadingKilobytes)   /* {0} KB when the files' sizes are not known */                      \
  X(LoadFailed)         /* {0} why */                                                         \
  /* The page's words beside the picture. */                                                  \
  X(HintKeyboard)       /* how to play with a keyboard */                                     \
  X(HintTouch)          /* with a touch screen */                                             \
  X(HintMouse)          /* with a mouse */                                                    \
  X(HintPad)            /* with a gamepad */                                                  \
  X(PagePaused)         /* the sign over the picture while paused */                          \
  X(PictureLabel)       /* what a screen reader calls the picture */                          \
  /* The page's buttons: a label and what hovering over it says. */                           \
  X(End)                                                                                      \
  X(EndAsk)             /* the End button's second press ends */                              \
  X(EndTitle)                                                                                 \
  X(Pause)                                                                                    \
  X(PauseTitle)                                                                               \
  X(Resume)                                                                                   \
  X(ResumeTitle)                                                                              \
  X(Sound)                                                                                    \
  X(SoundOff)           /* the mute button's title while the sound is on */                   \
  X(SoundOn)            /* and while it is off */                                             \
  X(VolumeLabel)                                                                              \
  X(Fullscreen)                                                                               \
  X(FullscreenTitle)                                                                          \
  X(Picture)                                                                                  \
  X(PictureTitle)                                                                             \
  X(HoldLeft)           /* the touch control on the left */                                   \
  X(HoldRight)          /* and on the right */                                                \
  X(Language)           /* the choice of language */                                          \
  /* The page's end of a game, its replays and links. */                                      \
  X(PlayAgain)                                                                                \
  X(PlayYourself)       /* after a shared game's replay */                                    \
  X(Share)                                                                                    \
  X(LinkCopied)         /* before the link, once it is on the clipboard */                    \
  X(CopyLink)           /* before the link, when the clipboard refused it */                  \
  X(NoLink)             /* {0} why */                                                         \
  X(Replay)             /* the sign over a shared game as it plays */                         \
  X(ReplayScore)        /* {0} its best score */                                             \
  X(KeysElsewhere)      /* {0} the other site a ?keys= link names */                          \
  /* The page's notes. */                                                                     \
  X(PictureTooLarge)    /* {0} the file, {1} its bytes, {2} the most the game draws */        \
  X(PictureNotKept)     /* a good picture the page could not keep */                          \
  X(NoOffline)          /* {0} why the page will not play offline */                          \
  X(FromFile)           /* opened as a file: what the page cannot do then */                  \
  X(NeedsNetworkOnce)   /* a shared game opened without the network, its build not kept */    \
  X(ReplayStopped)      /* {0} minutes:seconds where a replay stopped, {1} its best score */      \
  /* The end screen, the hall of fame's list and a replay from it, in the overlay. */         \
  X(GameOver)           /* the end screen's title */                                         \
  X(BestScore)                                                                               \
  X(EndScore)                                                                                \
  X(TimePlayed)                                                                              \
  X(NewBest)                                                                                 \
  X(Place)              /* {0} the game's place, {1} of how many */                          \
  X(NotKept)                                                                                 \
  X(PlayAgainKeys)                                                                           \
  X(PlayAgainKeysTap)   /* the same where the screen is touched */                           \
  X(SeeHallOfFame)                                                                           \
  X(ReplayIt)                                                                                \
  X(ShareIt)                                                                                 \
  X(CopyPath)                                                                                \
  X(Quit)                                                                                    \
  X(HallOfFame)         /* the list's title */                                               \
  X(ColumnBest)         /* at most 5 characters */                                           \
  X(ColumnEnd)          /* at most 5 characters */                                           \
  X(ColumnTime)         /* at most 7 characters */                                           \
  X(ColumnDate)         /* at most 10 characters */                                          \
  X(NoneKept)                                                                                \
  X(Choose)                                                                                  \
  X(ReplayChosen)                                                                            \
  X(Back)                                                                                    \
  X(ReplaySign)         /* {0} the game's best score */                                      \
  X(ReplayPaused)       /* {0} the same */                                                   \
  X(ReplaySpeed)        /* {0} times as fast */                                              \
  X(ReplayToEnd)                                                                             \
  X(ReplayKeys)                                                                              \
  X(ReplayKeysMore)                                                                          \
  X(ScoreConfirmed)     /* {0} the best score */                                             \
  X(ScoreDiffers)       /* {0} kept, {1} replayed */                                         \
  X(CannotKeep)         /* followed by why */                                                \
  X(PathCopied)

enum class Word : uint16_t {
#define PADDLE13_WORD_ID(name) name,
  PADDLE13_WORDS(PADDLE13_WORD_ID)
#undef PADDLE13_WORD_ID
};

inline constexpr size_t kWordCount = 0
#define PADDLE13_WORD_COUNT(name) +1
    PADDLE13_WORDS(PADDLE13_WORD_COUNT)
#undef PADDLE13_WORD_COUNT
    ;

// The name a text goes by outside C++ (the page's script): its id's.
std::string_view WordName(Word word);

struct Language {
  const char* tag;   // the language's own subtag, lower case: "en", "fr"
  const char* name;  // its name in itself, for a list to choose from: "Français"
  std::array<const char*, kWordCount> texts;

  const char* operator[](Word word) const { return texts[static_cast<size_t>(word)]; }
};

// Never defined: reached while a table is made, it stops the build there.
void ALanguageTableLeavesATextOutOrGivesOneTwice();

// A language's table from (id, text) pairs in any order; one missing, given
// twice or empty stops the build at the language's own file.
consteval Language LanguageTable(const char* tag, const char* name,
                                 std::initializer_list<std::pair<Word, const char*>> texts) {
  Language language{tag, name, {}};
  for (const auto& [word, text] : texts) {
    const size_t at = static_cast<size_t>(word);
    if (at >= kWordCount || language.texts[at] != nullptr || text == nullptr || text[0] == '\0') {
      ALanguageTableLeavesATextOutOrGivesOneTwice();
    }
    language.texts[at] = text;
  }
  for (const char* text : language.texts) {
    if (text == nullptr) ALanguageTableLeavesATextOutOrGivesOneTwice();
  }
  return language;
}

// Every language there is, English first.
std::span<const Language* const> Languages();
// English: what is said where no other language fits.
const Language& English();
// The language by its tag, or English.
const Language& LanguageByTag(std::string_view tag);

// The first of the player's languages, most wanted first, that there is a
// table for, or English. Each is a BCP 47 tag as a browser gives it
// ("de-AT") or a POSIX locale name ("fr_CA.UTF-8@euro"); only the language
// counts, without regard to case; "C" and "POSIX" match none.
const Language& PickLanguage(std::span<const std::string_view> wanted);
// The same from a POSIX environment, as a program's messages follow it:
// LC_ALL, else LC_MESSAGES, else LANG, the first set and not empty; GNU's
// LANGUAGE list comes first unless that locale is "C" or "POSIX".
// get_env is getenv's shape, so tests bring their own environment.
const Language& LanguageFromEnvironment(const char* (*get_env)(const char*));

// A text with "{0}", "{1}"... replaced by what is given; a number without a
// value is left out, and any other brace stands as written.
std::string Fill(std::string_view text, std::initializer_list<std::string_view> values);

// A text in the overlay's code page 437: letters it lacks lose their accent
// ("Œ" as "OE"), and anything else it lacks becomes '?'.
std::string ToCodePage437(std::string_view utf8);

// A language's texts for the page's script in one piece: {"tag":…,
// "texts":{name: text, …}, "languages":[{"tag":…,"name":…}, …]}, every
// language listed so the page can offer them.
std::string LanguageJson(const Language& language);
// Only the texts given, as JSON: {name: text, …}.
std::string TextsJson(const Language& language, std::span<const Word> words);
