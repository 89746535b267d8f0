/*
 * Turns pixel functions into bitmap files and painted surfaces, and compares or copies the
 * resulting images. SetUp readies the window and its surfaces, makes a back buffer if there is
 * none, and registers a presenter that records each presented frame before handing it to onFrame_.
 * UseScreen resizes the screen, replaces the fixture's own back bitmap to match and empties the
 * recording, so a test calls it before the effect it measures. TearDown drops the presenter first,
 * then the buffer.
 */
#include "graphics/tests/GraphicsFixture.h"

#include <QDataStream>
#include <QFile>

#include "engine/PlayerState.h"
#include "graphics/Surfaces.h"
#include "toolkit/qt/CoreQt.h"

namespace gfxtest {

void WriteBmp(const QString& path, int width, int height, const PixelFn& pixel) {
  // Rows in a bitmap file are padded to a multiple of 4 bytes: a width of 3 gives 9, rounded up to
  // 12, while a width of 8 stays at 24.
  const int stride = (width * 3 + 3) & ~3;
  const uint32_t imageBytes = static_cast<uint32_t>(stride * height);
  QByteArray data;
  QDataStream out(&data, QIODevice::WriteOnly);
  out.setByteOrder(QDataStream::LittleEndian);
  out.writeRawData("BM", 2);
  // The pixels start at 54, after the 14-byte file header and the 40-byte info header.
  out << static_cast<uint32_t>(54 + imageBytes) << static_cast<uint32_t>(0) << static_cast<uint32_t>(54);
  out << static_cast<uint32_t>(40) << static_cast<int32_t>(width) << static_cast<int32_t>(height)
      << static_cast<uint16_t>(1) << static_cast<uint16_t>(24) << static_cast<uint32_t>(0) << imageBytes
      << static_cast<int32_t>(2835) << static_cast<int32_t>(2835) << static_cast<uint32_t>(0)
      << static_cast<uint32_t>(0);
  // A positive height in the header means the bottom row comes first; each pixel is stored blue,
  // green, red.
  for (int row = height - 1; row >= 0; --row) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = pixel(x, row);
      out << static_cast<uint8_t>(c & 0xFF) << static_cast<uint8_t>((c >> 8) & 0xFF)
          << static_cast<uint8_t>((c >> 16) & 0xFF);
    }
    for (int pad = width * 3; pad < stride; ++pad) out << static_cast<uint8_t>(0);
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(data);
}

int Mismatches(const QImage& image, const PixelFn& expected, const char* what) {
  int bad = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const Rgb want = expected(x, y);
      const Rgb got = At(image, x, y);
      if (got != want) {
        // Only five failures are printed, but counting goes on, so the result is the full total.
        if (bad < 5) {
          ADD_FAILURE() << what << " pixel (" << x << ", " << y << "): got " << std::hex << got << " want "
                        << want << std::dec;
        }
        ++bad;
      }
    }
  }
  return bad;
}

void Paint(HDC dc, int width, int height, const PixelFn& pixel) {
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = pixel(x, y);
      // COLORREF holds red in its lowest byte, Rgb in its highest, so the channels are passed one
      // by one.
      SetPixel(dc, x, y, RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
    }
  }
}

QImage Grab(HDC dc, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const COLORREF c = GetPixel(dc, x, y);
      image.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
    }
  }
  return image;
}

void GraphicsTest::SetUp() {
  ASSERT_TRUE(content_.isValid());
  forms::App::SetPath(coreqt::View(content_.path()));
  MainWindowTest::SetUp();
  InitSurfaces();
  frmMain_t& w = frmMain();
  if (Player().hBackDC == nullptr) {
    Player().hBackDC = CreateCompatibleDC(w.MainPicture.hDC());
    ownBackBitmap_ =
        CreateCompatibleBitmap(w.MainPicture.hDC(), w.MainPicture.Width(), w.MainPicture.Height());
    // The earlier bitmap is kept because ours must be selected out of the DC before it can be
    // deleted.
    oldBackBitmap_ = SelectObject(Player().hBackDC, ownBackBitmap_);
    Player().hBackBitmap = ownBackBitmap_;
  }
  forms::Screen::Instance().AddPresenter([this](const core::Picture&) {
    if (!recordFrames_) return;
    const forms::PictureBox& screen = frmMain().MainPicture;
    // The deep copy keeps later drawing from altering a recorded frame.
    frames_.push_back(
        Frame{coreqt::ToQImage(screen.ImageView()).copy(), timeGetTime(), screen.Left, screen.Top});
    // Called after the push, so a callback that throws still leaves its frame counted.
    if (onFrame_) onFrame_(frames_.back());
  });
}

void GraphicsTest::TearDown() {
  // The presenter captures this fixture and must not outlive it.
  forms::Screen::Instance().ClearPresenters();
  if (ownBackBitmap_ != nullptr) {
    SelectObject(Player().hBackDC, oldBackBitmap_);
    DeleteObject(ownBackBitmap_);
    DeleteDC(Player().hBackDC);
    Player().hBackDC = nullptr;
    Player().hBackBitmap = nullptr;
    ownBackBitmap_ = nullptr;
  }
  MainWindowTest::TearDown();
}

void GraphicsTest::UseScreen(int width, int height, const PixelFn& pixel) {
  frmMain_t& w = frmMain();
  w.MainPicture.Resize(width, height);
  Paint(w.MainPicture.hDC(), width, height, pixel);
  // A bitmap's size is fixed, so the resized screen needs a new one; a back buffer the fixture did
  // not create is left as it is.
  if (ownBackBitmap_ != nullptr) {
    SelectObject(Player().hBackDC, oldBackBitmap_);
    DeleteObject(ownBackBitmap_);
    ownBackBitmap_ = CreateCompatibleBitmap(w.MainPicture.hDC(), width, height);
    oldBackBitmap_ = SelectObject(Player().hBackDC, ownBackBitmap_);
    Player().hBackBitmap = ownBackBitmap_;
  }
  // Whatever the set-up left to repaint is shown now, so it is not taken for an effect's frame.
  forms::Screen::Instance().Present();
  frames_.clear();
}

void GraphicsTest::AddPicture(const QString& name, int width, int height, const PixelFn& pixel) {
  WriteBmp(content_.filePath(name), width, height, pixel);
}

QImage GraphicsTest::BackBuffer() {
  frmMain_t& w = frmMain();
  return Grab(Player().hBackDC, w.MainPicture.Width(), w.MainPicture.Height());
}

}  // namespace gfxtest
