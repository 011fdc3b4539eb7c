// paddle13: the game in a window. The virtual PC runs the program on a clock
// that real time paces, in a thread of its own; the main thread owns the window, the input and
// the audio device, and sleeps between what it has to do. The machine never
// waits for the window: it leaves each scan-out in a mailbox, which the window
// looks into on the VGA timeline.
#include <SDL.h>
#include <poll.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game/startup.h"
#include "host/common/machine_end.h"
#include "host/common/own_executable.h"
#include "host/common/scan_mailbox.h"
#include "host/common/tap_hold.h"
#include "host/common/trace.h"
#include "host/common/key_script.h"
#include "host/sdl/audio_output.h"
#include "host/sdl/ending_signals.h"
#include "host/sdl/host_clock.h"
#include "host/sdl/host_keys.h"
#include "host/sdl/keyboard_map.h"
#include "host/sdl/options.h"
#include "host/sdl/paced_clock.h"
#include "host/sdl/timing_log.h"
#include "host/sdl/wakeup.h"
#include "host/sdl/window.h"
#include "platform/clock.h"
#include "platform/firmware/firmware.h"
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

constexpr int kUsageError = 2;

// What the machine's thread tells the others, and everything to the trace
// when one is written, as the headless player hands it.
class HostObserver final : public MachineObserver {
 public:
  HostObserver(ScanOutMailbox& mailbox, AudioOutput& audio, MachineObserver* trace)
      : mailbox_(mailbox), audio_(audio), trace_(trace ? trace : &nobody_) {}
  void OnScanOut(MachineTime t, const ScanOut& scan) override {
    mailbox_.Put(t, scan);
    trace_->OnScanOut(t, scan);
  }
  void OnVideoMode(MachineTime t, uint8_t mode) override {
    PostWakeup(WakeCode::kVideoMode, mode);
    trace_->OnVideoMode(t, mode);
  }
  void OnSpeaker(MachineTime t, bool on, uint32_t divisor) override {
    audio_.OnSpeaker(t, on, divisor);
    trace_->OnSpeaker(t, on, divisor);
  }
  void OnConsoleLine(MachineTime t, std::string_view text) override { trace_->OnConsoleLine(t, text); }
  void OnVideoMemoryMove(MachineTime t, uint32_t offset, uint32_t count) override {
    trace_->OnVideoMemoryMove(t, offset, count);
  }
  void OnInterrupt(MachineTime t, int irq) override { trace_->OnInterrupt(t, irq); }
  void OnUnmodelledPortWrite(MachineTime t, uint16_t port, uint8_t value) override {
    trace_->OnUnmodelledPortWrite(t, port, value);
  }

 private:
  ScanOutMailbox& mailbox_;
  AudioOutput& audio_;
  MachineObserver nobody_;
  MachineObserver* trace_;
};

class Host {
 public:
  Host(const HostOptions& options, const SdlOptions& player)
      : options_(options),
        player_(player),
        clock_(machine_clock_),
        timing_(options.timing_log),
        audio_(clock_),
        window_(mailbox_, clock_, timing_),
        host_keys_(!player.replay_path.empty()) {
    window_.Configure(player.scale * kMode13hWidth, player.scale * kMode13hWidth * 3 / 4, player.fullscreen);
  }

  int64_t MicrosSinceStart() const { return clock_.MicrosSinceStart(); }
  // The files of the command line: the script to replay read, the recording
  // and the trace created. Nothing, or an exit code once it has said why.
  std::optional<int> OpenFiles();
  void OpenAudio() {
    if (player_.sound) audio_.Open();
  }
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
  // Hands the key changes that are due to the keyboard.
  void DeliverKeys();
  // Every held key comes up, taps still held back among them.
  void ReleaseAllKeys();
  void UpdatePause();
  void RequestEnd(int code);
  // Sleeps until the time (microseconds since main()), an event of the window
  // system, or a wake-up from another thread. Returns false once the machine
  // has ended.
  bool SleepUntil(int64_t wake_us);

  const HostOptions options_;
  const SdlOptions player_;
  PacedClock machine_clock_;
  HostClock clock_;
  TimingLog timing_;
  ScanOutMailbox mailbox_;
  AudioOutput audio_;
  Window window_;
  RunResult result_;
  HostKeys host_keys_;
  TapHold taps_;
  std::vector<KeyChange> changes_;
  Typematic keys_;
  std::vector<uint8_t> key_bytes_;
  bool end_requested_ = false;

  std::vector<ScriptedByte> replay_;
  KeyScriptWriter record_;
  TraceWriter trace_;
  bool tracing_ = false;

  bool paused_by_player_ = false;
  bool minimised_ = false;
  bool unfocused_ = false;
  bool muted_ = false;
};

std::optional<int> Host::OpenFiles() {
  if (std::string error; !player_.replay_path.empty() && !LoadKeyScript(player_.replay_path, replay_, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return kUsageError;
  }
  if (!player_.record_path.empty()) {
    if (!record_.Open(player_.record_path, "paddle13 --record: play it with paddle13-headless --keys or paddle13 --replay")) {
      std::fprintf(stderr, "paddle13: %s: cannot create the key script: %s\n", player_.record_path.c_str(),
                   std::strerror(errno));
      return kUsageError;
    }
    machine_clock_.SetKeyRecorder([this](MachineTime when, std::span<const uint8_t> bytes) { record_.Add(when, bytes); });
  }
  if (!player_.trace_path.empty()) {
    std::string error;
    if (!trace_.Open(player_.trace_path, error)) {
      std::fprintf(stderr, "paddle13: %s\n", error.c_str());
      return kUsageError;
    }
    tracing_ = true;
  }
  return std::nullopt;
}

void Host::MachineThread() {
  pthread_setname_np(pthread_self(), "machine");
  HostObserver observer(mailbox_, audio_, tracing_ ? &trace_ : nullptr);
  MachineConfig config;
  config.clock = &machine_clock_;
  config.self_path = player_.self_path.empty() ? OwnExecutablePath() : player_.self_path;
  config.current_directory = player_.cwd;
  config.observer = &observer;
  MachineBoot(config);
  for (const ScriptedByte& b : replay_) MachineScheduleKeyByte(b.when, b.byte);
  clock_.MarkBoot();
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
    DeliverKeys();
    keys_.Poll(MicrosSinceStart(), key_bytes_);
    SendKeyBytes();
    if (const int code = EndingSignalExitCode()) RequestEnd(code);
    const int64_t taps_us = taps_.NextDue() == kNoDeadline ? Window::kNoLook : clock_.MicrosOf(taps_.NextDue());
    if (running) running = SleepUntil(std::min({window_.NextLookUs(), keys_.NextRepeatUs(), taps_us}));
  }
  machine.join();
  if (std::string error; tracing_ && !trace_.Finish(TakeEndRecord(result_), error)) std::fprintf(stderr, "paddle13: %s\n", error.c_str());
  if (!record_.Finish()) std::fprintf(stderr, "paddle13: %s: cannot write the key script\n", player_.record_path.c_str());

  audio_.Close();
  window_.Close();
  SDL_Quit();
  if (options_.exit_report && !WriteEndRecord(options_.exit_report, TakeEndRecord(result_))) {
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
        UpdatePause();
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
          ReleaseAllKeys();
          unfocused_ = true;
          UpdatePause();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          unfocused_ = false;
          UpdatePause();
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          minimised_ = true;
          UpdatePause();
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          minimised_ = false;
          UpdatePause();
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
    if (!verdict.to_machine || machine_clock_.Paused()) return;
    timing_.Add("key %lld %d down", static_cast<long long>(now_us), scancode);
    taps_.Press(static_cast<uint32_t>(scancode), clock_.MachineNow());
  } else {
    if (!host_keys_.Up(scancode).to_machine) return;
    timing_.Add("key %lld %d up", static_cast<long long>(now_us), scancode);
    taps_.Release(static_cast<uint32_t>(scancode), clock_.MachineNow());
  }
  DeliverKeys();
}

void Host::DeliverKeys() {
  taps_.TakeDue(clock_.MachineNow(), changes_);
  for (const KeyChange& change : changes_) {
    const int scancode = static_cast<int>(change.key);
    if (change.down) {
      keys_.Press(scancode, MicrosSinceStart(), key_bytes_);
    } else {
      keys_.Release(scancode, key_bytes_);
    }
  }
  changes_.clear();
  SendKeyBytes();
}

void Host::ReleaseAllKeys() {
  taps_.TakeDue(kNoDeadline - 1, changes_);
  changes_.clear();
  keys_.ReleaseAll(key_bytes_);
  SendKeyBytes();
}

void Host::UpdatePause() {
  const bool paused = paused_by_player_ || minimised_ || (unfocused_ && player_.pause_on_focus_loss);
  if (paused != machine_clock_.Paused()) {
    if (paused) {
      // The keys come up as the game stops; until it goes on, the keyboard
      // only works the window.
      ReleaseAllKeys();
      machine_clock_.Pause();
    } else {
      machine_clock_.Resume();
    }
    audio_.SetPaused(paused);
  }
  window_.SetTitle(WindowTitle(paused, muted_));
}

void Host::Perform(HostAction action) {
  switch (action) {
    case HostAction::Fullscreen: window_.ToggleFullscreen(); break;
    case HostAction::Pause:
      paused_by_player_ = !paused_by_player_;
      UpdatePause();
      break;
    case HostAction::Mute:
      muted_ = !muted_;
      audio_.SetMuted(muted_);
      UpdatePause();
      break;
    case HostAction::End: RequestEnd(0); break;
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

int main(int argc, char** argv) {
  SdlOptions player;
  if (const std::optional<int> end = ParseSdlOptions(argc, argv, player, std::cout, std::cerr)) return *end;
  WatchEndingSignals([] { PostWakeup(WakeCode::kWake); });
  Host host(OptionsFromEnvironment(), player);
  if (const std::optional<int> end = host.OpenFiles()) return *end;
  if (!StartSdl()) return 1;
  host.OpenAudio();
  return host.Run();
}
