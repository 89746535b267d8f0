// The date plate's artwork: a deep blue panel with the bevelled edge of the message window's
// frame, so the white date and weekday read clearly over any scene.
#include <QImage>

#include <algorithm>
#include <cstdint>

#include "toolkit/frmMain.h"
#include "message/MessageWindow.h"

namespace {

// Light outer two pixels, dark inner two, as the window frames; inside them a vertical shade
// from a mid to a deep blue with a fine grain.
QRgb PlatePixel(int x, int y, int width, int height) {
  const int edge = std::min(std::min(x, y), std::min(width - 1 - x, height - 1 - y));
  if (edge < 2) return qRgb(150, 180, 235);
  if (edge < 4) return qRgb(14, 28, 78);
  const int shade = height > 1 ? 28 * y / (height - 1) : 0;
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  const int grain = static_cast<int>(h % 7) - 3;
  return qRgb(30 - shade / 2 + grain, 52 - shade + grain, 120 - shade + grain);
}

}  // namespace

QImage MakeDatePlate(int width, int height) {
  QImage img(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < width; ++x) row[x] = PlatePixel(x, y, width, height);
  }
  return img;
}

void PaintDatePlate() {
  forms::PictureBox& plate = frmMain().PicDate;
  plate.SetPicture(MakeDatePlate(plate.Width(), plate.Height()));
}
