/*
 * Sets up what an engine test runs in: a content directory under a temporary root, CP932 scenario
 * files, and recorders in place of the dispatcher's operations. A test writes and opens a scenario
 * through Start, drives it one ReadNextLine call at a time with Step, then reads Ops and the trace
 * to see what was done. The operations table, application path, open scenario and trace sink are
 * shared by the whole process, so TearDown has to put them back before the next test.
 */
#include "EngineTest.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <type_traits>

#include "engine/EngineInternal.h"
#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "shell/debug/frmDebug.h"
#include "toolkit/qt/CoreQt.h"

namespace engine_test {

std::vector<QString>& Ops() {
  static std::vector<QString> ops;
  return ops;
}

namespace {

// "[text]", numbers in decimal, a flag as 1 or 0.
template <typename T>
QString Arg(const T& value) {
  // This branch ends the recursion; the others turn their value into a QString and call Arg again,
  // so true becomes 1 and then "[1]".
  if constexpr (std::is_same_v<T, QString>) {
    return u'[' + value + u']';
  } else if constexpr (std::is_same_v<T, core::String>) {
    return Arg(coreqt::ToQString(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    return Arg(QString::number(value));
  } else {
    static_assert(std::is_integral_v<T>, "an argument the recorder cannot show");
    return Arg(QString::number(static_cast<int64_t>(value)));
  }
}

struct Recorder {
  template <typename... Args>
  static void Record(const char* name, const Args&... args) {
    // The fold appends arguments left to right: ChrCommand with "a", 10, 20 is stored as
    // "ChrCommand[a][10][20]".
    QString entry = QLatin1StringView(name);
    ((entry += Arg(args)), ...);
    Ops().push_back(entry);
  }
};

void FullSink(const core::String& line) { ::testing::TraceLines().push_back(coreqt::ToQString(line)); }

}  // namespace

QByteArray Cp932(const QString& text) {
  QStringEncoder encoder("CP932");
  QByteArray bytes = encoder.encode(text);
  EXPECT_FALSE(encoder.hasError()) << text.toStdString();
  return bytes;
}

QByteArray Scenario(const QStringList& lines) {
  QByteArray out;
  for (const QString& line : lines) out += Cp932(line) + "\r\n";
  return out;
}

void EngineTest::SetUp() {
  MainWindowTest::SetUp();
  ASSERT_TRUE(root_.isValid());
  ASSERT_TRUE(QDir(root_.path()).mkdir(QStringLiteral("content")));
  forms::App::SetPath(coreqt::View(Dir()));
  Player().strAppPath = ProgramDir();
  Ops().clear();
  engine::Ops() = engine::RecordingOperations<Recorder>();
}

void EngineTest::TearDown() {
  // Undoes a DropCommandTrace left on by the test, which would otherwise hide commands from later
  // ones.
  KeepFullTrace();
  // Must come before the fixture is destroyed, as that removes the directory holding the open
  // file.
  CloseScenarioFile();
  engine::Ops() = engine::RealOperations();
  forms::App::SetPath({});
  MainWindowTest::TearDown();
}

void EngineTest::WriteFile(const QString& name, const QByteArray& bytes) {
  QFile file(Dir() + name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << name.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

void EngineTest::Start(const QStringList& lines, const QString& name) { StartBytes(Scenario(lines), name); }

void EngineTest::StartBytes(const QByteArray& bytes, const QString& name) {
  WriteFile(name, bytes);
  OpenScenarioFile(ToCore(Dir() + name));
}

bool EngineTest::Step() {
  return tiru_testing::EndCodeOf([] { ReadNextLine(); }).has_value();
}

bool EngineTest::RunToEnd(int calls) {
  for (int i = 0; i < calls; ++i)
    if (Step()) return true;
  return false;
}

bool EngineTest::Traced(const QString& kind, const QString& detail) {
  for (const QString& d : tiru_testing::TraceDetails(kind))
    if (d == detail) return true;
  return false;
}

void EngineTest::DropCommandTrace() {
  forms::SetTraceSink([](const core::String& line) {
    if (!line.contains(u" cmd ")) FullSink(line);
  });
}

void EngineTest::KeepFullTrace() { forms::SetTraceSink(FullSink); }

}  // namespace engine_test
