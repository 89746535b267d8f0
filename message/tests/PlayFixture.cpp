/*
 * Builds and tears down the shared world of a play test, then gives tests ways to drive it. SetUp
 * sets the content path, lays out the window and puts a back buffer into the global player state.
 * Tests then write pictures and scenarios there, deliver input and advance the clock. TearDown
 * releases what SetUp made.
 */
#include "message/tests/PlayFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QStringEncoder>

#include "engine/EngineInternal.h"
#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "toolkit/forms.h"
#include "graphics/Surfaces.h"
#include "shell/app/InputRoutes.h"
#include "message/MessageWindow.h"
#include "shell/app/MainWindow.h"
#include "shell/app/Startup.h"
#include "toolkit/qt/CoreQt.h"

namespace play_test {

void PlayTest::SetUp() {
  ASSERT_TRUE(content_.isValid());
  forms::App::SetPath(coreqt::View(content_.path()));
  MainWindowTest::SetUp();
  Player().strAppPath = ProgramDir();
  Player().strPlayerName = u"健汰";
  frmMain_t& f = frmMain();
  LayoutMainWindow();
  InitInputRouting();
  InitSurfaces();
  InitMessageWindow();
  f.tmrText.SetEnabled(false);  // typing stays where a test puts it unless it runs the timers
  Player().hBackDC = CreateCompatibleDC(f.MainPicture.hDC());
  // Made from the picture's DC, as a new memory DC holds a monochrome bitmap and would yield
  // another.
  backBitmap_ = CreateCompatibleBitmap(f.MainPicture.hDC(), f.MainPicture.Width(), f.MainPicture.Height());
  SelectObject(Player().hBackDC, backBitmap_);
  Player().hBackBitmap = backBitmap_;
  ShowWindowWhenHeadless(true);
  ShowMainWindowOnScreen();
  ASSERT_TRUE(forms::HasScreenWindow());
  // The pointer starts off the window, wherever an earlier test left it.
  forms::MovePointer(-100, -100);
  Settle();
}

void PlayTest::TearDown() {
  engine::Ops() = engine::RealOperations();
  DestroyMainWindowOnScreen();
  ShowWindowWhenHeadless(false);
  CloseScenarioFile();
  if (Player().hBackDC != nullptr) {
    // The DC goes first, because a bitmap can't be deleted while selected into one.
    DeleteDC(Player().hBackDC);
    DeleteObject(backBitmap_);
  }
  // The player state outlives the fixture, so it must not keep deleted handles.
  Player().hBackDC = nullptr;
  Player().hBackBitmap = nullptr;
  forms::SetMousePointer(forms::vbDefault);
  MainWindowTest::TearDown();
}

void PlayTest::WriteScenario(const QString& name, const QStringList& lines) {
  QStringEncoder encoder("CP932");
  QFile file(content_.filePath(name));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // The last line ends in CR LF too: "A", "B" becomes "A\r\nB\r\n".
  file.write(encoder.encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

void PlayTest::Start(const QStringList& lines, const QString& name) {
  WriteScenario(name, lines);
  OpenScenarioFile(PrepareScenarioFile(coreqt::ToCore(name)));
}

void PlayTest::WritePicture(const QString& name, uint32_t rgb) {
  QImage picture(640, 480, QImage::Format_RGB32);
  // fromRgb ignores the top byte, so 0x2040A0 is opaque (32, 64, 160).
  picture.fill(QColor::fromRgb(rgb));
  ASSERT_TRUE(picture.save(content_.filePath(name), "BMP"));
}

void PlayTest::Do(const QStringList& events) {
  for (const QString& e : events) {
    std::vector<forms::InputEvent> parsed;
    core::String error;
    // The parser wants a leading time, so "key Down" becomes "0 key Down"; delivery is immediate.
    ASSERT_TRUE(forms::ParseInputEvents(coreqt::View(QStringLiteral("0 ") + e), parsed, error))
        << error.toUtf8();
    forms::DeliverInput(parsed.front());
  }
}

void PlayTest::Settle() {
  QCoreApplication::processEvents();
  forms::Screen::Instance().PresentIfDirty();
}

// Run takes an end time, not a length: 40 ms from 5000 runs to 5040.
void PlayTest::RunFor(DWORD ms) { forms::App::Run(timeGetTime() + ms); }

}  // namespace play_test
