/*
 * Carries a finished game from its key script to a kept entry and an end screen, and turns keys
 * pressed on that screen into requests to the page. One static record holds the store, the hall of
 * fame and the flow of screens for all the functions here. Entries go into the store first, then
 * the hall loads them. A game that ends goes through the hall, which gives its place, to the flow,
 * whose text is then put on the overlay.
 */
#include "host/web/page_fame.h"

#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

#include "host/common/fame_flow.h"
#include "host/common/fame_screens.h"
#include "host/common/fame_words.h"
#include "host/common/game_probe.h"
#include "host/common/hall_of_fame_mirror.h"
#include "host/common/kept_game.h"
#include "host/common/trace.h"
#include "host/web/bridge.h"

namespace {

struct PageFame {
  // The order of the members matters: the hall is built on the store and the flow on the hall. The
  // text is copied into a string because a string_view need not end in a zero, which the page's
  // call relies on.
  MirroredHallOfFame store{"IndexedDB paddle13", [](const std::string& name, std::string_view text, bool removed) {
                             PageKeepGame(name.c_str(), std::string(text).c_str(), removed);
                           }};
  HallOfFame hall{store};
  FameFlow flow{hall, FameKeys{.tap = true, .share = true}, FameWordsFor(English())};
  std::string problem;  // the database's trouble, said once
};

PageFame& Fame() {
  static PageFame fame;
  return fame;
}

// The flow's own note comes before the database's trouble, which shows only while that note is
// empty.
void Show(Overlay& overlay) {
  PageFame& fame = Fame();
  overlay.SetMessage(OverlayPlace::kCentre, fame.flow.Text());
  overlay.SetMessage(OverlayPlace::kTop, !fame.flow.Note().empty() ? fame.flow.Note() : fame.problem);
}

}  // namespace

void PageFameAdd(const char* name, const char* text) { Fame().store.Add(name, text); }

void PageFameLoaded() {
  std::vector<std::string> notes;
  Fame().hall.Load(notes);
  for (const std::string& note : notes) PagePrintLine(2, note.c_str());
}

void PageFameGameEnded(Overlay& overlay, const std::string& keys, MachineTime end) {
  PageFame& fame = Fame();
  const GameFacts facts = ProbeGame();
  // The attract mode's play is nobody's game: it is neither kept nor given an end screen.
  if (facts.attract) return;
  KeptGame game;
  game.keys = keys;
  game.best = facts.best_score;
  game.end = facts.score;
  game.length_ms = end / kPicosecondsPerMillisecond;
  game.date = FormatKeptDate(static_cast<int64_t>(std::time(nullptr)));
  game.build = "page";
  std::string problem;
  const FamePlace place = fame.hall.Keep(game, problem);
  // A failure to keep the game does not stop the end screen: the console gets the trouble as it
  // came, the overlay gets it in words.
  if (!problem.empty()) {
    PagePrintLine(2, problem.c_str());
    fame.problem = CannotKeepText(problem, FameWordsFor(English()));
  }
  // The game is moved away here, so the hall must have had it before.
  fame.flow.GameEnded(std::move(game), place);
  Show(overlay);
}

// Only the overlay is cleared and the flow is not told, so keys must stay away from PageFameKey
// until the run is over.
void PageFameRunStarts(Overlay& overlay) {
  overlay.SetMessage(OverlayPlace::kCentre, {});
  overlay.SetMessage(OverlayPlace::kTop, {});
}

bool PageFameKey(Overlay& overlay, KeyId key, bool down) {
  PageFame& fame = Fame();
  if (fame.flow.Screen() == FameScreen::kNone) return false;
  const std::optional<FameCommand> command = FameCommandOfKey(KeyNames()[key]);
  if (!command) return false;
  // The release of a command's key is taken too, but only the press carries the command out.
  if (!down) return true;
  const FameStep step = fame.flow.Command(*command);
  switch (step.what) {
    case FameDo::kPlayAgain: PageFameDo("again", ""); return true;
    // A replay, as a shared link plays: the page goes to the game's link.
    case FameDo::kReplay: PageFameDo("replay", step.game->keys.c_str()); return true;
    // Sharing leaves the player on the screen, so it goes on to redraw; playing again and
    // replaying return without that.
    case FameDo::kShare: PageFameDo("share", step.game->keys.c_str()); break;
    case FameDo::kQuit:
    case FameDo::kResume:
    case FameDo::kCopyPath:
    case FameDo::kNothing: break;
  }
  Show(overlay);
  return true;
}

std::string PageFameJson() {
  const PageFame& fame = Fame();
  const FameScreen screen = fame.flow.Screen();
  // JsonString brings the text's own quotes, so none are added around it here.
  return std::string("{\"screen\":\"") +
         (screen == FameScreen::kEnd ? "end" : screen == FameScreen::kList ? "list" : "none") +
         "\",\"kept\":" + std::to_string(fame.hall.size()) + ",\"text\":" + JsonString(fame.flow.Text()) + "}";
}
