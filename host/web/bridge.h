#pragma once
// The page's one boundary with the module: every call the module makes into
// the page's script is declared here and made in bridge.cpp, which also holds
// every export the page calls; host/web/page/bridge.js is the script's side.
// Nothing else in the module names the page's script, nor it the module.
#include <cstdint>

// What the page must know of the machine before it lays itself out.
void PageLearnFacts(int width, int height, double pixel_aspect, int text_rows, int sample_rate,
                    double largest_picture, const char* recording, double largest_script);
// A control of the page's table and its number, by which the page calls it.
void PageLearnControl(const char* name, int number);
// Whether the page is out of sight (a tab in the background, minimised).
bool PageHidden();
// The host's own state changed: the pause, the sound, the frames gauge.
void PageTellState(bool paused, bool muted, int volume, bool counting_frames);
// The browser's fullscreen, on or off.
void PageToggleFullscreen();
// Fetches url beside the page into the file at path; false when it is not there.
bool PageFetchFile(const char* url, const char* path);
// Rows [y0, y1) of the picture of RGBA words, changed within columns [x0, x1).
void PagePutRows(const uint32_t* rgba, int y0, int y1, int x0, int x1);
// The program's own picture is on the page: the moment a load is measured to.
void PageMarkFirstPicture();
// Samples of the speaker's axis from sample number first on, not all silent.
void PageQueueSamples(const float* samples, int count, double first);
// A whole line of the program's output (fd 1) or of an error (fd 2).
void PagePrintLine(int fd, const char* text);
// A kept game's entry for the page's database: written (its text), or removed.
void PageKeepGame(const char* name, const char* text, bool removed);
// What the end screen or the hall of fame's list asks of the page: "again"
// (play again), "replay" or "share" the game whose key script is keys.
void PageFameDo(const char* what, const char* keys);

// How the machine gives the page back while it waits (Asyncify): its run is
// put aside, the page's event loop goes on, and the run picks up where it was
// when the page's animation frame comes, when the page's next task comes or
// when the host wakes it. Only the machine's own thread of control yields.
enum class PageResume {
  kAnimationFrame,  // at the page's next animation frame, before the page is drawn
  kNextTask,        // once the page has answered what waits for it
  kWoken,           // when PageWakeUp is called
};
void PageYield(PageResume when);
// Ends a kWoken yield under way; nothing when there is none.
void PageWakeUp();
// The page's monotonic clock (performance.now), in milliseconds.
double PageNowMs();
