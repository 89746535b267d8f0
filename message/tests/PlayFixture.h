// Shared set-up of the play tests: a main window laid out as start-up lays it, with its routes,
// surfaces and message window, shown on the offscreen platform so that input arrives as real
// window events; a temporary content directory with scenarios in CP932 and plain pictures.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

#include "toolkit/testing/TestMain.h"
#include "toolkit/frmMain.h"

namespace play_test {

// The colours a test looks for, as the pictures paint them (0xRRGGBB).
constexpr uint32_t kTitleColour = 0x2040A0;
constexpr uint32_t kSceneColour = 0x808080;

class PlayTest : public tiru_testing::MainWindowTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a scenario (lines joined with CR LF, in CP932) into the content directory.
  void WriteScenario(const QString& name, const QStringList& lines);
  // Writes it and opens it as the scenario being read.
  void Start(const QStringList& lines, const QString& name = QStringLiteral("TEST.SCN"));
  // A one-colour 640x480 picture.
  void WritePicture(const QString& name, uint32_t rgb);

  // Sends events as a replay file writes them, without the time: "click left 320,100", "key Down".
  static void Do(const QStringList& events);
  // Lets pending window events arrive (a warped pointer's motion) and presents.
  static void Settle();
  // Runs the timers of the main window for `ms` of virtual time.
  static void RunFor(DWORD ms);

  // "cmd" trace details ("COMMAND:argument", ":text" for a text line) since the test began.
  static std::vector<QString> Commands() { return tiru_testing::TraceDetails(QStringLiteral("cmd")); }
  static std::vector<QString> Boxes() { return tiru_testing::TraceDetails(QStringLiteral("msgbox")); }

  QTemporaryDir content_;

 private:
  HBITMAP backBitmap_ = nullptr;
};

}  // namespace play_test
