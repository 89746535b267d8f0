// Fixture of the engine tests: a fresh main window, a temporary content directory, scenario files
// written in CP932, and recorders in place of the subsystems' operations, so each test sees what
// the dispatcher hands on whatever subsystems are linked.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <vector>

#include "toolkit/core/tests/PrintString.h"
#include "toolkit/qt/CoreQt.h"
#include "toolkit/testing/TestMain.h"

namespace engine_test {

using coreqt::ToCore;
using coreqt::ToQString;

// Operations called since the test began, one per call: "Name[arg][arg]".
std::vector<QString>& Ops();

// CP932 bytes of UTF-8 source text.
QByteArray Cp932(const QString& text);
// Lines joined and ended with CR LF, in CP932.
QByteArray Scenario(const QStringList& lines);

class EngineTest : public tiru_testing::MainWindowTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The content directory (inside a temporary root, so a test can put files beside it), with "/".
  QString Dir() const { return root_.path() + QStringLiteral("/content/"); }
  QString Root() const { return root_.path() + u'/'; }
  void WriteFile(const QString& name, const QByteArray& bytes);
  void WriteScenario(const QString& name, const QStringList& lines) { WriteFile(name, Scenario(lines)); }
  // Writes the file and opens it as the scenario being read.
  void Start(const QStringList& lines, const QString& name = QStringLiteral("TEST.SCN"));
  void StartBytes(const QByteArray& bytes, const QString& name = QStringLiteral("TEST.SCN"));

  // One ReadNextLine call; true when it ended the program.
  bool Step();
  // ReadNextLine until the program ends (at most `calls` times); true when it ended.
  bool RunToEnd(int calls = 50);

  // "cmd" trace details ("COMMAND:argument") and "error" details ("script", "label x" ...).
  static std::vector<QString> Commands() { return tiru_testing::TraceDetails(QStringLiteral("cmd")); }
  static std::vector<QString> Errors() { return tiru_testing::TraceDetails(QStringLiteral("error")); }
  static std::vector<QString> Boxes() { return tiru_testing::TraceDetails(QStringLiteral("msgbox")); }
  static bool Traced(const QString& kind, const QString& detail);

  // Trace lines of the kind "cmd" are dropped (for runs of a million commands).
  static void DropCommandTrace();
  static void KeepFullTrace();

  QTemporaryDir root_;
};

// The message boxes as the trace shows them: the icon, the text (line feeds as "\n"), the answer.
// The script, label and flag errors carry the warning icon, the missing file the error icon.
inline const QString kScriptErrorBox =
    QStringLiteral("warning シナリオ記述エラー\\n\\nEXIT:がありません -> OK");
inline const QString kLabelErrorBox =
    QStringLiteral("warning シナリオ記述エラー\\n\\n無効なラベル名の指定があります -> OK");
inline const QString kFlagErrorBox = QStringLiteral(
    "warning シナリオ記述エラー\\n\\nフラグの値が不正です\\n0 から 255 "
    "の間に設定して下さい\\nＯＫを押すとそのまま続行します -> OK");
inline QString MissingFileBox(const QString& name) {
  return QStringLiteral("error ファイル ") + name + QStringLiteral(" が見つかりません -> OK");
}

}  // namespace engine_test
