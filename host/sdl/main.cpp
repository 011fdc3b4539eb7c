// paddle13: the game in a window. The virtual PC runs the program on the real
// clock in a thread of its own; the main thread owns the window, the input and
// the audio device. The machine never waits for the window: it leaves each
// scan-out in a mailbox, which the window thread looks into on the VGA
// timeline.
#include <SDL.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/startup.h"
#include "host/common/speaker_audio.h"
#include "host/common/machine_end.h"
#include "host/sdl/keyboard_map.h"
#include "host/sdl/picture_scaler.h"
#include "host/sdl/window_events.h"
#include "platform/clock.h"
#include "platform/firmware.h"
#include "platform/machine.h"
#include "platform/pit.h"
#include "platform/vga.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPixelsBytes = kPictureWidth * kPictureHeight;
constexpr int kDacBytes = 768;
constexpr int kAudioBufferSamples = 512;
// The audio callback renders the speaker as it was this long ago: one buffer
// of 10.7 ms, the band-limited step's reach and room for the device clock to
// wander before it is pulled back.
constexpr MachineTime kAudioLatency = 16 * kPicosecondsPerMillisecond;
constexpr MachineTime kAudioResyncThreshold = 2 * kPicosecondsPerMillisecond;

const Clock::time_point g_main_start = Clock::now();

int64_t MicrosSinceStart(Clock::time_point t = Clock::now()) {
  return std::chrono::duration_cast<std::chrono::microseconds>(t - g_main_start).count();
}

// Events that wake the window thread.
Uint32 g_user_event = 0;
enum UserCode : Sint32 { kModeEvent, kEndedEvent, kWakeEvent };

// Wakes the window thread from its own sleep; SDL's queue carries the event.
int g_wake_fd = -1;

void PushUserEvent(UserCode code, intptr_t value = 0) {
  SDL_Event event{};
  event.type = g_user_event;
  event.user.code = code;
  event.user.data1 = reinterpret_cast<void*>(value);
  SDL_PushEvent(&event);
  const uint64_t one = 1;
  if (g_wake_fd >= 0 && write(g_wake_fd, &one, sizeof one) < 0) {
    // A full counter still wakes the sleeper.
  }
}

// The machine's clock, as the other threads read it: it follows steady_clock
// from the boot on.
std::atomic<bool> g_booted{false};
Clock::time_point g_boot_time;

MachineTime MachineClockNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - g_boot_time).count() * 1000;
}

// A machine time as microseconds since main() on the steady clock.
int64_t MainMicrosOf(MachineTime t) { return MicrosSinceStart(g_boot_time) + t / kPicosecondsPerMicrosecond; }

std::atomic<int> g_signal_exit_code{0};

// The latest scan-out, handed from the machine's thread to the window's.
// The window thread knows when scan-outs happen (the VGA timeline is fixed
// from the boot on) and looks in then, so the machine never has to wake it
// through the X server.
struct Mailbox {
  std::mutex lock;
  uint64_t serial = 0;
  MachineTime time = 0;
  uint8_t pixels[kPixelsBytes] = {};
  uint8_t dac[kDacBytes] = {};
  uint8_t border = 0;
  bool display_enabled = true;
};
Mailbox g_mailbox;
std::atomic<uint64_t> g_mailbox_serial{0};

struct SpeakerEvent {
  MachineTime t;
  bool on;
  uint32_t divisor;
};

struct AudioOutput {
  SDL_AudioDeviceID device = 0;
  std::mutex lock;
  std::vector<SpeakerEvent> pending;
  // Used by the audio thread only.
  std::optional<SpeakerRenderer> renderer;
  std::vector<float> block;
};
AudioOutput g_audio;

void AudioCallback(void*, Uint8* stream, int length) {
  const size_t count = static_cast<size_t>(length) / sizeof(int16_t);
  auto* out = reinterpret_cast<int16_t*>(stream);
  if (!g_booted.load(std::memory_order_acquire)) {
    std::memset(stream, 0, static_cast<size_t>(length));
    return;
  }
  const MachineTime target = MachineClockNow() - kAudioLatency;
  if (!g_audio.renderer) g_audio.renderer.emplace(kSpeakerSampleRate, target);
  SpeakerRenderer& renderer = *g_audio.renderer;
  {
    std::lock_guard guard(g_audio.lock);
    for (const SpeakerEvent& e : g_audio.pending) renderer.OnSpeaker(e.t, e.on, e.divisor);
    g_audio.pending.clear();
  }
  // The device's clock is not the machine's: pull the two together in
  // silence, never inside a tone.
  const MachineTime drift = target - renderer.NextSampleTime();
  if ((drift > kAudioResyncThreshold || drift < -kAudioResyncThreshold) && renderer.Quiet()) {
    renderer.Resync(target);
  }
  g_audio.block.resize(count);
  renderer.Render(g_audio.block);
  SamplesToInt16(g_audio.block, std::span<int16_t>(out, count));
}

class HostObserver final : public MachineObserver {
 public:
  void OnScanOut(MachineTime t, const ScanOut& scan) override {
    {
      std::lock_guard guard(g_mailbox.lock);
      g_mailbox.time = t;
      std::memcpy(g_mailbox.pixels, scan.pixels, kPixelsBytes);
      std::memcpy(g_mailbox.dac, scan.dac, kDacBytes);
      g_mailbox.border = scan.border;
      g_mailbox.display_enabled = scan.display_enabled;
      ++g_mailbox.serial;
    }
    g_mailbox_serial.store(g_mailbox.serial, std::memory_order_release);
  }
  void OnVideoMode(MachineTime, uint8_t mode) override { PushUserEvent(kModeEvent, mode); }
  void OnSpeaker(MachineTime t, bool on, uint32_t divisor) override {
    if (g_audio.device == 0) return;
    std::lock_guard guard(g_audio.lock);
    g_audio.pending.push_back({t, on, divisor});
  }
};

// The timestamps behind the latency and start-up figures, kept when
// PADDLE13_TIMING_LOG names a file.
struct TimingLog {
  bool enabled = false;
  std::vector<std::string> lines;

  template <typename... Args>
  void Add(const char* format, Args... args) {
    if (!enabled) return;
    char line[256];
    std::snprintf(line, sizeof line, format, args...);
    lines.emplace_back(line);
  }
};
TimingLog g_timing;

// Microseconds from the process's start (as the kernel counts it, to its
// clock tick) to main().
int64_t ProcessAgeAtMainUs() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  // Field 22, starttime, counted from the state field (3).
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  const double ticks = std::strtod(field.c_str(), nullptr);
  timespec boot{};
  clock_gettime(CLOCK_BOOTTIME, &boot);
  const double now_us = static_cast<double>(boot.tv_sec) * 1e6 + static_cast<double>(boot.tv_nsec) / 1e3;
  const double start_us = ticks * 1e6 / static_cast<double>(sysconf(_SC_CLK_TCK));
  const double since_main_us = static_cast<double>(MicrosSinceStart());
  return static_cast<int64_t>(now_us - start_us - since_main_us);
}

// The window, its surface and what it shows.
struct Screen {
  SDL_Window* window = nullptr;
  int event_fd = -1;                // the display connection, or -1 to wait through SDL
  SDL_Surface* surface = nullptr;   // the window's own framebuffer
  SDL_Surface* staging = nullptr;   // 32-bit stand-in when the window's format is not
  PictureScaler scaler;
  bool full_redraw = true;
  bool have_shown = false;
  bool first_presented = false;
  uint8_t pixels[kPixelsBytes] = {};
  uint8_t dac[kDacBytes] = {};
  uint8_t border = 0;
  bool display_enabled = true;
  uint32_t palette[256] = {};
};
Screen g_screen;
uint8_t g_incoming_pixels[kPixelsBytes];
MachineTime g_incoming_time = 0;
uint8_t g_incoming_dac[kDacBytes];

bool EightBitLanes(const SDL_PixelFormat* f) {
  auto lane = [](Uint32 mask) { return mask == 0xFFu || mask == 0xFF00u || mask == 0xFF0000u || mask == 0xFF000000u; };
  return f->BytesPerPixel == 4 && lane(f->Rmask) && lane(f->Gmask) && lane(f->Bmask);
}

SDL_Surface* DrawTarget() { return g_screen.staging ? g_screen.staging : g_screen.surface; }

// The window's framebuffer goes away with every size change; fetch it anew.
bool EnsureSurface() {
  if (g_screen.surface) return true;
  g_screen.surface = SDL_GetWindowSurface(g_screen.window);
  if (!g_screen.surface) {
    std::fprintf(stderr, "paddle13: no window surface: %s\n", SDL_GetError());
    return false;
  }
  if (g_screen.staging) SDL_FreeSurface(g_screen.staging);
  g_screen.staging = nullptr;
  if (!EightBitLanes(g_screen.surface->format)) {
    g_screen.staging = SDL_CreateRGBSurfaceWithFormat(0, g_screen.surface->w, g_screen.surface->h, 32,
                                                      SDL_PIXELFORMAT_XRGB8888);
  }
  g_screen.scaler.SetLayout(LayoutFor(g_screen.surface->w, g_screen.surface->h));
  g_screen.full_redraw = true;
  return true;
}

void SendRects(const std::vector<SDL_Rect>& rects) {
  if (rects.empty()) return;
  if (g_screen.staging) {
    for (SDL_Rect r : rects) SDL_BlitSurface(g_screen.staging, &r, g_screen.surface, &r);
  }
  SDL_UpdateWindowSurfaceRects(g_screen.window, rects.data(), static_cast<int>(rects.size()));
}

void BuildPalette() {
  const SDL_PixelFormat* format = DrawTarget()->format;
  for (int i = 0; i < 256; ++i) {
    auto eight = [&](int c) {
      const uint8_t v = g_screen.dac[i * 3 + c] & 0x3F;
      return static_cast<Uint8>((v << 2) | (v >> 4));
    };
    g_screen.palette[i] = SDL_MapRGB(format, eight(0), eight(1), eight(2));
  }
}

// Draws a part of the picture (or the border colour, while the attribute
// controller blanks the display) into the target.
void DrawPicture(const PixelRect& area) {
  SDL_Surface* target = DrawTarget();
  if (!g_screen.display_enabled) {
    SDL_Rect r{area.x, area.y, area.w, area.h};
    SDL_FillRect(target, &r, g_screen.palette[g_screen.border]);
    return;
  }
  if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
  g_screen.scaler.Draw(g_screen.pixels, g_screen.palette, area, static_cast<uint32_t*>(target->pixels),
                       target->pitch / 4);
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
}

void RedrawAll() {
  if (!g_screen.window || !g_screen.have_shown || !EnsureSurface()) return;
  SDL_Surface* target = DrawTarget();
  BuildPalette();
  const ScreenLayout& layout = g_screen.scaler.Layout();
  SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  SDL_Rect border{layout.border.x, layout.border.y, layout.border.w, layout.border.h};
  SDL_FillRect(target, &border, g_screen.palette[g_screen.border]);
  DrawPicture(layout.picture);
  if (g_screen.staging) SDL_BlitSurface(g_screen.staging, nullptr, g_screen.surface, nullptr);
  SDL_UpdateWindowSurface(g_screen.window);
  g_screen.full_redraw = false;
}

// Shows a scan-out: only the rows that differ from the last one shown, and
// nothing at all when none does.
void ShowScanOut(uint8_t border, bool display_enabled) {
  if (!g_screen.window || !EnsureSurface()) return;
  const bool full = g_screen.full_redraw || !g_screen.have_shown || border != g_screen.border ||
                    display_enabled != g_screen.display_enabled ||
                    std::memcmp(g_incoming_dac, g_screen.dac, kDacBytes) != 0;
  if (full) {
    std::memcpy(g_screen.pixels, g_incoming_pixels, kPixelsBytes);
    std::memcpy(g_screen.dac, g_incoming_dac, kDacBytes);
    g_screen.border = border;
    g_screen.display_enabled = display_enabled;
    g_screen.have_shown = true;
    RedrawAll();
    g_timing.Add("frame %lld %lld full", static_cast<long long>(MicrosSinceStart()),
                 static_cast<long long>(MainMicrosOf(g_incoming_time)));
    return;
  }
  // Runs of changed rows, each with the span of columns that changed in it.
  struct Run {
    int y0, y1, x0, x1;
  };
  std::vector<Run> runs;
  for (int y = 0; y < kPictureHeight; ++y) {
    const uint8_t* now = g_incoming_pixels + y * kPictureWidth;
    uint8_t* shown = g_screen.pixels + y * kPictureWidth;
    if (std::memcmp(now, shown, kPictureWidth) == 0) continue;
    int x0 = 0;
    while (now[x0] == shown[x0]) ++x0;
    int x1 = kPictureWidth;
    while (now[x1 - 1] == shown[x1 - 1]) --x1;
    std::memcpy(shown, now, kPictureWidth);
    if (!runs.empty() && runs.back().y1 == y) {
      Run& run = runs.back();
      run.y1 = y + 1;
      run.x0 = std::min(run.x0, x0);
      run.x1 = std::max(run.x1, x1);
    } else {
      runs.push_back({y, y + 1, x0, x1});
    }
  }
  if (runs.empty()) return;
  std::vector<SDL_Rect> rects;
  std::string rows;
  for (const Run& run : runs) {
    const PixelRect area = g_screen.scaler.Affected(run.x0, run.x1, run.y0, run.y1);
    if (area.w == 0) continue;
    DrawPicture(area);
    rects.push_back({area.x, area.y, area.w, area.h});
    if (g_timing.enabled) rows += " " + std::to_string(run.y0) + "-" + std::to_string(run.y1 - 1);
  }
  SendRects(rects);
  g_timing.Add("frame %lld %lld%s", static_cast<long long>(MicrosSinceStart()),
               static_cast<long long>(MainMicrosOf(g_incoming_time)), rows.c_str());
}

uint64_t g_taken_serial = 0;

// Shows the mailbox's scan-out if it is one not yet taken; false if none was new.
bool TakeScanOut() {
  if (g_mailbox_serial.load(std::memory_order_acquire) == g_taken_serial) return false;
  uint8_t border;
  bool enabled;
  {
    std::lock_guard guard(g_mailbox.lock);
    g_taken_serial = g_mailbox.serial;
    g_incoming_time = g_mailbox.time;
    std::memcpy(g_incoming_pixels, g_mailbox.pixels, kPixelsBytes);
    std::memcpy(g_incoming_dac, g_mailbox.dac, kDacBytes);
    border = g_mailbox.border;
    enabled = g_mailbox.display_enabled;
  }
  ShowScanOut(border, enabled);
  if (g_screen.window && g_screen.have_shown && !g_screen.first_presented) {
    g_screen.first_presented = true;
    g_timing.Add("first_frame %lld", static_cast<long long>(MicrosSinceStart()));
  }
  return true;
}

// The window thread looks into the mailbox this long after each scan-out's
// time, and again a few times a millisecond apart if the machine's thread has
// not got there yet.
constexpr MachineTime kLookDelay = 300 * kPicosecondsPerMicrosecond;
constexpr MachineTime kLookRetryDelay = 250 * kPicosecondsPerMicrosecond;
constexpr int kLookRetries = 8;
constexpr int64_t kNoLook = std::numeric_limits<int64_t>::max();
int64_t g_looked_frame = -1;
int g_look_retries = 0;
int64_t g_retry_at = 0;

// The last frame of the VGA timeline that started at or before t.
int64_t FrameAtOrBefore(MachineTime t) {
  const double frame_ps = static_cast<double>(kDotsPerLine) * kLinesPerFrame * kPicosecondsPerSecond / kDotClockHz;
  int64_t n = std::max<int64_t>(0, static_cast<int64_t>(static_cast<double>(t) / frame_ps));
  while (VgaFrameStart(n + 1) <= t) ++n;
  while (n > 0 && VgaFrameStart(n) > t) --n;
  return n;
}

// Takes the scan-out that is due, if any.
void LookAtScanOuts() {
  if (!g_screen.window || !g_booted.load(std::memory_order_acquire)) return;
  const MachineTime now = MachineClockNow();
  const int64_t due = FrameAtOrBefore(now - kLookDelay);
  if (due <= g_looked_frame) return;
  if (!TakeScanOut() && g_look_retries++ < kLookRetries) {
    g_retry_at = MainMicrosOf(now + kLookRetryDelay);
    return;
  }
  g_looked_frame = due;
  g_look_retries = 0;
}

// When to look into the mailbox next (microseconds since main()).
int64_t NextLookUs() {
  if (!g_screen.window || !g_booted.load(std::memory_order_acquire)) return kNoLook;
  if (g_look_retries > 0) return g_retry_at;
  return MainMicrosOf(VgaFrameStart(g_looked_frame + 1) + kLookDelay);
}

void OpenWindow() {
  if (g_screen.window) return;
  g_screen.window = SDL_CreateWindow("Paddle13", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kDefaultWindowWidth,
                                     kDefaultWindowHeight, SDL_WINDOW_RESIZABLE);
  if (!g_screen.window) {
    std::fprintf(stderr, "paddle13: cannot open the window: %s\n", SDL_GetError());
    MachineRequestEnd(1);
    return;
  }
  SDL_SetWindowMinimumSize(g_screen.window, kPictureWidth + 2 * kBorderPixels, kPictureHeight + 2 * kBorderPixels);
  g_screen.event_fd = WindowEventDescriptor(g_screen.window);
  g_screen.surface = nullptr;
  if (EnsureSurface()) {
    SDL_FillRect(g_screen.surface, nullptr, SDL_MapRGB(g_screen.surface->format, 0, 0, 0));
  }
  g_screen.have_shown = false;
  g_looked_frame = FrameAtOrBefore(MachineClockNow()) - 1;
  g_look_retries = 0;
  g_timing.Add("window %lld", static_cast<long long>(MicrosSinceStart()));
}

void CloseWindow() {
  if (!g_screen.window) return;
  if (g_screen.staging) SDL_FreeSurface(g_screen.staging);
  SDL_DestroyWindow(g_screen.window);
  g_screen.window = nullptr;
  g_screen.event_fd = -1;
  g_screen.surface = nullptr;
  g_screen.staging = nullptr;
  g_screen.have_shown = false;
}

void ToggleFullscreen() {
  if (!g_screen.window) return;
  const bool full = (SDL_GetWindowFlags(g_screen.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(g_screen.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  g_screen.surface = nullptr;
  g_screen.full_redraw = true;
  RedrawAll();
}

struct Input {
  Typematic keys;
  // Keys the host keeps for itself (F11, Enter of Alt+Enter), down and up.
  bool swallowed[Typematic::kScancodes] = {};
  std::vector<uint8_t> bytes;

  void Send() {
    if (bytes.empty()) return;
    MachinePostKeyBytes(bytes);
    bytes.clear();
  }
};
Input g_input;

void HandleKey(const SDL_KeyboardEvent& key) {
  const int scancode = key.keysym.scancode;
  if (scancode < 0 || scancode >= Typematic::kScancodes) return;
  const bool down = key.type == SDL_KEYDOWN;
  // The PC keyboard makes its own repeats; the desktop's are not the same rate.
  if (key.repeat) return;
  if (down) {
    const bool alt_enter = (scancode == SDL_SCANCODE_RETURN || scancode == SDL_SCANCODE_KP_ENTER) &&
                           (key.keysym.mod & KMOD_ALT) != 0;
    if (scancode == SDL_SCANCODE_F11 || alt_enter) {
      g_input.swallowed[scancode] = true;
      ToggleFullscreen();
      return;
    }
    g_timing.Add("key %lld %d down", static_cast<long long>(MicrosSinceStart()), scancode);
    g_input.keys.Press(scancode, MicrosSinceStart(), g_input.bytes);
  } else {
    if (g_input.swallowed[scancode]) {
      g_input.swallowed[scancode] = false;
      return;
    }
    g_timing.Add("key %lld %d up", static_cast<long long>(MicrosSinceStart()), scancode);
    g_input.keys.Release(scancode, g_input.bytes);
  }
  g_input.Send();
}

bool g_end_requested = false;

void RequestEnd(int code) {
  if (g_end_requested || !g_booted.load()) return;
  g_end_requested = true;
  MachineRequestEnd(code);
}

// Returns false once the machine has ended.
bool HandleEvent(const SDL_Event& e) {
  if (e.type == g_user_event) {
    switch (e.user.code) {
      case kModeEvent:
        if (reinterpret_cast<intptr_t>(e.user.data1) == kGraphicsMode) {
          OpenWindow();
        } else {
          CloseWindow();
        }
        break;
      case kEndedEvent: return false;
      default: break;
    }
    return true;
  }
  switch (e.type) {
    case SDL_QUIT: RequestEnd(0); break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: HandleKey(e.key); break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: RequestEnd(0); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          g_input.keys.ReleaseAll(g_input.bytes);
          g_input.Send();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          g_screen.surface = nullptr;
          g_screen.full_redraw = true;
          RedrawAll();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          if (g_screen.surface && g_screen.have_shown) SDL_UpdateWindowSurface(g_screen.window);
          break;
        default: break;
      }
      break;
    default: break;
  }
  return true;
}

// Sleeps until the time (microseconds since main()), an event of the window
// system, or a wake-up from another thread. Returns false once the machine
// has ended.
bool SleepUntil(int64_t wake_us) {
  const int64_t wait_us = wake_us == kNoLook ? -1 : std::max<int64_t>(0, wake_us - MicrosSinceStart());
  if (g_screen.window && g_screen.event_fd < 0) {
    SDL_Event event;
    const int got = wait_us < 0 ? SDL_WaitEvent(&event)
                                : SDL_WaitEventTimeout(&event, static_cast<int>((wait_us + 999) / 1000));
    return !got || HandleEvent(event);
  }
  pollfd fds[2] = {{g_wake_fd, POLLIN, 0}, {g_screen.event_fd, POLLIN, 0}};
  const nfds_t count = g_screen.window ? 2 : 1;
  timespec timeout{wait_us / 1'000'000, (wait_us % 1'000'000) * 1000};
  ppoll(fds, count, wait_us < 0 ? nullptr : &timeout, nullptr);
  if (fds[0].revents & POLLIN) {
    uint64_t count_read;
    if (read(g_wake_fd, &count_read, sizeof count_read) < 0) {
      // Already reset by an earlier read.
    }
  }
  return true;
}

void MachineThread(std::string self_path, HostObserver* observer, RunResult* result) {
  pthread_setname_np(pthread_self(), "machine");
  MachineConfig config;
  static RealClock clock;
  config.clock = &clock;
  config.self_path = std::move(self_path);
  config.observer = observer;
  g_boot_time = Clock::now();
  MachineBoot(config);
  g_booted.store(true, std::memory_order_release);
  PushUserEvent(kWakeEvent);
  *result = MachineRun(&ProgramMain);
  PushUserEvent(kEndedEvent);
}

// The machine's state at the end, for the tests that end it every way.
void WriteExitReport(const char* path, const RunResult& result) {
  FILE* f = std::fopen(path, "w");
  if (!f) {
    std::fprintf(stderr, "paddle13: cannot write %s\n", path);
    return;
  }
  std::fprintf(f, "exit_code=%d ended_by=%s video_mode=%02X pit_divisor=%u vector08=%s vector09=%s\n",
               result.exit_code, EndedByName(result.ended_by), VgaMode(), PitCountedDivisor(),
               VectorOwner(0x08), VectorOwner(0x09));
  std::fclose(f);
}

void WriteTimingLog(const char* path, int64_t process_age_us) {
  FILE* f = std::fopen(path, "w");
  if (!f) return;
  std::fprintf(f, "main %lld\n", static_cast<long long>(process_age_us));
  for (const std::string& line : g_timing.lines) std::fprintf(f, "%s\n", line.c_str());
  std::fclose(f);
}

std::string SelfPath(const char* argv0) {
  std::error_code error;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(argv0) : self.string();
}

void OpenAudio() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "paddle13: no audio (%s); playing without sound\n", SDL_GetError());
    return;
  }
  SDL_AudioSpec want{};
  want.freq = kSpeakerSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kAudioBufferSamples;
  want.callback = AudioCallback;
  SDL_AudioSpec have{};
  g_audio.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (g_audio.device == 0) {
    std::fprintf(stderr, "paddle13: no audio device (%s); playing without sound\n", SDL_GetError());
    return;
  }
  SDL_PauseAudioDevice(g_audio.device, 0);
}

}  // namespace

int main(int argc, char** argv) {
  (void)argc;
  const char* timing_path = std::getenv("PADDLE13_TIMING_LOG");
  g_timing.enabled = timing_path != nullptr;
  const int64_t process_age_us = g_timing.enabled ? ProcessAgeAtMainUs() : 0;

  // SIGINT and SIGTERM go to one thread that waits for them, so that no
  // handler runs in the middle of the machine or SDL; every later thread
  // inherits the mask.
  g_wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGINT);
  sigaddset(&ending, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);
  std::thread([ending] {
    pthread_setname_np(pthread_self(), "signals");
    int signal_number = 0;
    while (sigwait(&ending, &signal_number) == 0) {
      g_signal_exit_code.store(128 + signal_number);
      PushUserEvent(kWakeEvent);
    }
  }).detach();

  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window's own framebuffer: no renderer, no software OpenGL underneath.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Without a display SDL would fall back to drivers that draw nowhere; and
  // Wayland cannot be there without a runtime directory (probing it only
  // prints its own complaint).
  if (!SDL_getenv("SDL_VIDEODRIVER")) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, SDL_getenv("XDG_RUNTIME_DIR") ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    const char* display = SDL_getenv("DISPLAY");
    std::fprintf(stderr, "paddle13: cannot open a display (DISPLAY %s%s): %s\n", display ? "is " : "is not set",
                 display ? display : "", SDL_GetError());
    return 1;
  }
  g_user_event = SDL_RegisterEvents(1);
  SDL_StopTextInput();
  OpenAudio();

  HostObserver observer;
  RunResult result;
  std::thread machine(MachineThread, SelfPath(argv[0]), &observer, &result);

  bool running = true;
  while (running) {
    // Present first: the present's round trip to the display can bring input
    // along, which the drain below must see before the thread sleeps.
    LookAtScanOuts();
    SDL_Event event;
    bool handled = true;
    while (running && handled) {
      // SDL pumps the display only on the first poll of a drain; what handling
      // an event sent to the display may have brought back needs another.
      handled = false;
      while (running && SDL_PollEvent(&event)) {
        running = HandleEvent(event);
        handled = true;
      }
    }
    g_input.keys.Poll(MicrosSinceStart(), g_input.bytes);
    g_input.Send();
    if (const int code = g_signal_exit_code.load()) RequestEnd(code);
    if (running) running = SleepUntil(std::min(NextLookUs(), g_input.keys.NextRepeatUs()));
  }
  machine.join();

  if (g_audio.device != 0) SDL_CloseAudioDevice(g_audio.device);
  CloseWindow();
  SDL_Quit();
  if (const char* report = std::getenv("PADDLE13_EXIT_REPORT")) WriteExitReport(report, result);
  if (timing_path) WriteTimingLog(timing_path, process_age_us);
  return result.exit_code;
}
