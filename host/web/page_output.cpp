#include "host/web/page_output.h"

#include <algorithm>

#include "host/web/bridge.h"

void PageOutput::Reset() {
  program_drew_ = false;
  first_frame_ready_ = false;
  first_frame_told_ = false;
  scan_new_ = false;
  console_.Clear();
  speaker_ = SpeakerRenderer();
  presenter_.RedrawAll();
}

void PageOutput::OnScanOut(MachineTime, const ScanOut& scan) {
  CopyScanOut(scan, screen_);
  scan_new_ = true;
  if (program_drew_) first_frame_ready_ = true;
}

void PageOutput::SetMessage(OverlayPlace place, std::string_view text) {
  // A run paused as it starts (in a background tab) says so at once.
  static const ShownScreen kBlank{};
  if (!text.empty() && !presenter_.HasShown()) presenter_.Show(kBlank);
  presenter_.SetMessage(place, text);
}

void PageOutput::OnVideoMode(MachineTime t, uint8_t mode) { console_.OnVideoMode(t, mode); }

void PageOutput::OnSpeaker(MachineTime t, bool on, uint32_t divisor) {
  speaker_.OnSpeaker(t, on, divisor);
}

void PageOutput::OnConsoleLine(MachineTime t, std::string_view text) { console_.OnConsoleLine(t, text); }

std::string PageOutput::TextScreen() const {
  std::string text;
  for (const std::string& row : console_.Rows()) text += row + "\n";
  return text;
}

void PageOutput::OnVideoMemoryMove(MachineTime, uint32_t offset, uint32_t count) {
  if (offset == 0 && count == kMode13hFrameBytes) program_drew_ = true;
}

void PageOutput::ShowFrame() {
  DrawScreen();
  PlaySound();
}

void PageOutput::DrawScreen() {
  bool first_picture = false;
  if (scan_new_) {
    scan_new_ = false;
    presenter_.Show(screen_);
    first_picture = first_frame_ready_ && !first_frame_told_;
    if (frame_shown_) frame_shown_();
    if (frame_shown_) frame_shown_();
  }
  if (presenter_.HasUpdate()) {
    if (presenter_.TakeUpdate(runs_)) runs_.assign(1, RowRun{0, kCaptureHeight, 0, kCaptureWidth});
    for (const RowRun& run : runs_) PagePutRows(presenter_.Frame(), run.y0, run.y1, run.x0, run.x1);
  }
  // Told once it is on the canvas, even when it changed nothing there.
  if (first_picture) {
    first_frame_told_ = true;
    PageMarkFirstPicture();
  }
}

// The speaker's samples up to the machine's present, less the reach of a
// band-limited edge: a later event could still touch them. Silence only
// keeps its place on the speaker's axis: the page hears of sound alone.
void PageOutput::PlaySound() {
  samples_.clear();
  const MachineTime until =
      MachineNow() - MachineTime{kStepHalfLength} * kPicosecondsPerSecond / kSpeakerSampleRate;
  if (until <= speaker_.NextSampleTime()) return;
  const int64_t first = speaker_.SamplesRendered();
  speaker_.Render(until, samples_);
  if (std::all_of(samples_.begin(), samples_.end(), [](float v) { return v == 0.0f; })) return;
  PageQueueSamples(samples_.data(), static_cast<int>(samples_.size()), static_cast<double>(first));
}
