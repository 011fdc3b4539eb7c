#include "formats/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kStrongestZlibLevel = 9;
constexpr int kLibpngFilters = -1;  // libpng's own choice, row by row
constexpr int kLibpngLevel = -1;

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};

struct Output {
  PngSink sink;
  void* context;
};

void Write(png_structp png, png_bytep bytes, size_t count) {
  const Output& out = *static_cast<const Output*>(png_get_io_ptr(png));
  out.sink(out.context, bytes, count);
}

void Flush(png_structp) {}

// libpng's own handler would print to stderr; the caller reports the failure.
[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Ignore(png_structp, png_const_charp) {}

struct FileSink {
  FILE* file;
  bool ok = true;
  static void Put(void* context, const uint8_t* bytes, size_t count) {
    auto& sink = *static_cast<FileSink*>(context);
    sink.ok = sink.ok && std::fwrite(bytes, 1, count, sink.file) == count;
  }
};

void Collect(void* context, const uint8_t* bytes, size_t count) {
  auto& out = *static_cast<std::vector<uint8_t>*>(context);
  out.insert(out.end(), bytes, bytes + count);
}

bool Encode(PngSink sink, void* context, int width, int height, std::span<const uint8_t> rgb, int filters,
            int level) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Ignore);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  Output out{sink, context};
  // libpng reports its errors by longjmp; nothing with a destructor is created below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, Write, Flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (filters != kLibpngFilters) png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
  if (level != kLibpngLevel) png_set_compression_level(png, level);
  png_write_info(png, info);
  const size_t stride = static_cast<size_t>(width) * 3;
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(rgb.data() + static_cast<size_t>(y) * stride));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool EncodePngRgb(PngSink sink, void* context, int width, int height, std::span<const uint8_t> rgb, PngRows rows) {
  if (width <= 0 || height <= 0 || rgb.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    return false;
  }
  if (rows == PngRows::kAdaptive) return Encode(sink, context, width, height, rgb, kLibpngFilters, kLibpngLevel);
  std::vector<uint8_t> chosen;
  std::vector<uint8_t> left;
  if (!Encode(Collect, &chosen, width, height, rgb, kLibpngFilters, kStrongestZlibLevel) ||
      !Encode(Collect, &left, width, height, rgb, PNG_FILTER_SUB, kStrongestZlibLevel)) {
    return false;
  }
  if (left.size() < chosen.size()) chosen.swap(left);
  sink(context, chosen.data(), chosen.size());
  return true;
}

bool WritePngRgb(const std::string& path, int width, int height, std::span<const uint8_t> rgb, PngRows rows) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  FileSink sink{file.get()};
  return EncodePngRgb(FileSink::Put, &sink, width, height, rgb, rows) && sink.ok && std::fflush(file.get()) == 0;
}
