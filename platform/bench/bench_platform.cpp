// Blits on 640x480 images against memcpy of the same buffers, and against pixman doing the same
// work, all in one run. Compare medians: bench_ratios.py turns the JSON output into ratios.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/gdi.h"

namespace {

// Times full-image raster operations. Setup builds Image surfaces filled with repeatable
// pseudo-random pixels before the timed loop begins, so only the copy or composite inside the loop
// is measured. The memcpy and two-image blit cases share the helpers Memcpy and Blit, while brush,
// mask and pixman cases set up their own surfaces. The destination is not refilled between
// iterations, so each pass works on what the previous one left.
constexpr int kW = 640, kH = 480;
constexpr size_t kColourBytes = size_t{kW} * kH * 4;
// One-bit images are counted at a byte per pixel: 307,200 bytes, against 1,228,800 for colour.
constexpr size_t kMonoBytes = size_t{kW} * kH;

struct Image {
  platform::MemorySurface s;
  // Points into the pixels of the bitmap held by `s`; nothing here frees it.
  uint8_t* bits = nullptr;
  Image(bool mono) {
    s.Attach(CreateCompatibleDC(nullptr),
             mono ? CreateBitmap(kW, kH, 1, 1, nullptr) : CreateCompatibleBitmap(nullptr, kW, kH));
    PlatformBitmapInfo info{};
    PlatformGetBitmapInfo(s.bitmap.get(), &info);
    bits = static_cast<uint8_t*>(info.bits);
    uint32_t seed = mono ? 7u : 11u;
    const size_t n = mono ? kMonoBytes : kColourBytes / 4;
    // A single running index covers the image, so rows must be packed without padding: 640 bytes
    // each for mono, 2560 for colour. Fixed seeds make runs repeatable, and two colour images
    // start out with identical pixels.
    for (size_t i = 0; i < n; ++i) {
      seed = seed * 1664525u + 1013904223u;
      if (mono) {
        // Takes a high bit because the low bits of such a generator repeat after short cycles.
        bits[i] = (seed >> 28) & 1;
      } else {
        reinterpret_cast<uint32_t*>(bits)[i] = (seed >> 8) & 0x00FFFFFFu;
      }
    }
  }
  HDC dc() const { return s.hdc(); }
};

void Memcpy(benchmark::State& state, size_t bytes) {
  std::vector<uint8_t> a(bytes, 1), b(bytes, 2);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    // Without these two barriers the optimiser could drop a copy whose result is never read.
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
void BM_MemcpyColourImage(benchmark::State& state) { Memcpy(state, kColourBytes); }
void BM_MemcpyMonoImage(benchmark::State& state) { Memcpy(state, kMonoBytes); }

void Blit(benchmark::State& state, bool monoSrc, bool monoDst, DWORD rop, bool fast = true) {
  Image src(monoSrc), dst(monoDst);
  // Matters for colour to one-bit: GDI turns source pixels equal to the source's background colour
  // into 1 and others into 0.
  SetBkColor(src.dc(), RGB(1, 2, 3));
  PlatformUseRopFastPaths(fast ? TRUE : FALSE);
  for (auto _ : state) {
    BitBlt(dst.dc(), 0, 0, kW, kH, src.dc(), 0, 0, rop);
    benchmark::ClobberMemory();
  }
  // The switch outlives this call, so it is put back on for the benchmarks that run afterwards.
  PlatformUseRopFastPaths(TRUE);
}

void BM_BitBltSrcCopy(benchmark::State& state) { Blit(state, false, false, SRCCOPY); }
void BM_BitBltSrcAnd(benchmark::State& state) { Blit(state, false, false, SRCAND); }
void BM_BitBltSrcInvert(benchmark::State& state) { Blit(state, false, false, SRCINVERT); }
void BM_BitBltSrcAndGeneric(benchmark::State& state) { Blit(state, false, false, SRCAND, false); }
void BM_ColourToOneBit(benchmark::State& state) { Blit(state, false, true, SRCCOPY); }
void BM_OneBitToColour(benchmark::State& state) { Blit(state, true, false, SRCCOPY); }

void BM_MergeCopyPatternBrush(benchmark::State& state) {
  Image src(false), dst(false), pattern(false);
  platform::UniqueGdiObject brush(CreatePatternBrush(pattern.s.bitmap.get()));
  // Declared last so that it is destroyed first, before the brush and the images.
  platform::SelectGuard sel(dst.dc(), brush.get());
  for (auto _ : state) {
    // MERGECOPY stores source AND pattern, so the destination's old pixels do not affect the
    // result.
    BitBlt(dst.dc(), 0, 0, kW, kH, src.dc(), 0, 0, MERGECOPY);
    benchmark::ClobberMemory();
  }
}

// The dissolves mask a surface with a brush in place: the surface is its own source.
void BM_MergeCopyOwnSource(benchmark::State& state) {
  Image dst(false), pattern(false);
  platform::UniqueGdiObject brush(CreatePatternBrush(pattern.s.bitmap.get()));
  platform::SelectGuard sel(dst.dc(), brush.get());
  for (auto _ : state) {
    // The first pass already leaves dst AND pattern; repeating it gives the same pixels, so later
    // iterations do equal work.
    BitBlt(dst.dc(), 0, 0, kW, kH, dst.dc(), 0, 0, MERGECOPY);
    benchmark::ClobberMemory();
  }
}

// The colour-keyed lay-over: background AND mask, then XOR the blacked-out figure.
void BM_ColourKeyedSrcAndSrcInvert(benchmark::State& state) {
  Image screen(false), figure(false), mask(true);
  for (auto _ : state) {
    BitBlt(screen.dc(), 0, 0, kW, kH, mask.dc(), 0, 0, SRCAND);
    BitBlt(screen.dc(), 0, 0, kW, kH, figure.dc(), 0, 0, SRCINVERT);
    benchmark::ClobberMemory();
  }
}

// The same lay-over through the one-pass call that the compositing uses.
void BM_ColourKeyedOnePass(benchmark::State& state) {
  Image screen(false), figure(false), mask(true);
  for (auto _ : state) {
    // The final argument is the operation for the figure, applied after the mask.
    PlatformKeyedBlt(screen.dc(), 0, 0, kW, kH, mask.dc(), 0, 0, figure.dc(), 0, 0, SRCINVERT);
    benchmark::ClobberMemory();
  }
}

// The staff roll's band: a colour mask ANDed in, then the band ORed over it.
void BM_ColourMaskSrcAndSrcPaint(benchmark::State& state) {
  Image screen(false), band(false), mask(false);
  for (auto _ : state) {
    // The mask must go first, or it would cut the band too. Screen 0x123456 AND mask 0x00FF00
    // gives 0x003400; OR with band 0x0000AB gives 0x0034AB.
    BitBlt(screen.dc(), 0, 0, kW, kH, mask.dc(), 0, 0, SRCAND);
    BitBlt(screen.dc(), 0, 0, kW, kH, band.dc(), 0, 0, SRCPAINT);
    benchmark::ClobberMemory();
  }
}

void BM_ColourMaskOnePass(benchmark::State& state) {
  Image screen(false), band(false), mask(false);
  for (auto _ : state) {
    PlatformKeyedBlt(screen.dc(), 0, 0, kW, kH, mask.dc(), 0, 0, band.dc(), 0, 0, SRCPAINT);
    benchmark::ClobberMemory();
  }
}

void BM_PixmanBlt(benchmark::State& state) {
  Image src(false), dst(false);
  for (auto _ : state) {
    // Strides here count 32-bit words, hence kW; pixman_image_create_bits below takes bytes, hence
    // kW * 4.
    pixman_blt(reinterpret_cast<uint32_t*>(src.bits), reinterpret_cast<uint32_t*>(dst.bits), kW, kW, 32, 32,
               0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
}

// The same lay-over the pixman way: the figure OVER the screen through a one-bit mask.
void BM_PixmanCompositeA1Over(benchmark::State& state) {
  Image screen(false), figure(false);
  // Rows of a one-bit mask are padded to whole 32-bit words: (640 + 31) / 32 = 20 words, or 80
  // bytes.
  const int maskStride = ((kW + 31) / 32) * 4;
  std::vector<uint32_t> maskBits(static_cast<size_t>(maskStride / 4) * kH);
  uint32_t seed = 5;
  for (auto& w : maskBits) w = seed = seed * 1664525u + 1013904223u;
  auto* dst =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(screen.bits), kW * 4);
  auto* src =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, reinterpret_cast<uint32_t*>(figure.bits), kW * 4);
  auto* mask = pixman_image_create_bits(PIXMAN_a1, kW, kH, maskBits.data(), maskStride);
  for (auto _ : state) {
    // The x8r8g8b8 source counts as opaque, so OVER copies the figure where the mask bit is 1 and
    // keeps the screen where it is 0.
    pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::ClobberMemory();
  }
  // Releases only pixman's image objects; the pixels stay with `screen`, `figure` and `maskBits`,
  // which must outlive them.
  pixman_image_unref(mask);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}

BENCHMARK(BM_MemcpyColourImage);
BENCHMARK(BM_MemcpyMonoImage);
BENCHMARK(BM_BitBltSrcCopy);
BENCHMARK(BM_BitBltSrcAnd);
BENCHMARK(BM_BitBltSrcAndGeneric);
BENCHMARK(BM_BitBltSrcInvert);
BENCHMARK(BM_MergeCopyPatternBrush);
BENCHMARK(BM_MergeCopyOwnSource);
BENCHMARK(BM_ColourToOneBit);
BENCHMARK(BM_OneBitToColour);
BENCHMARK(BM_ColourKeyedSrcAndSrcInvert);
BENCHMARK(BM_ColourKeyedOnePass);
BENCHMARK(BM_ColourMaskSrcAndSrcPaint);
BENCHMARK(BM_ColourMaskOnePass);
BENCHMARK(BM_PixmanBlt);
BENCHMARK(BM_PixmanCompositeA1Over);

}  // namespace

BENCHMARK_MAIN();
