#pragma once
// Keeps the screen as the monitor last showed it and writes it out: PNG
// pictures at requested machine times, and an animated GIF sampled every
// 20 ms, the finest step that viewers honour.
#include <memory>
#include <string>
#include <vector>

#include "host/common/screen_capture.h"
#include "host/common/session.h"
#include "host/headless/gif_writer.h"
#include "host/headless/options.h"
#include "platform/host.h"

inline constexpr int kGifFrameCentiseconds = 2;
inline constexpr MachineTime kGifFrameTime = kGifFrameCentiseconds * 10 * kPicosecondsPerMillisecond;

class ScreenRecorder : public SessionOutput {
 public:
  ScreenRecorder();
  ~ScreenRecorder() override;

  // PNGs and the GIF at the window's 4:3 shape instead of one pixel a pixel;
  // set before RecordGif.
  void UseWindowShape() { window_shape_ = true; }
  // Pictures to take; false with a message when a GIF file cannot be created.
  void RequestPngs(std::vector<PngRequest> requests);
  bool RecordGif(const std::string& path, std::string& error);

  void OnScanOut(MachineTime t, const ScanOut& scan) override;
  // Text mode is not drawn: from then on the screen shows black.
  void OnVideoMode(MachineTime t, uint8_t mode) override;
  // Takes what is due up to the end of the run and closes the GIF; problems
  // (a file not written, a picture after the end) are appended to errors.
  void Finish(const EndRecord& end, std::vector<std::string>& errors) override;

 private:
  // Writes every output due before time t from the screen shown until then.
  void CatchUp(MachineTime t);
  void CatchUpGif(MachineTime t);
  void CatchUpPngs(MachineTime t);
  bool Active() const { return !pngs_.empty() || gif_; }
  int Width() const { return window_shape_ ? kWindowShapeWidth : kCaptureWidth; }
  int Height() const { return window_shape_ ? kWindowShapeHeight : kCaptureHeight; }
  // The shown screen's indices and palette, at the chosen shape.
  void TakeFrame();

  std::unique_ptr<ShownScreen> shown_;
  std::vector<PngRequest> pngs_;  // pending, latest first
  std::vector<std::string> errors_;
  std::unique_ptr<GifWriter> gif_;
  MachineTime next_gif_frame_ = 0;
  bool window_shape_ = false;
  std::vector<uint8_t> indices_;
  std::vector<uint8_t> shaped_;
  std::vector<uint8_t> palette_;
};
