// The one raster-operation engine behind BitBlt, StretchBlt and PatBlt.
//
// Every row is brought into the destination's working format first (32-bit words for colour and
// 24-bit destinations, 0/1 bytes for one-bit ones), then combined word by word through the ROP3
// truth table. The generic path evaluates the eight minterms with masks; the named codes have
// hand-written expressions that must agree with it (the tests run both). SRCCOPY between equal
// formats is a plain row copy.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Clones for wider vector units, picked at load time; other targets have one build of each loop.
#define TIRU_VECTOR_CLONES(...) __attribute__((target_clones(__VA_ARGS__)))
#else
#define TIRU_VECTOR_CLONES(...)
#endif

#include "internal.h"

namespace plat {
namespace {

std::atomic<bool> g_fastPaths{true};

template <class T>
constexpr T OutMask() {
  if constexpr (sizeof(T) == 4) {
    return kRgbMask;
  } else {
    return 1;
  }
}

template <class T, class F>
void RunRow(T* d, const T* s, const T* p, int n, F f) {
  constexpr T m = OutMask<T>();
  for (int i = 0; i < n; ++i) d[i] = static_cast<T>(f(p[i], s[i], d[i]) & m);
}

// Truth table over (P, S, D): bit (P<<2 | S<<1 | D) of the table byte is the result.
template <class T>
struct GenericRop {
  T k0, k1, k2, k3, k4, k5, k6, k7;
  explicit GenericRop(uint8_t t)
      : k0(Mask(t, 0)),
        k1(Mask(t, 1)),
        k2(Mask(t, 2)),
        k3(Mask(t, 3)),
        k4(Mask(t, 4)),
        k5(Mask(t, 5)),
        k6(Mask(t, 6)),
        k7(Mask(t, 7)) {}
  static T Mask(uint8_t t, int m) { return ((t >> m) & 1) ? static_cast<T>(~T{0}) : T{0}; }
  T operator()(T p, T s, T d) const {
    const T np = static_cast<T>(~p), ns = static_cast<T>(~s), nd = static_cast<T>(~d);
    return static_cast<T>((k0 & np & ns & nd) | (k1 & np & ns & d) | (k2 & np & s & nd) | (k3 & np & s & d) |
                          (k4 & p & ns & nd) | (k5 & p & ns & d) | (k6 & p & s & nd) | (k7 & p & s & d));
  }
};

template <class T>
inline void ApplyRowT(uint8_t t, T* d, const T* s, const T* p, int n) {
  if (g_fastPaths.load(std::memory_order_relaxed)) {
    switch (t) {
      case 0x00:
        RunRow(d, s, p, n, [](T, T, T) { return T{0}; });
        return;
      case 0xFF:
        RunRow(d, s, p, n, [](T, T, T) { return static_cast<T>(~T{0}); });
        return;
      case 0xCC:
        RunRow(d, s, p, n, [](T, T s_, T) { return s_; });
        return;
      case 0xEE:
        RunRow(d, s, p, n, [](T, T s_, T d_) { return static_cast<T>(s_ | d_); });
        return;
      case 0x88:
        RunRow(d, s, p, n, [](T, T s_, T d_) { return static_cast<T>(s_ & d_); });
        return;
      case 0x66:
        RunRow(d, s, p, n, [](T, T s_, T d_) { return static_cast<T>(s_ ^ d_); });
        return;
      case 0x44:
        RunRow(d, s, p, n, [](T, T s_, T d_) { return static_cast<T>(s_ & ~d_); });
        return;
      case 0x33:
        RunRow(d, s, p, n, [](T, T s_, T) { return static_cast<T>(~s_); });
        return;
      case 0x11:
        RunRow(d, s, p, n, [](T, T s_, T d_) { return static_cast<T>(~(s_ | d_)); });
        return;
      case 0xC0:
        RunRow(d, s, p, n, [](T p_, T s_, T) { return static_cast<T>(p_ & s_); });
        return;
      case 0xBB:
        RunRow(d, s, p, n, [](T, T s_, T d_) { return static_cast<T>(~s_ | d_); });
        return;
      case 0xF0:
        RunRow(d, s, p, n, [](T p_, T, T) { return p_; });
        return;
      case 0xFB:
        RunRow(d, s, p, n, [](T p_, T s_, T d_) { return static_cast<T>(p_ | ~s_ | d_); });
        return;
      case 0x5A:
        RunRow(d, s, p, n, [](T p_, T, T d_) { return static_cast<T>(p_ ^ d_); });
        return;
      case 0x55:
        RunRow(d, s, p, n, [](T, T, T d_) { return static_cast<T>(~d_); });
        return;
      default:
        break;
    }
  }
  RunRow(d, s, p, n, GenericRop<T>(t));
}

// The row loops are built for wider vector units too and picked at load time.
TIRU_VECTOR_CLONES("avx2", "default")
void ApplyRow32(uint8_t t, uint32_t* d, const uint32_t* s, const uint32_t* p, int n) {
  ApplyRowT<uint32_t>(t, d, s, p, n);
}
TIRU_VECTOR_CLONES("avx2", "default")
void ApplyRow8(uint8_t t, uint8_t* d, const uint8_t* s, const uint8_t* p, int n) {
  ApplyRowT<uint8_t>(t, d, s, p, n);
}
inline void ApplyRow(uint8_t t, uint32_t* d, const uint32_t* s, const uint32_t* p, int n) {
  ApplyRow32(t, d, s, p, n);
}
inline void ApplyRow(uint8_t t, uint8_t* d, const uint8_t* s, const uint8_t* p, int n) {
  ApplyRow8(t, d, s, p, n);
}

// 24-bit rows. They touch exactly the pixel bytes, so the fill bytes at the row ends stay as they
// are. Where the processor has byte shuffles (every x86-64 but the very first) four pixels move
// per instruction; the plain loops do the rest and serve elsewhere.
void Read24Plain(const uint8_t* p, int i, int n, uint32_t* out) {
  for (; i < n; ++i) out[i] = p[3 * i] | (uint32_t{p[3 * i + 1]} << 8) | (uint32_t{p[3 * i + 2]} << 16);
}

void Write24Plain(uint8_t* p, int i, int n, const uint32_t* in) {
  for (; i < n; ++i) {
    const uint32_t v = in[i];
    p[3 * i] = static_cast<uint8_t>(v);
    p[3 * i + 1] = static_cast<uint8_t>(v >> 8);
    p[3 * i + 2] = static_cast<uint8_t>(v >> 16);
  }
}

#if defined(__x86_64__) || defined(__i386__)
const bool kHasShuffles = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));

// Sixteen pixels are 48 bytes, three whole vectors; a single group of four is read with a 16-byte
// load that reaches into pixel i + 5, so that loop stops six pixels short.
__attribute__((target("ssse3"))) int Read24Shuffled(const uint8_t* p, int n, uint32_t* out) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const auto* in = reinterpret_cast<const __m128i*>(p + 3 * i);
    const __m128i v0 = _mm_loadu_si128(in), v1 = _mm_loadu_si128(in + 1), v2 = _mm_loadu_si128(in + 2);
    auto* o = reinterpret_cast<__m128i*>(out + i);
    _mm_storeu_si128(o, _mm_shuffle_epi8(v0, spread));
    _mm_storeu_si128(o + 1, _mm_shuffle_epi8(_mm_alignr_epi8(v1, v0, 12), spread));
    _mm_storeu_si128(o + 2, _mm_shuffle_epi8(_mm_alignr_epi8(v2, v1, 8), spread));
    _mm_storeu_si128(o + 3, _mm_shuffle_epi8(_mm_srli_si128(v2, 4), spread));
  }
  for (; i + 6 <= n; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 3 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_shuffle_epi8(v, spread));
  }
  return i;
}

// Sixteen pixels pack into three whole vectors; the plain loop does the rest.
__attribute__((target("ssse3"))) int Write24Shuffled(uint8_t* p, int n, const uint32_t* in) {
  const __m128i pack = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const auto* v = reinterpret_cast<const __m128i*>(in + i);
    const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(v), pack);
    const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(v + 1), pack);
    const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(v + 2), pack);
    const __m128i d = _mm_shuffle_epi8(_mm_loadu_si128(v + 3), pack);
    auto* o = reinterpret_cast<__m128i*>(p + 3 * i);
    _mm_storeu_si128(o, _mm_or_si128(a, _mm_slli_si128(b, 12)));
    _mm_storeu_si128(o + 1, _mm_or_si128(_mm_srli_si128(b, 4), _mm_slli_si128(c, 8)));
    _mm_storeu_si128(o + 2, _mm_or_si128(_mm_srli_si128(c, 8), _mm_slli_si128(d, 4)));
  }
  return i;
}
#endif

void Read24(const uint8_t* row, int x0, int n, uint32_t* out) {
  const uint8_t* p = row + 3 * static_cast<ptrdiff_t>(x0);
  int i = 0;
#if defined(__x86_64__) || defined(__i386__)
  if (kHasShuffles) i = Read24Shuffled(p, n, out);
#endif
  Read24Plain(p, i, n, out);
}

void Write24(uint8_t* row, int x0, int n, const uint32_t* in) {
  uint8_t* p = row + 3 * static_cast<ptrdiff_t>(x0);
  int i = 0;
#if defined(__x86_64__) || defined(__i386__)
  if (kHasShuffles) i = Write24Shuffled(p, n, in);
#endif
  Write24Plain(p, i, n, in);
}

inline uint32_t Load24(const uint8_t* row, int x) {
  const uint8_t* q = row + 3 * static_cast<ptrdiff_t>(x);
  return q[0] | (uint32_t{q[1]} << 8) | (uint32_t{q[2]} << 16);
}

// Brings source row sy, columns sx.. (or the columns in xmap), into the working format T of the
// destination. Returns a pointer straight into the source when no conversion is needed.
template <class T>
const T* FetchSource(const Surface& src, int sy, int sx, const int* xmap, int n, const BlitColors& c,
                     T* tmp) {
  const uint8_t* row = src.Row(sy);
  if constexpr (sizeof(T) == 4) {
    switch (src.format) {
      case Format::Rgb32: {
        const auto* r = reinterpret_cast<const uint32_t*>(row);
        if (!xmap) return r + sx;
        for (int i = 0; i < n; ++i) tmp[i] = r[xmap[i]];
        return tmp;
      }
      case Format::Bgr24:
        if (!xmap) {
          Read24(row, sx, n, tmp);
        } else {
          for (int i = 0; i < n; ++i) tmp[i] = Load24(row, xmap[i]);
        }
        return tmp;
      case Format::Mono: {
        const uint32_t one = c.destBk, zero = c.destText;
        if (!xmap) {
          const uint8_t* r = row + sx;
          for (int i = 0; i < n; ++i) tmp[i] = r[i] ? one : zero;
        } else {
          for (int i = 0; i < n; ++i) tmp[i] = row[xmap[i]] ? one : zero;
        }
        return tmp;
      }
    }
  } else {
    const uint32_t key = c.srcBk & kRgbMask;
    switch (src.format) {
      case Format::Mono:
        if (!xmap) return row + sx;
        for (int i = 0; i < n; ++i) tmp[i] = row[xmap[i]];
        return tmp;
      case Format::Rgb32: {
        const auto* r = reinterpret_cast<const uint32_t*>(row);
        if (!xmap) {
          r += sx;
          for (int i = 0; i < n; ++i) tmp[i] = (r[i] & kRgbMask) == key ? 1 : 0;
        } else {
          for (int i = 0; i < n; ++i) tmp[i] = (r[xmap[i]] & kRgbMask) == key ? 1 : 0;
        }
        return tmp;
      }
      case Format::Bgr24:
        for (int i = 0; i < n; ++i) tmp[i] = Load24(row, xmap ? xmap[i] : sx + i) == key ? 1 : 0;
        return tmp;
    }
  }
  return tmp;
}

template <class T>
T PatternPixel(const BrushPattern& b, int i, const BlitColors& c) {
  const uint32_t v = b.px[static_cast<size_t>(i)];
  if constexpr (sizeof(T) == 4) {
    return b.mono ? (v ? c.destBk : c.destText) : (v & kRgbMask);
  } else {
    return b.mono ? static_cast<T>(v ? 1 : 0) : MonoFromPixel(v);
  }
}

struct Plan {
  Surface* dst;
  const Surface* src;
  int dx0, dy0, n, rows;  // clipped destination rectangle
  int sx0, sy0;           // source of its top-left pixel (unscaled case)
  const int* xmap;        // absolute source column per destination column, or null
  const int* ymap;        // absolute source row per destination row, or null
  const BrushPattern* pattern;
  BlitColors colors;
  uint8_t table;
};

template <class T>
void Execute(const Plan& pl) {
  const int n = pl.n;
  const bool usesP = RopUsesPattern(pl.table), usesS = RopUsesSource(pl.table), usesD = RopUsesDest(pl.table);
  const bool to24 = pl.dst->format == Format::Bgr24;
  const bool fast = g_fastPaths.load(std::memory_order_relaxed);
  const bool copy = fast && pl.table == 0xCC;
  // Whole rows of equal formats lie back to back: one copy for the block.
  if (copy && !pl.xmap && pl.src->format == pl.dst->format && pl.dst->format != Format::Bgr24 &&
      pl.dx0 == 0 && pl.sx0 == 0 && n == pl.dst->width && n == pl.src->width) {
    std::memmove(pl.dst->Row(pl.dy0), pl.src->Row(pl.sy0),
                 static_cast<size_t>(pl.dst->stride) * static_cast<size_t>(pl.rows));
    return;
  }

  std::vector<T> zero(static_cast<size_t>(n), T{0});
  std::vector<T> srcTmp(usesS ? static_cast<size_t>(n) : 0);
  std::vector<uint32_t> dstTmp(to24 ? static_cast<size_t>(n) : 0);
  std::vector<T> pat;
  if (usesP) {
    pat.resize(static_cast<size_t>(8) * n);
    for (int r = 0; r < 8; ++r) {
      T* out = pat.data() + static_cast<size_t>(r) * n;
      for (int i = 0; i < n; ++i)
        out[i] = PatternPixel<T>(*pl.pattern, r * 8 + ((pl.dx0 + i) & 7), pl.colors);
    }
  }

  for (int r = 0; r < pl.rows; ++r) {
    const int y = pl.dy0 + r;
    uint8_t* drow = pl.dst->Row(y);
    if constexpr (sizeof(T) == 4) {
      if (to24 && fast && pl.table == 0xCC && pl.src->format == Format::Bgr24 && !pl.xmap) {
        std::memmove(drow + 3 * static_cast<ptrdiff_t>(pl.dx0),
                     pl.src->Row(pl.ymap ? pl.ymap[r] : pl.sy0 + r) + 3 * static_cast<ptrdiff_t>(pl.sx0),
                     3 * static_cast<size_t>(n));
        continue;
      }
    }
    const T* s = zero.data();
    if (usesS) {
      const int sy = pl.ymap ? pl.ymap[r] : pl.sy0 + r;
      // A plain copy converts straight into the destination row.
      T* into = copy && !to24 ? reinterpret_cast<T*>(drow) + pl.dx0 : srcTmp.data();
      s = FetchSource<T>(*pl.src, sy, pl.sx0, pl.xmap, n, pl.colors, into);
    }
    const T* p = usesP ? pat.data() + static_cast<size_t>(y & 7) * n : zero.data();

    if constexpr (sizeof(T) == 4) {
      if (to24) {
        if (copy) {
          Write24(drow, pl.dx0, n, s);
          continue;
        }
        if (usesD) Read24(drow, pl.dx0, n, dstTmp.data());
        ApplyRow(pl.table, dstTmp.data(), s, p, n);
        Write24(drow, pl.dx0, n, dstTmp.data());
        continue;
      }
    }
    T* d = reinterpret_cast<T*>(drow) + pl.dx0;
    if (copy) {
      if (s != d) std::memmove(d, s, sizeof(T) * static_cast<size_t>(n));
      continue;
    }
    ApplyRow(pl.table, d, s, p, n);
  }
}

// Source column (or row) sampled by destination column j of a scaled blit: nearest pixel, taken
// at the centre of the destination pixel.
inline int64_t Sample(int64_t j, int64_t srcStart, int64_t srcLen, int64_t dstLen) {
  const int64_t num = (2 * j + 1) * srcLen;
  const int64_t den = 2 * dstLen;
  return srcStart + num / den;
}

// The colour-keyed lay-over, d = (d AND mask) OP s, in one pass over the rows: the pair of blits
// reads and writes the destination twice and expands a one-bit mask into a row of its own. No
// branch on the pixels, so the vectoriser keeps every lane busy.
template <bool kOr>
inline uint32_t Combine(uint32_t d, uint32_t s) {
  return kOr ? d | s : d ^ s;
}

template <bool kOr>
inline void KeyedRowMonoT(uint32_t* __restrict d, const uint8_t* __restrict m, const uint32_t* __restrict s,
                          int n, uint32_t one, uint32_t zero) {
  const uint32_t flip = one ^ zero;
  for (int i = 0; i < n; ++i) {
    // 1 is the destination's background colour, 0 its text colour, as a one-bit source always is.
    const uint32_t e = zero ^ (flip & (0u - static_cast<uint32_t>(m[i] != 0)));
    d[i] = Combine<kOr>(d[i] & e, s[i]) & kRgbMask;
  }
}

template <bool kOr>
inline void KeyedRowColourT(uint32_t* __restrict d, const uint32_t* __restrict m,
                            const uint32_t* __restrict s, int n) {
  for (int i = 0; i < n; ++i) d[i] = Combine<kOr>(d[i] & m[i], s[i]) & kRgbMask;
}

TIRU_VECTOR_CLONES("avx2", "sse4.1", "default")
void KeyedRowMonoPlain(bool orOp, uint32_t* d, const uint8_t* m, const uint32_t* s, int n, uint32_t one,
                       uint32_t zero) {
  if (orOp) {
    KeyedRowMonoT<true>(d, m, s, n, one, zero);
  } else {
    KeyedRowMonoT<false>(d, m, s, n, one, zero);
  }
}

#if defined(__x86_64__) || defined(__i386__)
const bool kHasAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

// Left to itself the vectoriser widens the mask bytes in three steps; eight of them go straight
// to words here. Returns how many pixels it did; the plain loop does the rest.
template <bool kOr>
__attribute__((target("avx2"))) int KeyedRowMonoAvx2(uint32_t* d, const uint8_t* m, const uint32_t* s, int n,
                                                     uint32_t one, uint32_t zero) {
  const __m256i vOne = _mm256_set1_epi32(static_cast<int>(one));
  const __m256i vFlip = _mm256_set1_epi32(static_cast<int>(one ^ zero));
  const __m256i vRgb = _mm256_set1_epi32(static_cast<int>(kRgbMask));
  const __m256i vNone = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i bits = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(m + i)));
    // 0 turns the background colour into the text colour.
    const __m256i e = _mm256_xor_si256(vOne, _mm256_and_si256(vFlip, _mm256_cmpeq_epi32(bits, vNone)));
    auto* dp = reinterpret_cast<__m256i*>(d + i);
    const __m256i kept = _mm256_and_si256(_mm256_loadu_si256(dp), e);
    const __m256i fig = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i out = kOr ? _mm256_or_si256(kept, fig) : _mm256_xor_si256(kept, fig);
    _mm256_storeu_si256(dp, _mm256_and_si256(out, vRgb));
  }
  return i;
}
#endif

void KeyedRowMono(bool orOp, uint32_t* d, const uint8_t* m, const uint32_t* s, int n, uint32_t one,
                  uint32_t zero) {
  int i = 0;
#if defined(__x86_64__) || defined(__i386__)
  if (kHasAvx2)
    i = orOp ? KeyedRowMonoAvx2<true>(d, m, s, n, one, zero) : KeyedRowMonoAvx2<false>(d, m, s, n, one, zero);
#endif
  if (i < n) KeyedRowMonoPlain(orOp, d + i, m + i, s + i, n - i, one, zero);
}

TIRU_VECTOR_CLONES("avx2", "sse4.1", "default")
void KeyedRowColour(bool orOp, uint32_t* d, const uint32_t* m, const uint32_t* s, int n) {
  if (orOp) {
    KeyedRowColourT<true>(d, m, s, n);
  } else {
    KeyedRowColourT<false>(d, m, s, n);
  }
}

struct Clip {
  int64_t j0, j1, i0, i1;  // destination columns and rows, relative to (x, y)
  bool operator==(const Clip&) const = default;
};

// The rectangle an unscaled blit from src at (sx, sy) touches, as RasterOp clips it.
Clip ClipBoth(const Surface& dst, int x, int y, int w, int h, const Surface& src, int sx, int sy) {
  Clip c{};
  c.j0 = std::max({int64_t{0}, -int64_t{x}, -int64_t{sx}});
  c.j1 = std::min({int64_t{w}, int64_t{dst.width} - x, int64_t{src.width} - sx});
  c.i0 = std::max({int64_t{0}, -int64_t{y}, -int64_t{sy}});
  c.i1 = std::min({int64_t{h}, int64_t{dst.height} - y, int64_t{src.height} - sy});
  return c;
}

}  // namespace

void SetRopFastPaths(bool on) { g_fastPaths.store(on, std::memory_order_relaxed); }

bool RasterOp(Surface& dst, int x, int y, int w, int h, const Surface* src, int sx, int sy, int sw, int sh,
              const BrushPattern* pattern, const BlitColors& colors, DWORD rop) {
  const uint8_t t = RopTable(rop);
  const bool usesS = RopUsesSource(t);
  const bool usesP = RopUsesPattern(t);
  if (w < 0 || h < 0 || sw < 0 || sh < 0) return false;
  if (usesS && !src) return false;
  if (usesP && !pattern) return false;
  if (w == 0 || h == 0) return true;
  if (usesS && (sw == 0 || sh == 0)) return true;
  const bool scaled = usesS && (sw != w || sh != h);

  // Destination clip, relative to (x, y).
  int64_t j0 = std::max<int64_t>(0, -int64_t{x});
  int64_t j1 = std::min<int64_t>(w, int64_t{dst.width} - x);
  int64_t i0 = std::max<int64_t>(0, -int64_t{y});
  int64_t i1 = std::min<int64_t>(h, int64_t{dst.height} - y);
  std::vector<int> xmap, ymap;
  if (usesS && !scaled) {
    j0 = std::max<int64_t>(j0, -int64_t{sx});
    j1 = std::min<int64_t>(j1, int64_t{src->width} - sx);
    i0 = std::max<int64_t>(i0, -int64_t{sy});
    i1 = std::min<int64_t>(i1, int64_t{src->height} - sy);
  } else if (scaled) {
    // Samples grow with the column, so the valid columns form one run.
    while (j0 < j1 && Sample(j0, sx, sw, w) < 0) ++j0;
    while (j1 > j0 && Sample(j1 - 1, sx, sw, w) >= src->width) --j1;
    while (i0 < i1 && Sample(i0, sy, sh, h) < 0) ++i0;
    while (i1 > i0 && Sample(i1 - 1, sy, sh, h) >= src->height) --i1;
  }
  if (j1 <= j0 || i1 <= i0) return true;

  Plan pl{};
  pl.dst = &dst;
  pl.src = src;
  pl.dx0 = static_cast<int>(x + j0);
  pl.dy0 = static_cast<int>(y + i0);
  pl.n = static_cast<int>(j1 - j0);
  pl.rows = static_cast<int>(i1 - i0);
  pl.pattern = pattern;
  pl.colors = colors;
  pl.table = t;
  if (usesS && !scaled) {
    pl.sx0 = static_cast<int>(sx + j0);
    pl.sy0 = static_cast<int>(sy + i0);
  }
  if (scaled) {
    xmap.resize(static_cast<size_t>(pl.n));
    ymap.resize(static_cast<size_t>(pl.rows));
    for (int k = 0; k < pl.n; ++k) xmap[static_cast<size_t>(k)] = static_cast<int>(Sample(j0 + k, sx, sw, w));
    for (int k = 0; k < pl.rows; ++k)
      ymap[static_cast<size_t>(k)] = static_cast<int>(Sample(i0 + k, sy, sh, h));
    pl.xmap = xmap.data();
    pl.ymap = ymap.data();
  }

  // A blit within one bitmap reads a snapshot unless every pixel reads only its own place.
  std::vector<uint8_t> snapshotBits;
  Surface snapshot;
  if (usesS && src->bits == dst.bits && (scaled || pl.sx0 != pl.dx0 || pl.sy0 != pl.dy0)) {
    const size_t bytes = static_cast<size_t>(src->stride) * static_cast<size_t>(src->height);
    snapshotBits.assign(src->bits, src->bits + bytes);
    snapshot = *src;
    snapshot.bits = snapshotBits.data();
    pl.src = &snapshot;
  }

  if (dst.format == Format::Mono) {
    Execute<uint8_t>(pl);
  } else {
    Execute<uint32_t>(pl);
  }
  return true;
}

bool KeyedRasterOp(Surface& dst, int x, int y, int w, int h, const Surface& mask, int mx, int my,
                   const Surface& src, int sx, int sy, const BlitColors& colors, DWORD rop) {
  const uint8_t t = RopTable(rop);
  if (!g_fastPaths.load(std::memory_order_relaxed)) return false;
  if (t != 0x66 && t != 0xEE) return false;  // SRCINVERT, SRCPAINT
  if (w <= 0 || h <= 0) return false;
  if (dst.format != Format::Rgb32 || src.format != Format::Rgb32) return false;
  if (mask.format == Format::Bgr24) return false;
  // The second blit of the pair reads what the first wrote when a source is the destination.
  if (mask.bits == dst.bits || src.bits == dst.bits) return false;
  const Clip c = ClipBoth(dst, x, y, w, h, mask, mx, my);
  if (!(c == ClipBoth(dst, x, y, w, h, src, sx, sy))) return false;
  if (c.j1 <= c.j0 || c.i1 <= c.i0) return true;

  const int n = static_cast<int>(c.j1 - c.j0);
  const bool orOp = t == 0xEE;
  const int dx0 = static_cast<int>(x + c.j0), mx0 = static_cast<int>(mx + c.j0),
            sx0 = static_cast<int>(sx + c.j0);
  for (int64_t i = c.i0; i < c.i1; ++i) {
    auto* d = reinterpret_cast<uint32_t*>(dst.Row(static_cast<int>(y + i))) + dx0;
    const auto* s = reinterpret_cast<const uint32_t*>(src.Row(static_cast<int>(sy + i))) + sx0;
    const uint8_t* mrow = mask.Row(static_cast<int>(my + i));
    if (mask.format == Format::Mono) {
      KeyedRowMono(orOp, d, mrow + mx0, s, n, colors.destBk, colors.destText);
    } else {
      KeyedRowColour(orOp, d, reinterpret_cast<const uint32_t*>(mrow) + mx0, s, n);
    }
  }
  return true;
}

}  // namespace plat
