#include "host/sdl/window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "host/sdl/window_clock.h"
#include "host/sdl/window_events.h"
#include "host/sdl/window_icon.h"

namespace {

// The machine may run this far ahead of real time (its clock's lead is a
// millisecond), so a scan-out is there to show this much before its time;
// if it is not, one more look comes a little after its time.
constexpr MachineTime kLookAhead = 500 * kPicosecondsPerMicrosecond;
constexpr MachineTime kLookAgainAfter = 300 * kPicosecondsPerMicrosecond;

// Updates of more pixels than this go through SDL's shared memory and its
// wait: in the requests they would cost the connection more than the wait.
constexpr int kMostPutPixels = 0x10000;

bool EightBitLanes(const SDL_PixelFormat* f) {
  auto lane = [](Uint32 mask) { return mask == 0xFFu || mask == 0xFF00u || mask == 0xFF0000u || mask == 0xFF000000u; };
  return f->BytesPerPixel == 4 && lane(f->Rmask) && lane(f->Gmask) && lane(f->Bmask);
}


}  // namespace

void Window::Configure(int scale, int default_most, bool fullscreen) {
  requested_scale_ = scale;
  default_most_scale_ = default_most;
  fullscreen_ = fullscreen;
}

void Window::FitToScreen() {
  if (fitted_) return;
  fitted_ = true;
  SDL_Rect usable{};
  const bool known = SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
  const int most = requested_scale_ > 0 ? requested_scale_ : default_most_scale_;
  const int scale = known ? FittingScale(requested_scale_, default_most_scale_, usable.w, usable.h) : most;
  width_ = scale * kMode13hWidth;
  height_ = FourByThreeHeight(width_);
  if (requested_scale_ > scale) {
    std::fprintf(stderr, "paddle13: --scale %d is larger than the screen's %d x %d; the window opens at --scale %d\n",
                 requested_scale_, usable.w, usable.h, scale);
  }
  if (!known) return;
  // Centred in what the panels leave free, the title bar's room above it.
  x_ = usable.x + std::max(0, (usable.w - width_) / 2);
  const int room = std::max(0, usable.h - height_ - kWindowFrameAllowance);
  y_ = usable.y + std::min(kWindowFrameAllowance, usable.h - height_) + room / 2;
  y_ = std::max(y_, usable.y);
}

void Window::FitFrame() {
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_Rect usable{};
  if (framed_ || fullscreen_ || SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0 ||
      top + left + bottom + right == 0 || SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window_), &usable) != 0) {
    return;
  }
  framed_ = true;
  SDL_Rect at{};
  SDL_GetWindowPosition(window_, &at.x, &at.y);
  const auto whole = [&](int x, int y, int w, int h) {
    return x - left >= usable.x && y - top >= usable.y && x + w + right <= usable.x + usable.w &&
           y + h + bottom <= usable.y + usable.h;
  };
  if (whole(at.x, at.y, width_, height_)) return;
  // The frame as the window manager draws it, now known, is what must fit:
  // a default window is made smaller for it, and either is set inside.
  if (requested_scale_ == 0) {
    for (int scale = width_ / kMode13hWidth; scale > 1 && !whole(usable.x + left, usable.y + top, width_, height_);) {
      width_ = --scale * kMode13hWidth;
      height_ = FourByThreeHeight(width_);
    }
  }
  x_ = usable.x + left + std::max(0, (usable.w - width_ - left - right) / 2);
  y_ = usable.y + top + std::max(0, (usable.h - height_ - top - bottom) / 2);
  SDL_SetWindowSize(window_, width_, height_);
  SDL_SetWindowPosition(window_, x_, y_);
}

void Window::SetTitle(const std::string& title) {
  title_ = title;
  // A parked window is still on the screen, its title in sight.
  if (SDL_Window* shown = window_ ? window_ : parked_) SDL_SetWindowTitle(shown, title_.c_str());
}

bool Window::Open() {
  if (window_) return true;
  if (parked_) {
    // As it was left, fullscreen or not.
    window_ = std::exchange(parked_, nullptr);
  } else {
    FitToScreen();
    window_ = SDL_CreateWindow(title_.c_str(), x_, y_, width_, height_, SDL_WINDOW_RESIZABLE);
    if (!window_) {
      std::fprintf(stderr, "paddle13: cannot open the window: %s\n", SDL_GetError());
      return false;
    }
    SetGameIcon(window_);
    FitFrame();
    if (fullscreen_) {
      fullscreen_ = false;
      SetFullscreen(true);
    }
    SDL_SetWindowMinimumSize(window_, std::min(width_, kMode13hWidth + 2 * kCaptureBorder),
                             std::min(height_, kMode13hHeight + 2 * kCaptureBorder));
  }
  event_fd_ = WindowEventDescriptor(window_);
  CatchDisplayLoss(window_);
  surface_ = nullptr;
  if (EnsureSurface()) SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 0, 0, 0));
  have_shown_ = false;
  looked_frame_ = MachineScanOutFrameAt(clock_.PacedNow()) - 1;
  looking_again_ = false;
  timing_.Add("window %lld", MicrosOf(WindowNow()));
  return true;
}

bool Window::OpenStill() {
  if (!Open()) return false;
  have_shown_ = presenter_.HasShown() && EnsureSurface();
  presenter_.RedrawAll();
  RedrawAll();
  return true;
}

WindowPlace Window::Place() const {
  if (!window_) return last_place_;
  WindowPlace place;
  SDL_GetWindowPosition(window_, &place.x, &place.y);
  SDL_GetWindowSize(window_, &place.w, &place.h);
  place.fullscreen = fullscreen_ && WindowManagerRunning(window_);
  return place;
}

void Window::Park() {
  if (!window_) return;
  last_place_ = Place();
  put_.Detach();
  if (staging_) SDL_FreeSurface(staging_);
  // Black, as a monitor is while the adapter changes modes.
  if (SDL_Surface* surface = SDL_GetWindowSurface(window_)) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window_);
  }
  parked_ = std::exchange(window_, nullptr);
  event_fd_ = -1;
  surface_ = nullptr;
  staging_ = nullptr;
  have_shown_ = false;
}

void Window::Close() {
  Park();
  if (parked_) SDL_DestroyWindow(std::exchange(parked_, nullptr));
}

bool Window::EventsQueued() const { return window_ && WindowEventsQueued(window_); }

void Window::ToggleFullscreen() {
  if (!window_) return;
  SetFullscreen(!fullscreen_);
  OnSizeChanged();
}

void Window::SetFullscreen(bool full) {
  if (full && !fullscreen_) {
    SDL_GetWindowPosition(window_, &windowed_x_, &windowed_y_);
    SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
  }
  fullscreen_ = full;
  if (WindowManagerRunning(window_)) {
    SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return;
  }
  // Without a window manager a fullscreen request goes unheeded while SDL
  // takes the window to be the display's size, and coming back nothing puts
  // the old size back: the window covers the display itself, and returns.
  SDL_Rect bounds{};
  if (full && SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &bounds) == 0) {
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
  } else if (!full) {
    SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
    SDL_SetWindowPosition(window_, windowed_x_, windowed_y_);
  }
}

void Window::OnSizeChanged() {
  put_.Detach();
  surface_ = nullptr;
  presenter_.RedrawAll();
  Present(-1);
}

void Window::OnExposed() {
  // The window manager tells of its frame once it has put the window in one.
  FitFrame();
  if (surface_ && have_shown_) SDL_UpdateWindowSurface(window_);
}

// The window's framebuffer goes away with every size change; fetch it anew.
bool Window::EnsureSurface() {
  if (surface_) return true;
  surface_ = SDL_GetWindowSurface(window_);
  if (!surface_) {
    std::fprintf(stderr, "paddle13: no window surface: %s\n", SDL_GetError());
    return false;
  }
  put_.Attach(window_, surface_);
  if (staging_) SDL_FreeSurface(staging_);
  staging_ = nullptr;
  if (!EightBitLanes(surface_->format)) {
    staging_ = SDL_CreateRGBSurfaceWithFormat(0, surface_->w, surface_->h, 32, SDL_PIXELFORMAT_XRGB8888);
  }
  scaler_.SetLayout(LayoutFor(surface_->w, surface_->h));
  const SDL_PixelFormat* format = DrawTarget()->format;
  format_ = {format->Rshift, format->Gshift, format->Bshift, 0};
  presenter_.SetFormat(format_);
  return true;
}

// Draws a part of the picture, overlay and all, into the target.
void Window::DrawPicture(const PixelRect& area) {
  SDL_Surface* target = DrawTarget();
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  const uint32_t* picture = presenter_.Frame() + kCaptureBorder * kCaptureWidth + kCaptureBorder;
  scaler_.Draw(picture, kCaptureWidth, area, static_cast<uint32_t*>(target->pixels), target->pitch / 4);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
}

void Window::RedrawAll() {
  if (!window_ || !have_shown_ || !EnsureSurface()) return;
  SDL_Surface* target = DrawTarget();
  const ScreenLayout& layout = scaler_.Layout();
  SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  SDL_Rect border{layout.border.x, layout.border.y, layout.border.w, layout.border.h};
  SDL_FillRect(target, &border, presenter_.BorderPixel());
  DrawPicture(layout.picture);
  if (staging_) SDL_BlitSurface(staging_, nullptr, surface_, nullptr);
  SDL_UpdateWindowSurface(window_);
}

void Window::SetMessage(OverlayPlace place, std::string_view text) {
  presenter_.SetMessage(place, text);
  Present(-1);
}

// Only the rows that differ from what the window shows, and nothing at all
// when none does.
void Window::Present(HostTime scanned) {
  if (!window_ || !have_shown_ || !EnsureSurface() || !presenter_.HasUpdate()) return;
  if (presenter_.TakeUpdate(runs_)) {
    RedrawAll();
    if (scanned >= 0) timing_.Add("frame %lld %lld full", MicrosOf(WindowNow()), MicrosOf(scanned));
    return;
  }
  rects_.clear();
  int pixels = 0;
  std::string rows;
  for (const RowRun& run : runs_) {
    // The border changes only with a whole redraw; the runs lie in the picture.
    const int y0 = std::max(run.y0 - kCaptureBorder, 0);
    const int y1 = std::min(run.y1 - kCaptureBorder, kMode13hHeight);
    const int x0 = std::max(run.x0 - kCaptureBorder, 0);
    const int x1 = std::min(run.x1 - kCaptureBorder, kMode13hWidth);
    if (y1 <= y0 || x1 <= x0) continue;
    const PixelRect area = scaler_.Affected(x0, x1, y0, y1);
    if (area.w == 0) continue;
    DrawPicture(area);
    rects_.push_back({area.x, area.y, area.w, area.h});
    pixels += area.w * area.h;
    if (timing_.Enabled()) rows += " " + std::to_string(y0) + "-" + std::to_string(y1 - 1);
  }
  if (!rects_.empty()) {
    if (staging_) {
      for (SDL_Rect r : rects_) SDL_BlitSurface(staging_, &r, surface_, &r);
    }
    const int count = static_cast<int>(rects_.size());
    if (pixels > kMostPutPixels || !put_.Put(rects_.data(), count)) SDL_UpdateWindowSurfaceRects(window_, rects_.data(), count);
  }
  if (scanned >= 0) {
    timing_.Add("frame %lld %lld%s", MicrosOf(WindowNow()), MicrosOf(scanned), rows.c_str());
  }
}

// Taken in at once, while the machine holds the scan-out still: the look
// then only draws what it changed.
void Window::OnScanOut(MachineTime t, const ScanOut& scan) {
  presenter_.Show(scan);
  incoming_time_ = t;
  incoming_new_ = true;
}

// Shows the latest scan-out if it is one not shown yet; false if none was new.
bool Window::TakeScanOut() {
  if (!incoming_new_) return false;
  incoming_new_ = false;
  if (window_ && EnsureSurface()) have_shown_ = true;
  Present(clock_.WhenReached(incoming_time_));
  if (frame_shown_ && window_ && have_shown_) frame_shown_(WindowNow());
  if (window_ && have_shown_ && !first_presented_) {
    first_presented_ = true;
    timing_.Add("first_frame %lld", MicrosOf(WindowNow()));
  }
  return true;
}

void Window::LookAtScanOuts() {
  if (!window_ || !clock_.Booted()) return;
  const MachineTime now = clock_.PacedNow();
  const int64_t due = MachineScanOutFrameAt(now + kLookAhead);
  if (due <= looked_frame_) return;
  if (!TakeScanOut() && !looking_again_ && MachineScanOutStart(due) > now) {
    looking_again_ = true;
    return;
  }
  looking_again_ = false;
  looked_frame_ = due;
}

HostTime Window::NextLook() {
  if (!window_ || !clock_.Booted()) return kNever;
  if (looking_again_) return clock_.WhenReached(MachineScanOutStart(looked_frame_ + 1) + kLookAgainAfter);
  return clock_.WhenReached(MachineScanOutStart(looked_frame_ + 1) - kLookAhead);
}
