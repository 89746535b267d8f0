// The test main shared by every test that needs Qt and the forms services (library
// tiru_test_main; link it together with tiru_core). Before the tests run it
//   - creates a QApplication on the offscreen platform (QT_QPA_PLATFORM=offscreen unless set)
//     and sets SDL_AUDIODRIVER=dummy,
//   - installs the font substitutions (the classic Japanese face names to the IPA faces),
//   - marks the run headless (no Qt main window, screen 640x480),
//   - points the settings folder (KESTREL.INI, our own file, the instance lock) at a temporary
//     folder of this process (HOME and the XDG folders are the process's own already: every test
//     binary carries OwnFoldersEntry.cpp),
//   - installs an end handler that throws forms::ProgramEnded{code}, so a test sees that the
//     program ended and how: EXPECT_THROW(..., forms::ProgramEnded) or EndCodeOf(...).
// Before each test it
//   - switches the virtual clock on at 0 ms (timers fire in time order without waiting,
//     Sleep advances the clock at once),
//   - scripts the message boxes with an empty list (every box answers OK) and
//   - clears the trace, which is collected in TraceLines() (every line "<ms> <kind> <detail>"),
//   - puts the shell's own state back (settings not read, window display, own settings default).
//
// Fixture: derive from tiru_testing::MainWindowTest to get a fresh main window (CreateMainWindow)
// and fresh globals for each test; the window is destroyed after the test.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <ostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/PlayerState.h"
#include "toolkit/core/tests/PrintString.h"
#include "toolkit/qt/PictureQt.h"
#include "toolkit/forms.h"
#include "toolkit/frmMain.h"

namespace testing {
// The trace lines of the running test, oldest first.
std::vector<QString>& TraceLines();
}  // namespace testing

namespace tiru_testing {

using ::testing::TraceLines;

// Lines of the trace whose kind is `kind`, without their time stamps ("<kind> <detail>" -> detail).
std::vector<QString> TraceDetails(const QString& kind);

// Message-box answers for this test, in order (forms::vbOK / forms::vbCancel).
inline void AnswerMessageBoxes(std::vector<int> answers) { forms::SetScriptedAnswers(std::move(answers)); }

// A parameterised case's name from its description: "<index>_" and the text with letters and
// digits kept and every other run of characters written "_" (gtest allows nothing else).
std::string CaseName(size_t index, std::string_view text);

// One second of 8-bit mono silence at 8000 Hz, as a WAVE file's bytes.
QByteArray SilentWave();

// Runs `f`; the end code if it ended the program, nothing if it returned.
std::optional<int> EndCodeOf(const std::function<void()>& f);

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPlayerState();
    CreateMainWindow();
  }
  void TearDown() override {
    DestroyMainWindow();
    ResetPlayerState();
  }
  frmMain_t& f() { return frmMain(); }
};

}  // namespace tiru_testing

// Readable QString values in gtest messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
