// .bmp loading. Qt decodes; we check the file first, because a truncated file can come back from
// the decoder as a "successful" half picture, and a picture that is wrong must not be shown at all.
#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cstdint>
#include <cstring>

#include "toolkit/forms.h"

namespace forms {
namespace {

uint16_t U16(const QByteArray& b, qsizetype at) {
  return uint16_t(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8));
}
uint32_t U32(const QByteArray& b, qsizetype at) {
  return uint32_t(U16(b, at)) | (uint32_t(U16(b, at + 2)) << 16);
}

constexpr qsizetype kFileHeader = 14;
constexpr uint32_t kRle8 = 1, kRle4 = 2, kBitfields = 3;
constexpr int64_t kMaxSide = 32768;

// Walks an RLE stream: it must stay inside the data and inside the picture, and either end with
// the end-of-bitmap code or cover every row.
bool RleFits(const QByteArray& bytes, qsizetype at, int64_t width, int64_t height, bool rle4) {
  const qsizetype end = bytes.size();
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
      const qsizetype pixels = code;
      qsizetype data = rle4 ? (pixels + 1) / 2 : pixels;
      data += data & 1;
      if (at + data > end) return false;
      at += data;
      x += pixels;
      if (x > width) return false;
    }
  }
  return y >= height;
}

bool LooksWhole(const QByteArray& b) {
  if (b.size() < kFileHeader + 12 || b[0] != 'B' || b[1] != 'M') return false;
  const uint32_t offBits = U32(b, 10);
  const uint32_t headerSize = U32(b, kFileHeader);
  int64_t width = 0, height = 0;
  uint16_t bits = 0;
  uint32_t compression = 0;
  if (headerSize == 12) {  // the old OS/2 header
    width = U16(b, kFileHeader + 4);
    height = int16_t(U16(b, kFileHeader + 6));
    bits = U16(b, kFileHeader + 10);
  } else if (headerSize >= 40 && b.size() >= kFileHeader + 40) {
    width = int32_t(U32(b, kFileHeader + 4));
    height = int32_t(U32(b, kFileHeader + 8));
    bits = U16(b, kFileHeader + 14);
    compression = U32(b, kFileHeader + 16);
  } else {
    return false;
  }
  const bool topDown = height < 0;
  if (topDown) height = -height;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
  if (offBits >= uint32_t(b.size())) return false;
  switch (bits) {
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
  if (compression == kRle8 || compression == kRle4) {
    if (topDown || bits != (compression == kRle8 ? 8 : 4)) return false;
    return RleFits(b, offBits, width, height, compression == kRle4);
  }
  if (compression != 0 && compression != kBitfields) return false;
  const int64_t stride = ((width * bits + 31) / 32) * 4;
  return int64_t(b.size()) - int64_t(offBits) >= stride * height;
}

}  // namespace

QImage DecodeBmp(const QByteArray& bytes) {
  if (!LooksWhole(bytes)) return {};
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "bmp");
  reader.setAutoTransform(false);
  QImage image;
  if (!reader.read(&image) || image.isNull()) return {};
  // Palette entries convert exactly; alpha, where a format carries it, means nothing here.
  QImage out = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) row[x] |= 0xFF000000u;
  }
  return out;
}

QImage LoadBmp(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return DecodeBmp(file.readAll());
}

}  // namespace forms
