// Loading the 65,078-byte, 320 x 200 x 8-bit picture the game carries, with
// its colours merged into the palette. Goal: under 1 ms from the executable.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "picture/loader.h"
#include "picture/palette.h"
#include "platform/firmware/firmware.h"
#include "platform/host.h"
#include "platform/chips/vga.h"
#include "tests/picture/bmp_fixture.h"
#include "tests/support/program_state.h"

namespace {

using namespace bmp_fixture;

// A copy of this very ELF executable with the picture behind it, as the build
// leaves the game, on a machine in the graphics mode with its palette built.
struct Carrier {
  ScratchDir dir;
  std::vector<uint8_t> target = std::vector<uint8_t>(kMode13hFrameBytes);

  Carrier() {
    Bytes game = ReadFile("/proc/self/exe");
    Bytes picture = MakeFullPicture();
    game.insert(game.end(), picture.begin(), picture.end());
    WriteFile(dir / "game", game);
    WriteFile(dir / "QUAV.BMP", picture);
    MachineConfig config;
    config.self_path = (dir / "game").string();
    config.current_directory = dir.path().string();
    MachineBoot(config);
    ResetProgram();
    BiosSetVideoMode(kGraphicsMode);
    BuildPalette();
    PictureTarget = target.data();
  }
};

void BM_LoadPictureFromSelf(benchmark::State& state) {
  Carrier carrier;
  for (auto _ : state) {
    if (!LoadPictureFromSelf()) state.SkipWithError("the picture did not load");
    benchmark::DoNotOptimize(carrier.target.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 65078);
}
BENCHMARK(BM_LoadPictureFromSelf)->Unit(benchmark::kMicrosecond);

void BM_LoadPictureFile(benchmark::State& state) {
  Carrier carrier;
  for (auto _ : state) {
    if (!LoadPictureFile(TextString::From("QUAV.BMP"))) state.SkipWithError("the picture did not load");
    benchmark::DoNotOptimize(carrier.target.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 65078);
}
BENCHMARK(BM_LoadPictureFile)->Unit(benchmark::kMicrosecond);

void BM_MapPictureColours(benchmark::State& state) {
  Carrier carrier;
  if (!LoadPictureFile(TextString::From("QUAV.BMP"))) state.SkipWithError("the picture did not load");
  for (auto _ : state) {
    MapPictureColours();
    benchmark::DoNotOptimize(ColourMap);
  }
}
BENCHMARK(BM_MapPictureColours)->Unit(benchmark::kMicrosecond);

}  // namespace
