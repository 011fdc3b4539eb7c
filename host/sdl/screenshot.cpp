#include "host/sdl/screenshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "formats/png_writer.h"
#include "host/common/output_file.h"
#include "platform/os/process.h"

namespace {

// As small as a screenshot gets: a VGA monitor's 640 x 480.
constexpr int kLeastWidth = 640;
// The overlay's line: longer paths are shown over several.
constexpr size_t kNoteColumns = 36;
constexpr size_t kNoteLines = 3;

bool IsFolder(const std::string& path) {
  struct stat st{};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string XdgPictures() {
  FILE* pipe = ::popen("xdg-user-dir PICTURES 2>/dev/null", "r");
  if (!pipe) return {};
  std::string out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
  ::pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == '/')) out.pop_back();
  return out;
}

// A path as overlay lines, its end kept when it is too long for them.
std::string Wrapped(std::string path) {
  const size_t most = kNoteColumns * kNoteLines;
  if (path.size() > most) path = "..." + path.substr(path.size() - most + 3);
  std::string lines;
  for (size_t i = 0; i < path.size(); i += kNoteColumns) lines += "\n" + path.substr(i, kNoteColumns);
  return lines;
}

}  // namespace

std::string ScreenshotFolder() {
  const char* home = std::getenv("HOME");
  const std::string home_dir = home ? home : "";
  // xdg-user-dir answers the home folder itself for a folder not set up.
  const std::string xdg = XdgPictures();
  if (IsFolder(xdg) && xdg != home_dir) return xdg;
  if (IsFolder(home_dir + "/Pictures")) return home_dir + "/Pictures";
  return ".";
}

std::string SaveScreenshot(const Window& window) {
  std::vector<uint8_t> rgb;
  int width = 0;
  int height = 0;
  if (!window.GamePicture(kLeastWidth, rgb, width, height)) return "No picture to save yet";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  os::LocalTime(now, local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  const std::string folder = ScreenshotFolder();
  std::string path = folder + "/paddle13-" + stamp + ".png";
  for (int n = 2; ::access(path.c_str(), F_OK) == 0; ++n) {
    path = folder + "/paddle13-" + stamp + "-" + std::to_string(n) + ".png";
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
      return "Screenshot saved:" + Wrapped(path);
    }
  }
  std::fprintf(stderr, "paddle13: the screenshot is not saved: %s\n", error.c_str());
  const size_t cause = error.rfind(": ");
  return "Cannot write the screenshot to" + Wrapped(folder) + "\n" +
         error.substr(cause == std::string::npos ? 0 : cause + 2, kNoteColumns);
}
