/*
 * Shows the screens after a game or replay and the list opened over a running one. GameEnded and
 * ReplayEnded feed the outcome to flow_, whose text Show puts on the window. Keys go through
 * Command, from ListKey one at a time while the caller runs the window, or from Choose, which runs
 * its own event loop and closes the window at the end.
 */
#include "host/sdl/end_screens.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "host/common/fame_screens.h"
#include "host/sdl/ending_signals.h"
#include "host/sdl/keyboard_map.h"

namespace {

// The keys that ended the game may still be down as the screen comes, and
// the window system tells of them as pressed when a window takes the
// keyboard: only a key pressed once the screen has stood a moment counts.
constexpr Uint32 kKeysIgnoredMs = 500;

}  // namespace

// Hands Handle a made-up "device added" event for each pad already present, so that these are
// opened the same way as one plugged in later. For this event SDL takes which as the device index,
// hence the plain count. The callbacks are empty: no key is wanted from it.
void OpenPluggedPads(Gamepads& pads) {
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    added.cdevice.which = i;
    pads.Handle(added, [](KeyId, bool) {}, [](HostAction) {});
  }
}

namespace {

void SayNotes(const std::vector<std::string>& notes) {
  for (const std::string& note : notes) std::fprintf(stderr, "paddle13: %s\n", note.c_str());
}

std::string Numbers(const KeptGame& game) {
  return "best " + std::to_string(game.best) + ", " + std::to_string(game.end) + " at the end, " +
         FormatPlayed(game.length_ms) + " played";
}

}  // namespace

// Places are counted from 1 in the order Best gives. Notes from loading go to stderr, so the
// returned text holds nothing but the list, or one line saying that it is empty.
std::string HallOfFameLines(const std::string& folder) {
  FileHallOfFame store(folder);
  HallOfFame hall(store);
  std::vector<std::string> notes;
  hall.Load(notes);
  SayNotes(notes);
  std::string lines;
  size_t place = 0;
  for (const FameEntry* entry : hall.Best()) {
    lines += std::to_string(++place) + ". " + Numbers(entry->game) + ", " + entry->game.date + ": " + folder + "/" +
             entry->name + "\n";
  }
  return lines.empty() ? "No game kept yet in " + folder + "\n" : lines;
}

// Members are initialised in the order the class declares them, whatever the order here: folder_
// must come before store_, store_ before hall_, and hall_ and words_ before flow_.
EndScreens::EndScreens(std::string folder, const Language& language)
    : folder_(std::move(folder)),
      words_(FameWordsFor(language)),
      store_(folder_),
      hall_(store_),
      flow_(hall_, FameKeys{.copy_path = true}, words_) {
  std::vector<std::string> notes;
  hall_.Load(notes);
  SayNotes(notes);
}

// Without a game nothing is kept, printed or passed to flow_. A failure to keep one is also held
// in problem_, for Show to display.
void EndScreens::GameEnded(std::optional<KeptGame> game) {
  if (!game) return;
  std::string problem;
  const FamePlace place = hall_.Keep(*game, problem);
  if (!problem.empty()) {
    std::fprintf(stderr, "paddle13: %s\n", problem.c_str());
    problem_ = CannotKeepText(problem, words_);
  }
  std::string line = "Game over: " + Numbers(*game) + ", place " + std::to_string(place.place) + " of " +
                     std::to_string(place.of);
  line += place.kept ? ", kept in " + folder_ + "/" + place.name : ", not kept";
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  // Last, because the game is moved away here and the line above still reads its numbers.
  flow_.GameEnded(std::move(*game), place);
}

void EndScreens::ReplayEnded(bool to_its_end, uint16_t replay_best) {
  flow_.ReplayEnded(to_its_end, replay_best);
  // The note is read after flow_.ReplayEnded has run; an empty one is reported as a replay left
  // early. The name printed is the one Command stored when the replay was chosen.
  const std::string check = flow_.Note().empty() ? "left before its end" : flow_.Note();
  std::printf("Replay of %s: %s\n", replaying_.c_str(), check.c_str());
  std::fflush(stdout);
}

FameStep EndScreens::Command(FameCommand command) {
  // The message about a copied path lasts only until the next command.
  note_.clear();
  FameStep step = flow_.Command(command);
  if (step.what == FameDo::kCopyPath) {
    const std::string path = folder_ + "/" + step.name;
    SDL_SetClipboardText(path.c_str());
    note_ = WrapText(std::string(words_.path_copied) + " " + path, kOverlayColumns);
  }
  // A step without a name means a game that has no file to point to.
  if (step.what == FameDo::kReplay) replaying_ = step.name.empty() ? "the game just played" : folder_ + "/" + step.name;
  return step;
}

void EndScreens::OpenList(Window& window) {
  flow_.OpenList();
  Show(window);
}

// Nothing returned means that the list stays up, whether the key meant no command or was dealt
// with here. Resuming and replaying leave it, with the texts set by Show cleared first.
std::optional<WindowNext> EndScreens::ListKey(KeyId key, Window& window) {
  const std::optional<FameCommand> asked = FameCommandOfKey(KeyNames()[key]);
  if (!asked) return std::nullopt;
  const FameStep step = Command(*asked);
  if (step.what == FameDo::kResume || step.what == FameDo::kReplay) {
    window.SetMessage(OverlayPlace::kTop, {});
    window.SetMessage(OverlayPlace::kCentre, {});
    WindowNext next;
    next.what = step.what;
    if (step.game) next.game = *step.game;
    return next;
  }
  Show(window);
  return std::nullopt;
}

void EndScreens::Show(Window& window) const {
  window.SetMessage(OverlayPlace::kBottom, {});
  window.SetMessage(OverlayPlace::kCentre, flow_.Text());
  // One line for three sources: the flow's note goes first, then the copied path, then the problem
  // of keeping the game, which thus comes back once the others are empty.
  std::string top = !flow_.Note().empty() ? flow_.Note() : !note_.empty() ? note_ : problem_;
  window.SetMessage(OverlayPlace::kTop, top);
}

// Quitting, closing the window, an ending signal and having nothing to show all return next as
// constructed; only playing again and replaying fill it in. The window is closed on every way out.
WindowNext EndScreens::Choose(Window& window, Gamepads& pads) {
  WindowNext next;
  if (flow_.Screen() == FameScreen::kNone || !window.OpenStill()) {
    window.Close();
    return next;
  }
  OpenPluggedPads(pads);
  Show(window);
  const Uint32 opened = SDL_GetTicks();
  const auto command = [&](std::optional<KeyId> key) -> bool {
    // Unsigned subtraction stays right when the tick counter wraps: opened at 4294967000 and
    // pressed at 200 gives 496 ms, still ignored.
    if (!key || SDL_GetTicks() - opened < kKeysIgnoredMs) return false;
    const std::optional<FameCommand> asked = FameCommandOfKey(KeyNames()[*key]);
    if (!asked) return false;
    const FameStep step = Command(*asked);
    switch (step.what) {
      // Back to the game under the list: the run is over, so a new one.
      case FameDo::kPlayAgain:
      case FameDo::kResume: next.what = FameDo::kPlayAgain; return true;
      case FameDo::kQuit: return true;
      case FameDo::kReplay:
        next.what = FameDo::kReplay;
        next.game = *step.game;
        return true;
      case FameDo::kNothing:
      case FameDo::kCopyPath:
      case FameDo::kShare: break;
    }
    Show(window);
    return false;
  };
  bool chosen = false;
  while (!chosen && !EndingSignalExitCode()) {
    SDL_Event e;
    // The timeout brings the loop back to its condition at least every 200 ms, so an ending signal
    // is noticed even when no event arrives.
    if (!SDL_WaitEventTimeout(&e, 200)) continue;
    switch (e.type) {
      case SDL_KEYDOWN:
        // Repeats are skipped, or a key held down since the game would choose something as soon as
        // the 500 ms are over.
        if (!e.key.repeat) chosen = command(ScancodeKeys().KeyOf(e.key.keysym.scancode));
        break;
      case SDL_QUIT: chosen = true; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) chosen = true;
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) window.OnSizeChanged();
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) window.OnExposed();
        break;
      default:
        // Once a choice is made, a further key from the same event must not overwrite next or
        // reset chosen.
        pads.Handle(
            e, [&](KeyId key, bool down) { if (down && !chosen) chosen = command(key); }, [](HostAction) {});
        break;
    }
  }
  window.SetMessage(OverlayPlace::kTop, {});
  window.SetMessage(OverlayPlace::kCentre, {});
  window.Close();
  return next;
}
