/*
 * Turns rows of RGB bytes into a PNG and hands the bytes to a caller's sink, which may be a file.
 * The adaptive mode runs libpng once and streams straight to the sink. The smallest mode encodes
 * the image several ways into memory, as RGB and, where the colours allow, as palette indices,
 * each with two filter settings, then passes on the shortest result in one call. Where libdeflate
 * is built in, each candidate's image data is compressed again before the sizes are compared.
 */
#include "formats/png_writer.h"

#include <png.h>
#if PADDLE13_PNG_WITH_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <csetjmp>
#include <cstdio>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr int kStrongestZlibLevel = 9;
constexpr int kLibpngFilters = -1;  // libpng's own choice, row by row
constexpr int kLibpngLevel = -1;
constexpr size_t kPaletteColours = 256;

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

// libpng would put its own flush, which treats the context as a FILE pointer, in place of a null
// one, so an empty function is given.
void Flush(png_structp) {}

// libpng's own handler would print to stderr; the caller reports the failure.
[[noreturn]] void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Ignore(png_structp, png_const_charp) {}

// A sink has no way to report failure to the encoder, so the result is kept here for WritePngRgb
// to read afterwards. Once a write falls short, ok stays false and later bytes are dropped.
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

// The pixels as libpng is given them: RGB triples, or palette indices one a
// byte (libpng packs them to the bit depth).
struct Coding {
  // The defaults describe plain RGB, so an untouched Coding is ready for use; Index fills in the
  // rest for a palette image.
  int colour_type = PNG_COLOR_TYPE_RGB;
  int bit_depth = 8;
  std::vector<png_color> palette;
  std::vector<uint8_t> indices;
};

// Runs libpng once over the whole image. The caller has already checked the dimensions and the
// length of rgb; with a palette coding the rows come from coding.indices and rgb is not read.
bool Encode(PngSink sink, void* context, int width, int height, std::span<const uint8_t> rgb, const Coding& coding,
            int filters, int level) {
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
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), coding.bit_depth,
               coding.colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const bool indexed = coding.colour_type == PNG_COLOR_TYPE_PALETTE;
  if (indexed) png_set_PLTE(png, info, coding.palette.data(), static_cast<int>(coding.palette.size()));
  if (filters != kLibpngFilters) png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
  if (level != kLibpngLevel) png_set_compression_level(png, level);
  png_write_info(png, info);
  // The indices are held one to a byte whatever the bit depth, so libpng has to pack them; the
  // stride below is therefore width bytes, not the packed row length.
  if (indexed) png_set_packing(png);
  const uint8_t* rows = indexed ? coding.indices.data() : rgb.data();
  const size_t stride = static_cast<size_t>(width) * (indexed ? 1 : 3);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(rows + static_cast<size_t>(y) * stride));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// The image as palette indices, at the smallest bit depth that holds its
// colours; false when it has more colours than a palette holds.
bool Index(std::span<const uint8_t> rgb, size_t pixels, Coding& coding) {
  std::map<uint32_t, uint8_t> seen;
  coding.indices.resize(pixels);
  for (size_t i = 0; i < pixels; ++i) {
    const uint32_t colour = uint32_t{rgb[i * 3]} << 16 | uint32_t{rgb[i * 3 + 1]} << 8 | rgb[i * 3 + 2];
    // A new colour takes the count before its insertion as its index, so indices follow the order
    // of first appearance and match the palette's positions. A 257th colour would wrap to 0, but
    // the size check returns before that index is used.
    auto [at, added] = seen.try_emplace(colour, static_cast<uint8_t>(seen.size()));
    if (added) {
      if (seen.size() > kPaletteColours) return false;
      coding.palette.push_back({rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]});
    }
    coding.indices[i] = at->second;
  }
  coding.colour_type = PNG_COLOR_TYPE_PALETTE;
  // PNG allows palette depths of 1, 2, 4 and 8, hence the doubling: 5 colours pass 1 (2 entries)
  // and 2 (4 entries) and stop at 4 (16 entries).
  coding.bit_depth = 1;
  while ((size_t{1} << coding.bit_depth) < coding.palette.size()) coding.bit_depth *= 2;
  return true;
}

#if PADDLE13_PNG_WITH_LIBDEFLATE
uint32_t BigEndian(const uint8_t* at) {
  return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The file with its image data packed again by libdeflate's strongest level,
// which finds some tenth smaller streams than zlib's: the page's icon is
// fetched at a first visit. The file as it was when it is not a PNG that
// libpng wrote, or when packing gains nothing.
std::vector<uint8_t> Repacked(const std::vector<uint8_t>& png, size_t unpacked_size) {
  // A chunk's frame is 12 bytes: 4 of length, 4 of type and 4 of CRC; the length counts the data
  // alone.
  constexpr size_t kSignature = 8, kChunkFrame = 12;
  std::vector<uint8_t> packed, unpacked(unpacked_size);
  size_t first_data = 0, after_data = 0;
  for (size_t at = kSignature; at + kChunkFrame <= png.size();) {
    const size_t length = BigEndian(&png[at]);
    // The loop condition keeps this subtraction from wrapping, and comparing this way avoids
    // overflow in a sum with length.
    if (length > png.size() - at - kChunkFrame) return png;
    if (std::string_view(reinterpret_cast<const char*>(&png[at + 4]), 4) == "IDAT") {
      // Chunks start after the signature, so offset 0 can stand for no image data yet.
      if (first_data == 0) first_data = at;
      else if (after_data != at) return png;  // image data split by another chunk
      // The IDAT chunks together hold one zlib stream, so their data is joined before unpacking.
      packed.insert(packed.end(), &png[at + 8], &png[at + 8] + length);
      after_data = at + kChunkFrame + length;
    }
    at += kChunkFrame + length;
  }
  if (first_data == 0) return png;
  std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> reader(
      libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> writer(
      libdeflate_alloc_compressor(12), libdeflate_free_compressor);
  // With a null size pointer libdeflate succeeds only if the output fills the buffer exactly, so
  // unpacked_size must be the precise size of the filtered rows.
  if (!reader || !writer ||
      libdeflate_zlib_decompress(reader.get(), packed.data(), packed.size(), unpacked.data(), unpacked.size(),
                                 nullptr) != LIBDEFLATE_SUCCESS) {
    return png;
  }
  std::vector<uint8_t> repacked(packed.size());
  const size_t size = libdeflate_zlib_compress(writer.get(), unpacked.data(), unpacked.size(), repacked.data(),
                                               repacked.size());
  // The output buffer is only as large as the old stream, and libdeflate returns 0 when the result
  // does not fit.
  if (size == 0 || size >= packed.size()) return png;
  std::vector<uint8_t> out(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(first_data));
  PutBigEndian(out, static_cast<uint32_t>(size));
  const size_t type_at = out.size();
  out.insert(out.end(), {'I', 'D', 'A', 'T'});
  out.insert(out.end(), repacked.begin(), repacked.begin() + static_cast<std::ptrdiff_t>(size));
  // The CRC covers the type and the data but not the length, hence 4 + size from type_at.
  PutBigEndian(out, libdeflate_crc32(0, &out[type_at], 4 + size));
  out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(after_data), png.end());
  return out;
}
#endif

}  // namespace

bool EncodePngRgb(PngSink sink, void* context, int width, int height, std::span<const uint8_t> rgb, PngRows rows) {
  if (width <= 0 || height <= 0 || rgb.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
    return false;
  }
  const Coding rgb_coding;
  if (rows == PngRows::kAdaptive) {
    return Encode(sink, context, width, height, rgb, rgb_coding, kLibpngFilters, kLibpngLevel);
  }
  std::vector<const Coding*> codings{&rgb_coding};
  Coding indexed;
  // When Index gives up, indexed is left half filled and stays out of the list.
  if (Index(rgb, static_cast<size_t>(width) * static_cast<size_t>(height), indexed)) codings.push_back(&indexed);
  std::vector<uint8_t> chosen;
  for (const Coding* coding : codings) {
    for (int filters : {kLibpngFilters, PNG_FILTER_SUB}) {
      std::vector<uint8_t> candidate;
      if (!Encode(Collect, &candidate, width, height, rgb, *coding, filters, kStrongestZlibLevel)) return false;
#if PADDLE13_PNG_WITH_LIBDEFLATE
      // Each row is its filter's byte and the row's pixels packed to the bit depth.
      const size_t row_bytes = 1 + (static_cast<size_t>(width) * (coding->colour_type == PNG_COLOR_TYPE_PALETTE
                                                                       ? static_cast<size_t>(coding->bit_depth)
                                                                       : 24) + 7) / 8;
      // A row 10 pixels wide at 4 bits takes 1 + (40 + 7) / 8 = 6 bytes.
      candidate = Repacked(candidate, row_bytes * static_cast<size_t>(height));
#endif
      // On a tie the earlier candidate stays.
      if (chosen.empty() || candidate.size() < chosen.size()) chosen.swap(candidate);
    }
  }
  sink(context, chosen.data(), chosen.size());
  return true;
}

bool WritePngRgb(const std::string& path, int width, int height, std::span<const uint8_t> rgb, PngRows rows) {
  std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  FileSink sink{file.get()};
  // The flush comes before success is reported because fwrite may have left bytes in the stream's
  // buffer.
  return EncodePngRgb(FileSink::Put, &sink, width, height, rgb, rows) && sink.ok && std::fflush(file.get()) == 0;
}
