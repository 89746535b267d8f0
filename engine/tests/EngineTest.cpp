#include "EngineTest.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include "engine/EngineInternal.h"
#include "engine/TextLoad.h"
#include "shell/debug/frmDebug.h"

namespace engine_test {

std::vector<QString>& Ops() {
  static std::vector<QString> ops;
  return ops;
}

namespace {

QString Arg(const QString& s) { return u'[' + s + u']'; }
QString Arg(int64_t v) { return Arg(QString::number(v)); }
void Record(const QString& entry) { Ops().push_back(entry); }

engine::Operations Recorders() {
  engine::Operations o{};
  o.GrpCommand = [](const QString& p) { Record("GrpCommand" + Arg(p)); };
  o.ChrCommand = [](const QString& p, int32_t x, int32_t y) {
    Record("ChrCommand" + Arg(p) + Arg(x) + Arg(y));
  };
  o.CchrCommand = [](const QString& p, int32_t x, int32_t y) {
    Record("CchrCommand" + Arg(p) + Arg(x) + Arg(y));
  };
  o.ChrGclsCommand = [] { Record(QStringLiteral("ChrGclsCommand")); };
  o.GclsCommand = [](const QString& m, const QString& p) { Record("GclsCommand" + Arg(m) + Arg(p)); };
  o.ZoomScreen = [](uint8_t k) { Record("ZoomScreen" + Arg(k)); };
  o.ScrollCommand = [](uint8_t k, const QString& p, bool has) {
    Record("ScrollCommand" + Arg(k) + Arg(p) + Arg(has));
  };
  o.SlideInPicture = [](const QString& p, int16_t k) { Record("SlideInPicture" + Arg(p) + Arg(k)); };
  o.PunchScreen = [] { Record(QStringLiteral("PunchScreen")); };
  o.ShowMessage = [](const QString& t) { Record("ShowMessage" + Arg(t)); };
  o.NameCommand = [](const QString& a) { Record("NameCommand" + Arg(a)); };
  o.TextSizeCommand = [](float pt) { Record("TextSizeCommand" + Arg(QString::number(pt))); };
  o.SetChoice = [](int i, const QString& c, const QString& l) {
    Record("SetChoice" + Arg(i) + Arg(c) + Arg(l));
  };
  o.ShowChoices = [] { Record(QStringLiteral("ShowChoices")); };
  o.MidiCommand = [](const QString& a) { Record("MidiCommand" + Arg(a)); };
  o.WaveCommand = [](const QString& a) { Record("WaveCommand" + Arg(a)); };
  o.CdaCommand = [](const QString& a) { Record("CdaCommand" + Arg(a)); };
  o.LogoCommand = [] { Record(QStringLiteral("LogoCommand")); };
  o.ShowBookmarkScreen = [] { Record(QStringLiteral("ShowBookmarkScreen")); };
  o.ShowLinerNotes = [] { Record(QStringLiteral("ShowLinerNotes")); };
  o.ShowMap = [] { Record(QStringLiteral("ShowMap")); };
  o.PlayEnding = [] { Record(QStringLiteral("PlayEnding")); };
  return o;
}

void FullSink(const QString& line) { ::testing::TraceLines().push_back(line); }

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
  forms::App::SetPath(Dir());
  G().strAppPath = ProgramDir();
  Ops().clear();
  engine::Ops() = Recorders();
}

void EngineTest::TearDown() {
  KeepFullTrace();
  CloseScenarioFile();
  engine::Ops() = engine::RealOperations();
  forms::App::SetPath(QString());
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
  OpenScenarioFile(Dir() + name);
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
  forms::SetTraceSink([](const QString& line) {
    if (!line.contains(QStringLiteral(" cmd "))) FullSink(line);
  });
}

void EngineTest::KeepFullTrace() { forms::SetTraceSink(FullSink); }

}  // namespace engine_test
