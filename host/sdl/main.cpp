// paddle13: the game in a window. The virtual PC runs the program on the real
// clock in a thread of its own; the main thread owns the window, the input and
// the audio device, and sleeps between what it has to do. The machine never
// waits for the window: it leaves each scan-out in a mailbox, which the window
// looks into on the VGA timeline.
#include <SDL.h>
#include <poll.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "game/startup.h"
#include "host/common/machine_end.h"
#include "host/common/own_executable.h"
#include "host/common/scan_mailbox.h"
#include "host/sdl/audio_output.h"
#include "host/sdl/ending_signals.h"
#include "host/sdl/host_clock.h"
#include "host/sdl/host_keys.h"
#include "host/sdl/keyboard_map.h"
#include "host/sdl/timing_log.h"
#include "host/sdl/wakeup.h"
#include "host/sdl/window.h"
#include "platform/clock.h"
#include "platform/firmware.h"
#include "platform/host.h"

namespace {

// What the environment asks of the host.
struct HostOptions {
  const char* timing_log = nullptr;   // PADDLE13_TIMING_LOG: the figures of bench/sdl_host_cpu.sh
  const char* exit_report = nullptr;  // PADDLE13_EXIT_REPORT: the machine's state at the end, for tests
};

HostOptions OptionsFromEnvironment() {
  HostOptions options;
  options.timing_log = std::getenv("PADDLE13_TIMING_LOG");
  options.exit_report = std::getenv("PADDLE13_EXIT_REPORT");
  return options;
}

// What the machine's thread tells the others.
class HostObserver final : public MachineObserver {
 public:
  HostObserver(ScanOutMailbox& mailbox, AudioOutput& audio) : mailbox_(mailbox), audio_(audio) {}
  void OnScanOut(MachineTime t, const ScanOut& scan) override { mailbox_.Put(t, scan); }
  void OnVideoMode(MachineTime, uint8_t mode) override { PostWakeup(WakeCode::kVideoMode, mode); }
  void OnSpeaker(MachineTime t, bool on, uint32_t divisor) override { audio_.OnSpeaker(t, on, divisor); }

 private:
  ScanOutMailbox& mailbox_;
  AudioOutput& audio_;
};

class Host {
 public:
  explicit Host(const HostOptions& options)
      : options_(options), timing_(options.timing_log), audio_(clock_), window_(mailbox_, clock_, timing_) {}

  int64_t MicrosSinceStart() const { return clock_.MicrosSinceStart(); }
  void OpenAudio() { audio_.Open(); }
  // Runs the machine in its thread and the event loop in this one until the
  // machine has ended; then puts everything away and reports.
  int Run();

 private:
  void MachineThread();
  // Returns false once the machine has ended.
  bool HandleEvent(const SDL_Event& e);
  void HandleKey(const SDL_KeyboardEvent& key);
  void Perform(HostAction action);
  void SendKeyBytes();
  void RequestEnd(int code);
  // Sleeps until the time (microseconds since main()), an event of the window
  // system, or a wake-up from another thread. Returns false once the machine
  // has ended.
  bool SleepUntil(int64_t wake_us);

  const HostOptions options_;
  RealClock machine_clock_;
  HostClock clock_;
  TimingLog timing_;
  ScanOutMailbox mailbox_;
  AudioOutput audio_;
  Window window_;
  RunResult result_;
  HostKeys host_keys_;
  Typematic keys_;
  std::vector<uint8_t> key_bytes_;
  bool end_requested_ = false;
};

void Host::MachineThread() {
  pthread_setname_np(pthread_self(), "machine");
  HostObserver observer(mailbox_, audio_);
  MachineConfig config;
  config.clock = &machine_clock_;
  config.self_path = OwnExecutablePath();
  config.observer = &observer;
  clock_.MarkBoot();
  MachineBoot(config);
  PostWakeup(WakeCode::kWake);
  result_ = MachineRun(&ProgramMain);
  PostWakeup(WakeCode::kEnded);
}

int Host::Run() {
  std::thread machine(&Host::MachineThread, this);
  bool running = true;
  while (running) {
    // Present first: the present's round trip to the display can bring input
    // along, which the drain below must see before the thread sleeps.
    window_.LookAtScanOuts();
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
    keys_.Poll(MicrosSinceStart(), key_bytes_);
    SendKeyBytes();
    if (const int code = EndingSignalExitCode()) RequestEnd(code);
    if (running) running = SleepUntil(std::min(window_.NextLookUs(), keys_.NextRepeatUs()));
  }
  machine.join();

  audio_.Close();
  window_.Close();
  SDL_Quit();
  if (options_.exit_report && !WriteExitRecord(options_.exit_report, result_)) {
    std::fprintf(stderr, "paddle13: cannot write %s\n", options_.exit_report);
  }
  timing_.Write();
  return result_.exit_code;
}

bool Host::HandleEvent(const SDL_Event& e) {
  if (IsWakeup(e)) {
    switch (WakeupCode(e)) {
      case WakeCode::kVideoMode:
        if (WakeupValue(e) != kGraphicsMode) {
          window_.Close();
        } else if (!window_.Open()) {
          MachineRequestEnd(1);
        }
        break;
      case WakeCode::kEnded: return false;
      case WakeCode::kWake: break;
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
          keys_.ReleaseAll(key_bytes_);
          SendKeyBytes();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: window_.OnSizeChanged(); break;
        case SDL_WINDOWEVENT_EXPOSED: window_.OnExposed(); break;
        default: break;
      }
      break;
    default: break;
  }
  return true;
}

void Host::HandleKey(const SDL_KeyboardEvent& key) {
  const int scancode = key.keysym.scancode;
  if (scancode < 0 || scancode >= Typematic::kScancodes) return;
  // The PC keyboard makes its own repeats; the desktop's are not the same rate.
  if (key.repeat) return;
  const int64_t now_us = MicrosSinceStart();
  if (key.type == SDL_KEYDOWN) {
    const KeyVerdict verdict = host_keys_.Down(scancode, key.keysym.mod);
    Perform(verdict.action);
    if (!verdict.to_machine) return;
    timing_.Add("key %lld %d down", static_cast<long long>(now_us), scancode);
    keys_.Press(scancode, now_us, key_bytes_);
  } else {
    if (!host_keys_.Up(scancode).to_machine) return;
    timing_.Add("key %lld %d up", static_cast<long long>(now_us), scancode);
    keys_.Release(scancode, key_bytes_);
  }
  SendKeyBytes();
}

void Host::Perform(HostAction action) {
  switch (action) {
    case HostAction::Fullscreen: window_.ToggleFullscreen(); break;
    case HostAction::Pause:
    case HostAction::Mute:
    case HostAction::End:
    case HostAction::None: break;
  }
}

void Host::SendKeyBytes() {
  if (key_bytes_.empty()) return;
  MachinePostKeyBytes(key_bytes_);
  key_bytes_.clear();
}

void Host::RequestEnd(int code) {
  // Before the boot the request waits: the loop asks again once the machine runs.
  if (end_requested_ || !clock_.Booted()) return;
  end_requested_ = true;
  MachineRequestEnd(code);
}

bool Host::SleepUntil(int64_t wake_us) {
  const int64_t wait_us = wake_us == Window::kNoLook ? -1 : std::max<int64_t>(0, wake_us - MicrosSinceStart());
  if (window_.IsOpen() && window_.EventDescriptor() < 0) {
    SDL_Event event;
    const int got = wait_us < 0 ? SDL_WaitEvent(&event)
                                : SDL_WaitEventTimeout(&event, static_cast<int>((wait_us + 999) / 1000));
    return !got || HandleEvent(event);
  }
  pollfd fds[2] = {{WakeupDescriptor(), POLLIN, 0}, {window_.EventDescriptor(), POLLIN, 0}};
  const nfds_t count = window_.IsOpen() ? 2 : 1;
  timespec timeout{wait_us / 1'000'000, (wait_us % 1'000'000) * 1000};
  ppoll(fds, count, wait_us < 0 ? nullptr : &timeout, nullptr);
  if (fds[0].revents & POLLIN) DrainWakeup();
  return true;
}

// SDL without its own signal handlers, on the window's framebuffer and a real
// display; false (said on stderr) when there is none.
bool StartSdl() {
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
    return false;
  }
  if (!WakeupInit()) {
    std::fprintf(stderr, "paddle13: cannot set up the window's wake-ups: %s\n", SDL_GetError());
    SDL_Quit();
    return false;
  }
  SDL_StopTextInput();
  return true;
}

}  // namespace

int main() {
  WatchEndingSignals([] { PostWakeup(WakeCode::kWake); });
  Host host(OptionsFromEnvironment());
  if (!StartSdl()) return 1;
  host.OpenAudio();
  return host.Run();
}
