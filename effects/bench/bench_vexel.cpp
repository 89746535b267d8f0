// One fade step and one darkening on a 640x480 screen, beside memcpy of the screen's bytes.
// VxlFeedOut runs its 18 steps per iteration: divide by 18 for one step (items are steps).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Vexel32.h"
#include "platform/gdi.h"

namespace {

// The pixel count and byte count below assume 4 bytes per pixel and rows that follow each other
// without a gap.
constexpr int kW = 640, kH = 480;
constexpr size_t kScreenBytes = size_t{kW} * kH * 4;

// The seed is fixed, so each benchmark starts from the same noise. The shift by 8 drops the
// generator's weakest low bits and leaves the top byte of a pixel zero.
struct Screen {
  platform::MemorySurface s;
  platform::UniqueWindow wnd{PlatformCreateWindowHandle(nullptr, nullptr)};
  Screen() {
    s.Attach(CreateCompatibleDC(nullptr), CreateCompatibleBitmap(nullptr, kW, kH));
    PlatformBitmapInfo info{};
    PlatformGetBitmapInfo(s.bitmap.get(), &info);
    auto* px = static_cast<uint32_t*>(info.bits);
    uint32_t seed = 3;
    for (size_t i = 0; i < size_t{kW} * kH; ++i) px[i] = (seed = seed * 1664525u + 1013904223u) >> 8;
  }
};

void BM_MemcpyScreen(benchmark::State& state) {
  std::vector<uint8_t> a(kScreenBytes, 1), b(kScreenBytes, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), kScreenBytes);
    // Together with the clobber, this keeps the compiler from dropping a copy whose result is not
    // read.
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
}

void BM_VxlFeedOut18Steps(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    // A step time of 0 never sleeps, so only work is timed. One call takes off 18 x 15 = 270, so
    // later iterations start from black, but the loops still visit every channel byte.
    VxlFeedOut(screen.wnd.get(), screen.s.hdc(), kW, kH, 0, 1);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 18);
}

void BM_VxlFeedIn18Steps(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    // The last step copies the goal back, so each iteration starts from the same image.
    VxlFeedIn(screen.wnd.get(), screen.s.hdc(), kW, kH, 0, 1);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 18);
}

void BM_VxlColorBlt(benchmark::State& state) {
  Screen screen;
  for (auto _ : state) {
    VxlColorBlt(screen.wnd.get(), screen.s.hdc(), kW, kH, 100);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_MemcpyScreen);
BENCHMARK(BM_VxlFeedOut18Steps);
BENCHMARK(BM_VxlFeedIn18Steps);
BENCHMARK(BM_VxlColorBlt);

}  // namespace

BENCHMARK_MAIN();
