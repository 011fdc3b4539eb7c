/*
 * Decides for each key press whether the window acts on it and whether the machine sees it. Down
 * records its verdict by scancode, and Up answers from that record instead of the modifiers.
 */
#include "host/sdl/host_keys.h"

#include <SDL_keyboard.h>

namespace {

HostAction ActionOf(int scancode, uint16_t modifiers) {
  const bool alt = (modifiers & KMOD_ALT) != 0;
  switch (scancode) {
    // F11 and F12 act whatever the modifiers.
    case SDL_SCANCODE_F11: return HostAction::Fullscreen;
    case SDL_SCANCODE_F12: return HostAction::Screenshot;
    case SDL_SCANCODE_UP: return alt ? HostAction::VolumeUp : HostAction::None;
    case SDL_SCANCODE_DOWN: return alt ? HostAction::VolumeDown : HostAction::None;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return alt ? HostAction::Fullscreen : HostAction::None;
    case SDL_SCANCODE_PAUSE: return alt ? HostAction::Pause : HostAction::None;
    case SDL_SCANCODE_M: return alt ? HostAction::Mute : HostAction::None;
    default: return HostAction::None;
  }
}

}  // namespace

KeyVerdict HostKeys::Down(int scancode, uint16_t modifiers) {
  if (scancode < 0 || scancode >= kScancodes) return {HostAction::None, false};
  KeyVerdict verdict{ActionOf(scancode, modifiers), true};
  if (replaying_ && verdict.action == HostAction::None && scancode == SDL_SCANCODE_ESCAPE) {
    verdict.action = HostAction::End;
  }
  verdict.to_machine = verdict.action == HostAction::None && !replaying_;
  // With Alt+Up, Alt may be let go first; the record still keeps Up's release from the machine,
  // which never saw the press.
  kept_[scancode] = !verdict.to_machine;
  return verdict;
}

KeyVerdict HostKeys::Up(int scancode) {
  if (scancode < 0 || scancode >= kScancodes) return {HostAction::None, false};
  const bool kept = kept_[scancode];
  // Cleared so that the next press starts afresh.
  kept_[scancode] = false;
  return {HostAction::None, !kept && !replaying_};
}

std::string WindowTitle(bool paused, bool muted, const Language& words) {
  std::string title = "Paddle13";
  if (paused) title = title + " - " + words[Word::TitlePaused];
  // The first state follows a dash, a second one a comma.
  if (muted) title = title + (paused ? ", " : " - ") + words[Word::TitleMuted];
  return title;
}
