// The .bmp loader: any bytes either decode to a whole picture or are refused; nothing in between
// may read or write outside the file or the image.
#include <string_view>

#include "toolkit/core/Picture.h"
#include "toolkit/forms.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzing::Init(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const core::Picture image = forms::DecodeBmp(std::string_view(reinterpret_cast<const char*>(data), size));
  if (image.isNull()) return 0;
  // A decoded picture is whole: every pixel can be read.
  uint32_t sum = 0;
  for (int y = 0; y < image.height(); ++y) {
    const uint32_t* row = image.row(y);
    for (int x = 0; x < image.width(); ++x) sum += row[x];
  }
  if (image.width() <= 0 || image.height() <= 0) __builtin_trap();
  return static_cast<int>(sum & 0);
}
