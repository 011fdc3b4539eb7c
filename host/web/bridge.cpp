// The module's side of the page's boundary: each EM_JS below is a call into
// the page's script (host/web/page/bridge.js keeps what they reach, as
// Module.bridge), and each export is a call the page makes, with a line on
// what it carries.
#include "host/web/bridge.h"

#include <emscripten.h>

#include <cstdint>
#include <string>

#include "host/web/page_fame.h"
#include "host/web/page_files.h"
#include "host/web/web_host.h"

namespace {

EM_JS(void, JsLearnFacts, (int width, int height, double pixel_aspect, int text_rows, int sample_rate,
                           double largest_picture, const char* recording, double largest_script), {
  Module.bridge.learnFacts({width: width, height: height, pixelAspect: pixel_aspect, textRows: text_rows,
                            sampleRate: sample_rate, largestPicture: largest_picture,
                            recording: UTF8ToString(recording), largestScript: largest_script});
});
EM_JS(void, JsLearnControl, (const char* name, int number), { Module.bridge.learnControl(UTF8ToString(name), number); });
EM_JS(int, JsHidden, (), { return document.hidden ? 1 : 0; });
EM_JS(void, JsTellState, (int paused, int muted, int volume, int counting), {
  Module.bridge.tellState({paused: paused !== 0, muted: muted !== 0, volume: volume, countingFrames: counting !== 0});
});
EM_JS(void, JsToggleFullscreen, (), { Module.bridge.toggleFullscreen(); });
// Through the page's loader when it counts what arrives.
EM_ASYNC_JS(int, JsFetchFile, (const char* url, const char* path), {
  try {
    const bytes = await Module.bridge.fetchFile(UTF8ToString(url));
    if (!bytes) return 0;
    Module.bridge.writeFile(UTF8ToString(path), new Uint8Array(bytes));
    return 1;
  } catch (e) {
    return 0;
  }
});
EM_JS(void, JsPutRows, (const uint32_t* rgba, int y0, int y1, int x0, int x1), {
  Module.bridge.screen.putRows(HEAPU32, rgba >> 2, y0, y1, x0, x1);
});
EM_JS(void, JsMarkFirstPicture, (), { performance.mark("paddle13-first-picture"); });
EM_JS(void, JsQueueSamples, (const float* samples, int count, double first), {
  Module.bridge.sound.queue(HEAPF32.subarray(samples >> 2, (samples >> 2) + count), first);
});
EM_JS(void, JsPrintLine, (int fd, const char* text), { (fd === 2 ? console.error : console.log)(UTF8ToString(text)); });
EM_JS(void, JsKeepGame, (const char* name, const char* text, int removed), {
  Module.bridge.keepGame(UTF8ToString(name), removed ? null : UTF8ToString(text));
});
EM_JS(void, JsFameDo, (const char* what, const char* keys), { Module.bridge.fameDo(UTF8ToString(what), UTF8ToString(keys)); });
// A frame's yield is ended by the page's own animation frame callback, after
// it has read the gamepads: the machine then runs up to the frame's time and
// draws before it yields again, in the same frame. The next task is reached
// through a message: chained timers are held to 4 ms each.
EM_ASYNC_JS(void, JsYield, (int when), { await Module.bridge.machineYield(when); });
EM_JS(void, JsWakeUp, (), { Module.bridge.machineWake(); });
EM_JS(double, JsNowMs, (), { return performance.now(); });

}  // namespace

void PageLearnFacts(int width, int height, double pixel_aspect, int text_rows, int sample_rate,
                    double largest_picture, const char* recording, double largest_script) {
  JsLearnFacts(width, height, pixel_aspect, text_rows, sample_rate, largest_picture, recording, largest_script);
}
void PageLearnControl(const char* name, int number) { JsLearnControl(name, number); }
bool PageHidden() { return JsHidden() != 0; }
void PageTellState(bool paused, bool muted, int volume, bool counting_frames) {
  JsTellState(paused, muted, volume, counting_frames);
}
void PageToggleFullscreen() { JsToggleFullscreen(); }
bool PageFetchFile(const char* url, const char* path) { return JsFetchFile(url, path) != 0; }
void PagePutRows(const uint32_t* rgba, int y0, int y1, int x0, int x1) { JsPutRows(rgba, y0, y1, x0, x1); }
void PageMarkFirstPicture() { JsMarkFirstPicture(); }
void PageQueueSamples(const float* samples, int count, double first) { JsQueueSamples(samples, count, first); }
void PagePrintLine(int fd, const char* text) { JsPrintLine(fd, text); }
void PageKeepGame(const char* name, const char* text, bool removed) { JsKeepGame(name, text, removed ? 1 : 0); }
void PageFameDo(const char* what, const char* keys) { JsFameDo(what, keys); }
void PageYield(PageResume when) { JsYield(static_cast<int>(when)); }
void PageWakeUp() { JsWakeUp(); }
double PageNowMs() { return JsNowMs(); }

extern "C" {

// Plays the program once on the page's clock, writing the run's trace to
// trace_path (none when empty); returns its exit code.
EMSCRIPTEN_KEEPALIVE int web_play(const char* trace_path) { return PagePlay(trace_path); }

#if PADDLE13_PAGE_REPLAY
// Replays the key script at keys_path, paced at the speed it was played or as
// fast as it goes, writing the run's trace to trace_path (none when empty);
// returns the exit code, or 2 when the script cannot be read (web_problem
// says why).
EMSCRIPTEN_KEEPALIVE int web_replay(const char* keys_path, const char* trace_path, int paced) {
  return PageReplay(keys_path, trace_path, paced != 0);
}
// Replays the game of a link's "#keys=" value, kept in the file at
// link_path, as web_replay does; 2 when the link cannot be read (web_problem
// says why).
EMSCRIPTEN_KEEPALIVE int web_replay_link(const char* link_path, const char* trace_path, int paced) {
  return PageReplayLink(link_path, trace_path, paced != 0);
}
// Why the last replay could not start: the script and its line, or the file.
EMSCRIPTEN_KEEPALIVE const char* web_problem() { return PageReplayProblem(); }
#endif

// A key of the keyboard went down or up, by its control number, with Alt or
// with no modifier at all (plain): 1 when the page is to keep the browser
// from acting on it.
EMSCRIPTEN_KEEPALIVE int web_key(int control, int down, int alt, int plain) {
  return PageKey(control, down != 0, alt != 0, plain != 0) ? 1 : 0;
}

// A control of the page's table went down or up (a touch zone, a pad's
// button, the End button); 1 when it holds a key of the PC's.
EMSCRIPTEN_KEEPALIVE int web_control(int control, int down) { return PageControl(control, down != 0) ? 1 : 0; }

// A button of the page's own or a pad's, by the host table's name ("PauseButton",
// "MuteButton", "FullscreenButton", pad "Start"); 1 when the table has it.
EMSCRIPTEN_KEEPALIVE int web_host_input(int pad, const char* name) { return PageHostInput(pad != 0, name) ? 1 : 0; }

// The sound as the player left it on an earlier visit, or as the slider sets it.
EMSCRIPTEN_KEEPALIVE void web_set_sound(int muted, int volume) { PageSetSound(muted != 0, volume); }

// The page lost the keyboard or went out of sight: every held key comes up.
EMSCRIPTEN_KEEPALIVE void web_release_controls() { PageReleaseControls(); }

// The page's animation frame while the machine is not waiting for it: the
// screen's changes and the sound made since the last. (A machine waiting for
// the frame draws them itself once it has reached the frame's time.)
EMSCRIPTEN_KEEPALIVE void web_animation_frame() { PageAnimationFrame(); }

// The player pauses (on) or goes on, a game or a replay at its own speed.
EMSCRIPTEN_KEEPALIVE void web_pause(int on) { PageSetPlayerPause(on != 0); }

// The page is in sight or not, has the keyboard or not.
EMSCRIPTEN_KEEPALIVE void web_page_seen(int visible, int focused) { PageSeen(visible != 0, focused != 0); }

// Ends the running program the orderly way.
EMSCRIPTEN_KEEPALIVE void web_request_end() { PageRequestEnd(); }

// A picture the player chose: why the game would not draw it, or empty when it
// would, and then it is the picture of the next run.
EMSCRIPTEN_KEEPALIVE const char* web_use_picture(const uint8_t* bytes, int count) { return PageUsePicture(bytes, count); }

// The console lines on the text screen at the end of the last run.
EMSCRIPTEN_KEEPALIVE const char* web_text_screen() { return PageTextScreen(); }

// The end state of the last run, as the trace's exit event; empty before one ended.
EMSCRIPTEN_KEEPALIVE const char* web_exit() { return PageExitLine(); }

// The host's words in the language of the tag ("fr"), or English: its texts
// by name and every language there is, as JSON; what the module draws itself
// (the pause sign) says them from now on.
EMSCRIPTEN_KEEPALIVE const char* web_words(const char* tag) { return PageWords(tag); }

// The game's state as the trace's frames give it, and the host's, for the curious.
EMSCRIPTEN_KEEPALIVE const char* web_game_state() { return PageGameState(); }

// An entry of the page's database of kept games, before the first game.
EMSCRIPTEN_KEEPALIVE void web_fame_add(const char* name, const char* text) { PageFameAdd(name, text); }
// Every entry has been handed in: the hall of fame reads them.
EMSCRIPTEN_KEEPALIVE void web_fame_loaded() { PageFameLoaded(); }

// The bytes of the file at path and their count, or null when there is none;
// they stay where they are until the file next changes.
EMSCRIPTEN_KEEPALIVE const uint8_t* web_file_bytes(const char* path, uint32_t* count) {
  return PageFileBytes(path, count);
}

// Puts count bytes at path, a new file or one written over; false when its folder is not there.
EMSCRIPTEN_KEEPALIVE int web_file_put(const char* path, const uint8_t* bytes, uint32_t count) {
  return PageFilePut(path, bytes, count) ? 1 : 0;
}

}  // extern "C"

int main() {
  PageStart();
  return 0;
}
