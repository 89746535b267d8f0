// .bmp loading. Every header is read by its own size and the file is checked whole first, because a
// picture that is wrong must not be shown at all: a file we cannot decode as it means is refused.
// Rows are decoded here, uncompressed (bit fields of any width, scaled with rounding) or run-length
// encoded once the stream is known to fit.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/file.h"
#include "toolkit/forms.h"

namespace forms {
namespace {

using Bytes = std::string_view;

uint16_t U16(Bytes b, int64_t at) {
  return uint16_t(uint8_t(b[size_t(at)]) | (uint8_t(b[size_t(at) + 1]) << 8));
}
uint32_t U32(Bytes b, int64_t at) { return uint32_t(U16(b, at)) | (uint32_t(U16(b, at + 2)) << 16); }

// A picture's pixels as frames hold them: 0xFF in the top byte.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | (r << 16) | (g << 8) | b; }

constexpr int64_t kFileHeader = 14;
constexpr uint32_t kRle8 = 1, kRle4 = 2, kBitfields = 3;
constexpr int64_t kMaxSide = 32768;

// Walks an RLE stream: it must stay inside the data and inside the picture, and either end with
// the end-of-bitmap code or cover every row.
bool RleFits(Bytes bytes, int64_t at, int64_t width, int64_t height, bool rle4) {
  const int64_t end = int64_t(bytes.size());
  int64_t x = 0, y = 0;
  while (at + 1 < end) {
    const uint8_t count = uint8_t(bytes[at]);
    const uint8_t code = uint8_t(bytes[at + 1]);
    at += 2;
    if (count > 0) {  // a run
      x += count;
      if (x > width) x = width;  // decoders clip runs at the row's end
      continue;
    }
    if (code == 0) {  // end of line
      x = 0;
      if (++y > height) return false;
    } else if (code == 1) {  // end of bitmap
      return true;
    } else if (code == 2) {  // delta
      if (at + 1 >= end) return false;
      x += uint8_t(bytes[at]);
      y += uint8_t(bytes[at + 1]);
      at += 2;
      if (x > width || y > height) return false;
    } else {  // literal pixels, padded to a 16-bit boundary
      const int64_t pixels = code;
      int64_t data = rle4 ? (pixels + 1) / 2 : pixels;
      data += data & 1;
      if (at + data > end) return false;
      at += data;
      x += pixels;
      if (x > width) return false;
    }
  }
  return y >= height;
}

// What the headers say about a file, read by the header's own size.
struct Layout {
  int64_t width = 0, height = 0;
  bool topDown = false;
  int bits = 0;
  uint32_t compression = 0;
  int64_t pixels = 0;  // where the first stored row starts
  std::vector<uint32_t> palette;
  uint32_t masks[3] = {};  // red, green, blue
};

constexpr uint32_t kRgb = 0, kAlphaBitfields = 6;

// A colour channel must be one run of bits inside the pixel; a channel that is empty, broken or
// shared with another cannot be shown as the file means it.
bool MasksUsable(const uint32_t (&masks)[3], int bits) {
  const uint64_t inside = bits == 16 ? 0xFFFFu : 0xFFFFFFFFu;
  uint32_t seen = 0;
  for (uint32_t m : masks) {
    if (m == 0 || (m & ~inside) != 0 || (m & seen) != 0) return false;
    const uint32_t low = m >> std::countr_zero(m);
    if ((low & (low + 1)) != 0) return false;  // a gap
    seen |= m;
  }
  return true;
}

bool ReadLayout(Bytes b, Layout& l) {
  const int64_t size = int64_t(b.size());
  if (size < kFileHeader + 12 || b[0] != 'B' || b[1] != 'M') return false;
  const int64_t offBits = U32(b, 10);
  const uint32_t headerSize = U32(b, kFileHeader);
  if (size < kFileHeader + int64_t(headerSize)) return false;
  const auto field32 = [&](uint32_t at) { return at + 4 <= headerSize ? U32(b, kFileHeader + at) : 0u; };
  int entry = 4;  // bytes per palette entry
  uint16_t planes = 0;
  uint32_t coloursUsed = 0;
  int64_t tables = kFileHeader + headerSize;  // masks that follow the header, then the palette
  // Windows headers of 40, 52, 56, 108 and 124 bytes; OS/2 2.x headers of any size from 16 to 64
  // bytes, every field the size leaves out zero; the 12-byte header with 16-bit sizes.
  const bool windows =
      headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 || headerSize == 124;
  const bool os2 = !windows && headerSize >= 16 && headerSize <= 64;
  if (headerSize == 12) {
    l.width = U16(b, kFileHeader + 4);
    l.height = int16_t(U16(b, kFileHeader + 6));
    planes = U16(b, kFileHeader + 8);
    l.bits = U16(b, kFileHeader + 10);
    entry = 3;
  } else if (windows || os2) {
    l.width = int32_t(field32(4));
    l.height = int32_t(field32(8));
    planes = U16(b, kFileHeader + 12);
    l.bits = U16(b, kFileHeader + 14);
    l.compression = field32(16);
    coloursUsed = field32(32);
  } else {
    return false;
  }
  l.topDown = l.height < 0;
  if (l.topDown) l.height = -l.height;
  if (planes != 1 || l.width <= 0 || l.height <= 0 || l.width > kMaxSide || l.height > kMaxSide) return false;
  switch (l.bits) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return false;
  }

  switch (l.compression) {
    case kRgb:
      break;
    case kRle8:
    case kRle4:
      // The header sizes whose palette readers find in the same place.
      if (l.bits != (l.compression == kRle8 ? 8 : 4) || l.topDown) return false;
      if (headerSize != 40 && headerSize != 64 && headerSize != 108 && headerSize != 124) return false;
      break;
    case kBitfields:
    case kAlphaBitfields:
      // Under an OS/2 2.x header these values mean Huffman and 24-bit run lengths.
      if (!windows || (l.bits != 16 && l.bits != 32)) return false;
      break;
    default:
      return false;
  }

  const bool rle = l.compression == kRle8 || l.compression == kRle4;
  if (l.bits == 16 || l.bits == 32) {
    if (l.compression == kRgb) {
      l.masks[0] = l.bits == 16 ? 0x7C00 : 0xFF0000;
      l.masks[1] = l.bits == 16 ? 0x03E0 : 0x00FF00;
      l.masks[2] = l.bits == 16 ? 0x001F : 0x0000FF;
    } else if (headerSize >= 52) {
      for (int i = 0; i < 3; ++i) l.masks[i] = field32(40 + 4 * i);
    } else {
      const int count = l.compression == kAlphaBitfields ? 4 : 3;
      if (size < tables + 4 * count) return false;
      for (int i = 0; i < 3; ++i) l.masks[i] = U32(b, tables + 4 * i);
      tables += 4 * count;
    }
    if (!MasksUsable(l.masks, l.bits)) return false;
  }

  if (offBits < tables || offBits >= size) return false;
  l.pixels = offBits;
  if (l.bits <= 8) {
    // Without a count the palette runs to where the pixels start, up to the full count; some
    // writers store only the colours they use.
    int64_t count = coloursUsed;
    if (count > 256) return false;
    if (count == 0) count = std::min<int64_t>(int64_t(1) << l.bits, (offBits - tables) / entry);
    if (count == 0 || tables + count * entry > offBits) return false;
    // Without a count a run-length picture's palette is the full one.
    if (rle && coloursUsed == 0 && count < (int64_t(1) << l.bits)) return false;
    count = std::min<int64_t>(count, int64_t(1) << l.bits);
    for (int64_t i = 0; i < count; ++i) {
      const size_t at = size_t(tables + i * entry);
      l.palette.push_back(Rgb(uint8_t(b[at + 2]), uint8_t(b[at + 1]), uint8_t(b[at])));
    }
  }

  if (rle) return RleFits(b, offBits, l.width, l.height, l.compression == kRle4);
  const int64_t stride = ((l.width * l.bits + 31) / 32) * 4;
  return size - offBits >= stride * l.height;
}

// One channel of a bit-field pixel, scaled to 8 bits, rounded to the nearest.
struct Channel {
  uint32_t mask;
  int shift;
  uint64_t max;
  // Palette and 24-bit pictures have no masks and never ask a channel.
  explicit Channel(uint32_t m)
      : mask(m), shift(m != 0 ? std::countr_zero(m) : 0), max(m != 0 ? m >> shift : 1) {}
  uint32_t Of(uint32_t pixel) const {
    const uint64_t v = (pixel & mask) >> shift;
    return uint32_t((v * 255 + max / 2) / max);
  }
};

core::Picture DecodeRows(Bytes b, const Layout& l) {
  core::Picture out = core::Picture::Uninitialised(int(l.width), int(l.height));  // every row is decoded
  if (out.isNull()) return {};
  const auto* data = reinterpret_cast<const uint8_t*>(b.data()) + l.pixels;
  const int64_t stride = ((l.width * l.bits + 31) / 32) * 4;
  const int width = int(l.width);
  const Channel red(l.masks[0]), green(l.masks[1]), blue(l.masks[2]);
  // 16-bit pixels go through one table of all their values.
  std::vector<uint32_t> words;
  if (l.bits == 16) {
    words.resize(0x10000);
    for (uint32_t p = 0; p < 0x10000; ++p) words[p] = Rgb(red.Of(p), green.Of(p), blue.Of(p));
  }
  const bool plain32 = l.masks[0] == 0xFF0000 && l.masks[1] == 0xFF00 && l.masks[2] == 0xFF;
  const auto colour = [&](uint32_t index) {
    return index < l.palette.size() ? l.palette[index] : Rgb(0, 0, 0);
  };
  for (int64_t r = 0; r < l.height; ++r) {
    const uint8_t* src = data + r * stride;
    uint32_t* row = out.row(int(l.topDown ? r : l.height - 1 - r));
    for (int x = 0; x < width; ++x) {
      switch (l.bits) {
        case 1:
          row[x] = colour((src[x / 8] >> (7 - x % 8)) & 1);
          break;
        case 4:
          row[x] = colour(x % 2 == 0 ? src[x / 2] >> 4 : src[x / 2] & 0x0F);
          break;
        case 8:
          row[x] = colour(src[x]);
          break;
        case 16:
          row[x] = words[uint32_t(src[2 * x]) | (uint32_t(src[2 * x + 1]) << 8)];
          break;
        case 24:
          row[x] = Rgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
          break;
        default: {
          const uint8_t* p = src + 4 * x;
          const uint32_t v =
              uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
          row[x] = plain32 ? (v | 0xFF000000u) : Rgb(red.Of(v), green.Of(v), blue.Of(v));
          break;
        }
      }
    }
  }
  return out;
}

// A run-length stream that RleFits let through. Rows are stored bottom-up. A run or a literal is
// cut at its row's end (nothing of it lands on another row); pixels the stream leaves out (an early
// end of a line or of the bitmap, a delta) take the palette's first colour.
core::Picture DecodeRle(Bytes b, const Layout& l) {
  core::Picture out = core::Picture::Uninitialised(int(l.width), int(l.height));
  if (out.isNull()) return {};
  const auto colour = [&](uint32_t index) {
    return index < l.palette.size() ? l.palette[index] : Rgb(0, 0, 0);
  };
  out.fill(colour(0));
  const bool rle4 = l.compression == kRle4;
  const auto* data = reinterpret_cast<const uint8_t*>(b.data());
  const int64_t end = int64_t(b.size());
  int64_t at = l.pixels, x = 0, y = 0;
  const auto put = [&](uint32_t index) {
    if (x < l.width && y < l.height) out.row(int(l.height - 1 - y))[x] = colour(index);
    ++x;
  };
  while (at + 1 < end && y < l.height) {
    const uint8_t count = data[at], code = data[at + 1];
    at += 2;
    if (count > 0) {  // a run: one index, or two alternating in RLE4
      for (int i = 0; i < count && x < l.width; ++i)
        put(rle4 ? (i % 2 == 0 ? code >> 4 : code & 0x0F) : code);
      continue;
    }
    if (code == 0) {  // end of line
      x = 0;
      ++y;
    } else if (code == 1) {  // end of bitmap
      break;
    } else if (code == 2) {  // delta
      x += data[at];
      y += data[at + 1];
      at += 2;
    } else {  // literal pixels, padded to a 16-bit boundary
      const int64_t bytes = rle4 ? (code + 1) / 2 : code;
      for (int i = 0; i < code; ++i) {
        const uint8_t v = data[at + (rle4 ? i / 2 : i)];
        put(rle4 ? (i % 2 == 0 ? v >> 4 : v & 0x0F) : v);
      }
      at += bytes + (bytes & 1);
    }
  }
  return out;
}

}  // namespace

core::Picture DecodeBmp(std::string_view bytes) {
  Layout layout;
  if (!ReadLayout(bytes, layout)) return {};
  if (layout.compression == kRle8 || layout.compression == kRle4) return DecodeRle(bytes, layout);
  return DecodeRows(bytes, layout);
}

core::Picture LoadBmp(const QString& path) {
  std::string bytes;
  if (platform::ReadRegularFile(path.toUtf8().constData(), platform::kLimitPicture, bytes) != 0)
    return {};
  return DecodeBmp(bytes);
}

}  // namespace forms
