/*
 * Writes its pictures late, from the screen that was standing when they fell due. A scan-out or a
 * switch away from kGraphicsMode first lets CatchUp write the GIF frames and PNGs due before that
 * time from shown_, and only then replaces shown_. Finish does the same for the end of the run and
 * hands over the errors gathered on the way. With no output pending the events are ignored and
 * shown_ is not kept up to date.
 */
#include "host/headless/screen_recorder.h"

#include <algorithm>

#include "formats/png_writer.h"
#include "host/common/output_file.h"
#include "host/common/trace.h"
#include "platform/host.h"

ScreenRecorder::ScreenRecorder()
    : shown_(std::make_unique<ShownScreen>()), indices_(kCapturePixels), palette_(kDacBytes) {}

ScreenRecorder::~ScreenRecorder() = default;

void ScreenRecorder::RequestPngs(std::vector<PngRequest> requests) {
  pngs_ = std::move(requests);
  // Latest first, so that the next one due is at the back and pop_back takes it off cheaply.
  std::stable_sort(pngs_.begin(), pngs_.end(),
                   [](const PngRequest& a, const PngRequest& b) { return a.when > b.when; });
}

bool ScreenRecorder::RecordGif(const std::string& path, std::string& error) {
  gif_ = std::make_unique<GifWriter>();
  if (!gif_->Open(path, Width(), Height(), error)) {
    gif_.reset();
    return false;
  }
  return true;
}

void ScreenRecorder::TakeFrame() {
  ScreenIndices(*shown_, indices_);
  ScreenPalette(*shown_, palette_);
  if (window_shape_) {
    shaped_.resize(kWindowShapePixels);
    StretchToWindowShape(indices_, shaped_);
  }
}

void ScreenRecorder::CatchUp(MachineTime t) {
  CatchUpGif(t);
  CatchUpPngs(t);
}

void ScreenRecorder::CatchUpGif(MachineTime t) {
  // A frame due exactly at t waits, since it belongs to the screen that arrives at t. With 40 ms
  // next and a change at 75 ms, the frames for 40 and 60 are added from one TakeFrame and 80 stays
  // pending.
  if (gif_ && next_gif_frame_ < t) {
    TakeFrame();
    while (next_gif_frame_ < t) {
      gif_->AddFrame(window_shape_ ? shaped_ : indices_, palette_, kGifFrameCentiseconds);
      next_gif_frame_ += kGifFrameTime;
    }
  }
}

void ScreenRecorder::CatchUpPngs(MachineTime t) {
  while (!pngs_.empty() && pngs_.back().when < t) {
    TakeFrame();
    const std::vector<uint8_t>& frame = window_shape_ ? shaped_ : indices_;
    std::vector<uint8_t> rgb(frame.size() * 3);
    IndicesToRgb(frame, palette_, rgb);
    const std::string& path = pngs_.back().path;
    OutputFile file;
    std::string error;
    const auto write = [](void* out, const uint8_t* bytes, size_t count) {
      static_cast<OutputFile*>(out)->Write(bytes, count);
    };
    if (!file.Open(path, error)) {
      errors_.push_back(error);
    } else if (!EncodePngRgb(write, &file, Width(), Height(), rgb)) {
      errors_.push_back(path + ": cannot encode the picture");
    } else if (!file.Commit(error)) {
      errors_.push_back(error);
    }
    // Dropped even when writing failed: the loop would otherwise try the same picture for ever.
    pngs_.pop_back();
  }
}

void ScreenRecorder::OnScanOut(MachineTime t, const ScanOut& scan) {
  if (!Active()) return;
  CatchUp(t);
  CopyScanOut(scan, *shown_);
}

void ScreenRecorder::OnVideoMode(MachineTime t, uint8_t mode) {
  if (!Active() || mode == kGraphicsMode) return;
  CatchUp(t);
  *shown_ = ShownScreen{};
}

void ScreenRecorder::Finish(const EndRecord& record, std::vector<std::string>& errors) {
  const MachineTime end = record.result.end_time;
  CatchUpGif(end);
  // A run that ends at once still leaves an animation: its one screen.
  if (gif_ && !gif_->HasFrames()) CatchUpGif(next_gif_frame_ + 1);
  // A picture asked for the very end shows the last screen.
  CatchUpPngs(end + 1);
  // What is left lies after the end, as CatchUpPngs has just taken all up to and including it.
  for (const PngRequest& late : pngs_) {
    errors_.push_back(late.path + ": the run ended at " + FormatMilliseconds(end) + " ms, before " +
                      FormatMilliseconds(late.when) + " ms");
  }
  pngs_.clear();
  if (std::string error; gif_ && !gif_->Close(error)) errors_.push_back(error);
  gif_.reset();
  errors.insert(errors.end(), errors_.begin(), errors_.end());
  errors_.clear();
}
