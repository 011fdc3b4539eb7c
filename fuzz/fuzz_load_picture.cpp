// LoadPictureFile and LoadPictureFromSelf on a booted virtual machine, with
// the fuzzer's input as the picture file and as the program's own executable.
// The file lives in memory (memfd), opened by its /proc/self/fd path.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "picture/loader.h"
#include "picture/palette.h"
#include "platform/host.h"
#include "platform/chips/vga.h"

namespace {

int g_file = -1;
std::string g_path;

// Everything a load may change; a refused load must leave all of it alone.
struct State {
  uint8_t target[kMode13hFrameBytes];
  uint8_t palette[kDacBytes];
  uint8_t colour_map[256];
};

void Take(State& s, const uint8_t* target) {
  std::memcpy(s.target, target, sizeof s.target);
  std::memcpy(s.palette, WorkingPalette, sizeof s.palette);
  std::memcpy(s.colour_map, ColourMap, sizeof s.colour_map);
}

bool Same(const State& a, const State& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_file = memfd_create("picture", 0);
  if (g_file < 0) std::abort();
  g_path = "/proc/self/fd/" + std::to_string(g_file);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (ftruncate(g_file, 0) != 0) std::abort();
  if (size > 0 && pwrite(g_file, data, size, 0) != static_cast<ssize_t>(size)) std::abort();

  MachineConfig config;
  config.self_path = g_path;
  MachineBoot(config);
  // A target of exactly 64,000 bytes on the heap, so a stray write is caught.
  auto target = std::make_unique<uint8_t[]>(kMode13hFrameBytes);
  std::memset(target.get(), 0x5A, kMode13hFrameBytes);
  for (int i = 0; i < kDacBytes; ++i) (&WorkingPalette[0].Red)[i] = static_cast<uint8_t>(i % 64);
  for (int i = 0; i < 256; ++i) ColourMap[i] = static_cast<uint8_t>(i);
  std::memset(PictureColours, 0, sizeof PictureColours);
  PictureColourCount = 0;
  PictureTarget = target.get();

  static State before, after;
  for (bool from_self : {false, true}) {
    Take(before, target.get());
    bool loaded = from_self ? LoadPictureFromSelf() : LoadPictureFile(TextString::From(g_path));
    Take(after, target.get());
    if (!loaded && !Same(before, after)) std::abort();
  }
  PictureTarget = nullptr;
  return 0;
}
