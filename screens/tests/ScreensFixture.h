// Shared set-up of the screens' tests: the graphics fixture (a fresh main window, surfaces, a
// temporary content directory, recorded frames) with the screens' controls laid out and wired,
// scenario files written in CP932, and the slot files' paths.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QStringEncoder>

#include <vector>

#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "toolkit/frmMain.h"
#include "graphics/tests/GraphicsFixture.h"
#include "screens/Bookmarks.h"
#include "screens/Screens.h"
#include "toolkit/core/tests/PrintString.h"
#include "toolkit/qt/CoreQt.h"

namespace screens_test {

inline QByteArray Cp932(const QString& text) {
  QStringEncoder encoder("CP932");
  return encoder.encode(text);
}

class ScreensTest : public gfxtest::GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    Player().strAppPath = ProgramDir();
    InitScreens();
  }
  void TearDown() override {
    bookmarks::SetBeforeRenameHook(nullptr);
    bookmarks::SetWritableProbe(nullptr);
    GraphicsTest::TearDown();
  }

  QString Dir() const { return content_.path() + u'/'; }
  QString SlotPath(int slot) const { return Dir() + coreqt::ToQString(bookmarks::SlotFileName(slot)); }
  static QByteArray Encoded(int16_t mark, const bookmarks::Flags& flags) {
    return QByteArray::fromStdString(bookmarks::Encode(mark, flags));
  }
  void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
  }
  static QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Lines ended with CR LF, in CP932.
  void WriteScenario(const QString& name, const QStringList& lines) {
    WriteFile(Dir() + name, Cp932(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
  }
  // A plain picture of one colour (0xRRGGBB).
  void AddPlain(const QString& name, int w, int h, gfxtest::Rgb colour) {
    AddPicture(name, w, h, [colour](int, int) { return colour; });
  }
  static std::vector<QString> Boxes() { return tiru_testing::TraceDetails(QStringLiteral("msgbox")); }
  static std::vector<QString> Commands() { return tiru_testing::TraceDetails(QStringLiteral("cmd")); }
};

}  // namespace screens_test
