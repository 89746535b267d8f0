// The .bmp loader: any bytes either decode to a whole picture or are refused; nothing in between
// may read or write outside the file or the image.
#include <QImage>

#include "toolkit/forms.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzing::Init(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QImage image = forms::DecodeBmp(
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  if (image.isNull()) return 0;
  // A decoded picture is whole: every pixel can be read.
  uint32_t sum = 0;
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) sum += row[x];
  }
  if (image.width() <= 0 || image.height() <= 0) __builtin_trap();
  return static_cast<int>(sum & 0);
}
