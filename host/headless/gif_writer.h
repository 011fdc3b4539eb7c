#pragma once
// An animated GIF of indexed frames through giflib. Equal frames in a row
// become one longer frame, and each later frame stores only the rectangle that
// changed, with its unchanged pixels transparent.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/common/output_file.h"

struct GifFileType;

class GifWriter {
 public:
  GifWriter() = default;
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Creates the file for frames of width x height; false with a message when
  // it cannot.
  bool Open(const std::string& path, int width, int height, std::string& error);
  // A frame of colour indices with its 256-colour palette (8-bit RGB),
  // shown for the given centiseconds.
  void AddFrame(std::span<const uint8_t> indices, std::span<const uint8_t> palette, int centiseconds);
  // Whether any frame was added.
  bool HasFrames() const { return have_pending_ || have_written_; }
  // Writes the last frame and the trailer and puts the file in place; false
  // with a message when anything failed.
  bool Close(std::string& error);

 private:
  struct Frame {
    std::vector<uint8_t> indices;
    std::vector<uint8_t> palette;
    int centiseconds = 0;
  };
  void WriteFrame(const Frame& frame);
  static int Output(GifFileType* gif, const unsigned char* bytes, int count);

  OutputFile file_;
  GifFileType* gif_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  bool ok_ = true;
  bool have_pending_ = false;
  bool have_written_ = false;
  Frame pending_;
  Frame written_;
  std::vector<uint8_t> global_palette_;
};
