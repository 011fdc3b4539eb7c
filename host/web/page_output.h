#pragma once
// What the page shows and plays, taken from the machine as it runs: the
// latest scan-out drawn into the canvas as the presenter gives it (the
// whole frame or runs of changed rows, the host's overlay over it), the speaker's
// samples queued on the page's audio, and the text the program leaves on the
// screen at its end.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/common/changed_rows.h"
#include "host/common/console_screen.h"
#include "host/common/overlay_notes.h"
#include "host/common/presenter.h"
#include "host/common/screen_capture.h"
#include "host/common/speaker_audio.h"
#include "platform/host.h"

class PageOutput final : public MachineObserver, public Overlay {
 public:
  // A new run: nothing shown yet, and silence.
  void Reset();

  void OnScanOut(MachineTime t, const ScanOut& scan) override;
  void OnVideoMode(MachineTime t, uint8_t mode) override;
  void OnSpeaker(MachineTime t, bool on, uint32_t divisor) override;
  void OnConsoleLine(MachineTime t, std::string_view text) override;
  void OnVideoMemoryMove(MachineTime t, uint32_t offset, uint32_t count) override;

  // At the page's animation frame: draws what changed on the screen since the
  // last one and queues the samples made since.
  void ShowFrame();
  // A message over the picture, in the host's overlay; empty takes it away.
  // Before the program's first scan-out, over a blank screen.
  void SetMessage(OverlayPlace place, std::string_view text) override;
  // Told each new scan-out the page draws.
  void OnFrameShown(std::function<void()> shown) { frame_shown_ = std::move(shown); }
  // The text screen's rows, one a line; empty in graphics mode or when
  // nothing was written since the last mode set.
  std::string TextScreen() const;

 private:
  void DrawScreen();
  void PlaySound();

  std::function<void()> frame_shown_;
  bool scan_new_ = false;           // screen_ holds a scan-out not shown yet
  bool program_drew_ = false;       // a frame of the program's own has reached video memory
  bool first_frame_ready_ = false;  // and a scan-out has shown it
  bool first_frame_told_ = false;   // and the page has drawn it
  ConsoleScreen console_;
  SpeakerRenderer speaker_;

  ShownScreen screen_;  // the latest scan-out
  Presenter presenter_{kRgbaBytes};  // the canvas's picture, as image data wants it
  std::vector<RowRun> runs_;
  std::vector<float> samples_;
};
