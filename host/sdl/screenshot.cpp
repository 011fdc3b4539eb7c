#include "host/sdl/screenshot.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "formats/png_writer.h"
#include "host/common/output_file.h"
#include "host/common/presenter.h"
#include "host/sdl/screenshot_folder.h"
#include "platform/os/process.h"

namespace {

// As small as a screenshot gets: a VGA monitor's 640 x 480.
constexpr int kLeastWidth = 640;
// The path's lines under the note's first: room for most, and the picture
// still seen around them.
constexpr size_t kNoteLines = 7;

const char* Getenv(const char* name) { return std::getenv(name); }

}  // namespace

std::string SaveScreenshot(const Window& window, const Language& words) {
  std::vector<uint8_t> rgb;
  int width = 0;
  int height = 0;
  if (!window.GamePicture(kLeastWidth, rgb, width, height)) return words[Word::NoPictureYet];
  // The system's own pictures folder where it names one (Windows), else the
  // desktop's.
  const std::string pictures = os::PicturesFolder();
  std::error_code unseen;
  const ScreenshotFolder folder = pictures.empty() ? FindScreenshotFolder(Getenv)
                                                   : ScreenshotFolder{pictures, std::filesystem::is_directory(pictures, unseen)};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  os::LocalTime(now, local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  std::string path = folder.path + "/paddle13-" + stamp + ".png";
  for (int n = 2; folder.ready && std::filesystem::exists(path); ++n) {
    path = folder.path + "/paddle13-" + stamp + "-" + std::to_string(n) + ".png";
  }
  if (!folder.ready) {
    std::fprintf(stderr, "paddle13: the screenshot is not saved: cannot make the folder %s\n", folder.path.c_str());
    return words[Word::ScreenshotFailed] + PathLines(folder.path, kOverlayColumns, kNoteLines);
  }
  // Written under a temporary name and renamed once whole, so a disk that
  // fills leaves no picture cut short under a screenshot's name.
  OutputFile file;
  std::string error;
  if (file.Open(path, error)) {
    const PngSink sink = [](void* out, const uint8_t* bytes, size_t count) {
      static_cast<OutputFile*>(out)->Write(bytes, count);
    };
    if (!EncodePngRgb(sink, &file, width, height, rgb)) {
      file.Abandon();
      error = path + ": cannot encode the picture";
    } else if (file.Commit(error)) {
      return words[Word::ScreenshotSaved] + PathLines(path, kOverlayColumns, kNoteLines);
    }
  }
  std::fprintf(stderr, "paddle13: the screenshot is not saved: %s\n", error.c_str());
  const size_t cause = error.rfind(": ");
  return words[Word::ScreenshotFailed] + PathLines(folder.path, kOverlayColumns, kNoteLines) + "\n" +
         error.substr(cause == std::string::npos ? 0 : cause + 2, kOverlayColumns);
}
