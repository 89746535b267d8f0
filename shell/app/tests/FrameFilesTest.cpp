// Frame files: what the PNG writer puts on disk decodes to the frame's pixels, and the writers
// behind the run leave every queued frame on disk when they are finished.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <random>

#include "shell/app/FrameFiles.h"

namespace {

// Random pixels, top bytes too: the screen's frames carry 0xFF or 0 there, wherever text was drawn.
QImage Noise(int w, int h, uint32_t seed, QImage::Format format = QImage::Format_RGB32) {
  QImage image(w, h, format);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) row[x] = static_cast<uint32_t>(rng());
  }
  return image;
}

// The colours the file holds, pixel for pixel: what reads back must be what was shown.
void ExpectSameColours(const QImage& shown, const QString& path, const std::string& what) {
  const QImage read(path);
  ASSERT_FALSE(read.isNull()) << what;
  ASSERT_EQ(read.size(), shown.size()) << what;
  const QImage a = shown.convertToFormat(QImage::Format_RGB32),
               b = read.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < a.height(); ++y) {
    const auto* p = reinterpret_cast<const uint32_t*>(a.constScanLine(y));
    const auto* q = reinterpret_cast<const uint32_t*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      ASSERT_EQ(p[x] & 0xFFFFFFu, q[x] & 0xFFFFFFu) << what << " at " << x << "," << y;
  }
}

TEST(FrameFiles, APngFileHoldsTheFramesColoursAsQtsOwnWriterDid) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    const char* what;
    QImage image;
  };
  QImage flat(640, 480, QImage::Format_RGB32);
  flat.fill(0xFF336699u);
  const Case cases[] = {
      {"a frame of noise", Noise(640, 480, 1)},
      {"a flat frame", flat},
      {"one pixel", Noise(1, 1, 2)},
      {"an odd size", Noise(37, 5, 3)},
      {"a part of a larger image", Noise(700, 500, 4).copy(30, 10, 640, 480)},
      {"another format", Noise(13, 7, 5, QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB888)},
  };
  for (const Case& c : cases) {
    const QString ours = dir.filePath(QStringLiteral("ours.png")),
                  qts = dir.filePath(QStringLiteral("qt.png"));
    ASSERT_TRUE(WritePngFile(ours, c.image)) << c.what;
    ExpectSameColours(c.image, ours, c.what);
    ASSERT_TRUE(c.image.save(qts, "PNG", 80)) << c.what;
    ExpectSameColours(QImage(qts), ours, c.what);
  }
}

TEST(FrameFiles, AFileThatCannotBeWrittenIsAFailure) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("taken.png")));  // a folder where the file goes
  EXPECT_FALSE(WritePngFile(dir.filePath(QStringLiteral("taken.png")), Noise(8, 8, 6)));
  EXPECT_FALSE(WritePngFile(dir.filePath(QStringLiteral("no/such/folder.png")), Noise(8, 8, 6)));
}

// Many more frames than the queue holds: each name gets its own frame, and every one is complete
// once the writers are finished, or gone, or the frame came after them.
TEST(FrameFiles, EveryQueuedFrameIsOnDiskWhenTheWritersAreDone) {
  enum class End { Finish, Destroy, FinishTwiceThenMore };
  for (const End end : {End::Finish, End::Destroy, End::FinishTwiceThenMore}) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<QImage> shown;
    {
      FrameFiles files(2, 3);
      for (int i = 0; i < 24; ++i) {
        shown.push_back(Noise(64 + i, 48, 100 + static_cast<uint32_t>(i)));
        files.Add(dir.filePath(QStringLiteral("%1.png").arg(i, 3, 10, QLatin1Char('0'))), shown.back());
      }
      if (end != End::Destroy) files.Finish();
      if (end == End::FinishTwiceThenMore) {
        files.Finish();
        shown.push_back(Noise(5, 5, 99));
        files.Add(dir.filePath(QStringLiteral("024.png")), shown.back());
      }
    }
    const QStringList names = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), static_cast<qsizetype>(shown.size())) << static_cast<int>(end);
    for (size_t i = 0; i < shown.size(); ++i)
      ExpectSameColours(shown[i], dir.filePath(names[static_cast<qsizetype>(i)]),
                        names[static_cast<qsizetype>(i)].toStdString());
  }
}

}  // namespace
