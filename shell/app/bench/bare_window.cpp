// The baseline of the start-up measurement (scripts/measure-startup.py): a bare Qt Widgets window
// that shows one 640x480 image, built with the program's flags. Like the player's
// --exit-on-first-frame it waits until the window system has put the window on the screen, paints
// the image at once and ends; with --hold it stays up instead and prints "shown" once the image
// is on the window, so its memory can be read while it shows.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

class ImageView : public QWidget {
 public:
  explicit ImageView(const QImage& image) : image_(image) { setFixedSize(image.size()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, image_);
  }

 private:
  QImage image_;
};

}  // namespace

int main(int argc, char** argv) {
  const bool hold = argc > 1 && std::strcmp(argv[1], "--hold") == 0;
  QApplication app(argc, argv);
  QImage image(640, 480, QImage::Format_RGB32);
  for (int y = 0; y < 480; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < 640; ++x) row[x] = 0xFF000000u | (uint32_t(x * 7 + y * 13) * 2654435761u >> 8);
  }
  ImageView view(image);
  view.setWindowTitle(QStringLiteral("bare window"));
  view.show();
  QElapsedTimer waited;
  waited.start();
  while (view.windowHandle() != nullptr && !view.windowHandle()->isExposed() && waited.elapsed() < 2000)
    QApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  view.repaint();  // synchronous: painted and handed to the window system before it returns
  if (!hold) {
    std::fflush(stdout);
    std::_Exit(0);
  }
  std::puts("shown");
  std::fflush(stdout);
  return app.exec();
}
