#pragma once
// The page's hall of fame: the games kept in the browser's IndexedDB, which
// the page reads once at its start and hands in, mirrored in the module,
// where the hall of fame of every host decides what is kept and where a
// game places; the end screen and the list drawn by the overlay over the
// game's last picture.
#include <cstdint>
#include <string>

#include "host/common/keys.h"
#include "host/common/overlay_notes.h"
#include "platform/machine.h"

// Before the first game: an entry the page's database holds.
void PageFameAdd(const char* name, const char* text);
// The page has handed in every entry: the hall of fame reads them, each one
// skipped said on the console.
void PageFameLoaded();
// A game played on the page is over (keys: its key script; end: the machine
// time then): it is kept, and its end screen shows over the picture.
void PageFameGameEnded(Overlay& overlay, const std::string& keys, MachineTime end);
// A run starts: the screens give way to it.
void PageFameRunStarts(Overlay& overlay);
// A PC key while no run is under way; true when the screens took it.
bool PageFameKey(Overlay& overlay, KeyId key, bool down);
// The screens as the page's tests read them: {"screen":"none"|"end"|"list",
// "kept":N,"text":...}.
std::string PageFameJson();
