#pragma once
// The game's window while the program is in graphics mode: it hears each
// scan-out as the machine makes it, on the window's own thread, looks at
// the latest on the VGA timeline once the machine has caught up with its
// time, and draws what the presenter says changed,
// the overlay included, scaled to the window's size, into the window's own
// framebuffer. Used by the window's thread only.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/common/changed_rows.h"
#include "host/common/overlay_notes.h"
#include "host/common/paced_clock.h"
#include "host/common/presenter.h"
#include "host/common/screen_capture.h"
#include "host/sdl/display_put.h"
#include "host/sdl/picture_scaler.h"
#include "host/sdl/timing_log.h"
#include "platform/host.h"

// Where a window stood, to open the next one in its place.
struct WindowPlace {
  int x = SDL_WINDOWPOS_CENTERED;
  int y = SDL_WINDOWPOS_CENTERED;
  int w = kDefaultWindowWidth;
  int h = kDefaultWindowHeight;
  bool fullscreen = false;  // by the window manager's fullscreen
};

class Window final : public MachineObserver, public Overlay {
 public:
  Window(PacedClock& clock, TimingLog& timing) : clock_(clock), timing_(timing) {}
  ~Window() override { Close(); }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // The scale the window opens at (0: the largest of 1 to default_most that
  // fits the screen), and whether it opens fullscreen.
  void Configure(int scale, int default_most, bool fullscreen);
  // Opens the window, black until the first scan-out; false (said on stderr)
  // when it cannot be opened. Once the machine has booted.
  bool Open();
  // The program left graphics mode: the window stays on the screen, black,
  // and shows no more scan-outs; the next Open takes it up again, and the
  // last text screen is drawn in it, so that the game never has two windows.
  void Park();
  // The parked window, or null.
  SDL_Window* Parked() const { return parked_; }
  // Parks and destroys the window.
  void Close();
  // Opens the window (the parked one, if any) on the last scan-out shown,
  // which stays as it is (the program has ended); false (said on stderr)
  // when it cannot be opened.
  bool OpenStill();
  bool IsOpen() const { return window_ != nullptr; }
  // Where the window stands, or stood when it last closed.
  WindowPlace Place() const;
  // The display connection to sleep on, or -1 to wait through SDL.
  int EventDescriptor() const { return event_fd_; }
  // Whether the display connection holds events it read while the host drew.
  bool EventsQueued() const;

  void ToggleFullscreen();
  // Kept for the next window too, when the program leaves graphics mode and comes back.
  void SetTitle(const std::string& title);
  void OnSizeChanged();
  void OnExposed();

  // From the machine, on the window's thread: the latest scan-out, taken in for the next look.
  void OnScanOut(MachineTime t, const ScanOut& scan) override;
  // Shows the latest scan-out when one is due and not shown yet.
  void LookAtScanOuts();
  // The host's overlay: a message at a place, shown at once; empty clears it.
  void SetMessage(OverlayPlace place, std::string_view text) override;
  // Told each frame the window puts on the display.
  void OnFrameShown(std::function<void(HostTime)> shown) { frame_shown_ = std::move(shown); }
  // The game's picture as the window shows it, overlay left out: 8-bit RGB
  // at 4:3, the picture's size in the window but at least min_width wide;
  // false before the first scan-out.
  bool GamePicture(int min_width, std::vector<uint8_t>& rgb, int& width, int& height) const;
  // When to look next, or kNever: the time the machine must have caught up with.
  HostTime NextLook();

 private:
  // The window's size and place on the screen at its first opening.
  void FitToScreen();
  // Once the window manager has framed the window: the frame inside the
  // screen's usable area.
  void FitFrame();
  void SetFullscreen(bool full);
  bool EnsureSurface();
  SDL_Surface* DrawTarget() const { return staging_ ? staging_ : surface_; }
  void DrawPicture(const PixelRect& area);
  void RedrawAll();
  // Draws what the presenter has that the window does not show yet.
  void Present(HostTime scanned);
  bool TakeScanOut();

  PacedClock& clock_;
  TimingLog& timing_;
  std::function<void(HostTime)> frame_shown_;

  int requested_scale_ = 0;
  int default_most_scale_ = 1;
  bool fitted_ = false;
  bool framed_ = false;  // FitFrame has seen the frame
  int width_ = kDefaultWindowWidth;
  int height_ = kDefaultWindowHeight;
  int x_ = SDL_WINDOWPOS_CENTERED;
  int y_ = SDL_WINDOWPOS_CENTERED;
  bool fullscreen_ = false;
  std::string title_ = "Paddle13";
  // Where the window was before it went fullscreen, to come back to.
  int windowed_x_ = 0;
  int windowed_y_ = 0;
  int windowed_w_ = 0;
  int windowed_h_ = 0;
  WindowPlace last_place_;

  SDL_Window* window_ = nullptr;
  SDL_Window* parked_ = nullptr;    // on the screen, not showing scan-outs
  int event_fd_ = -1;
  SDL_Surface* surface_ = nullptr;  // the window's own framebuffer
  SDL_Surface* staging_ = nullptr;  // 32-bit stand-in when the window's format is not
  DisplayPut put_;                  // small updates of surface_, sent without a wait
  PictureScaler scaler_;
  bool have_shown_ = false;
  bool first_presented_ = false;

  Presenter presenter_;
  PixelFormat format_;  // the presenter's pixels
  MachineTime incoming_time_ = 0;  // of the latest scan-out
  bool incoming_new_ = false;      // the latest scan-out not looked at yet
  std::vector<RowRun> runs_;
  std::vector<SDL_Rect> rects_;

  // The last frame of the VGA timeline looked at, and whether the frame after
  // it is to be looked at again, not there at the first look.
  int64_t looked_frame_ = -1;
  bool looking_again_ = false;
};
