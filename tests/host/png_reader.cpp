/*
 * Decodes a PNG into packed 8-bit RGB with libpng's simplified API: the header gives the size,
 * then the buffer is filled; a failed read can leave the picture resized.
 */
#include "tests/host/png_reader.h"

#include <png.h>

bool ReadPngRgb(const std::string& path, RgbPicture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.assign(PNG_IMAGE_SIZE(image), 0);
  const bool ok = png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}
