// The bundled demo, played headless from the start with a person's input replayed: it reaches the
// map, and through the town a save and a load, through the seaside the liner notes, and the ending
// either way. The input repeats every few seconds, so it does not depend on when each screen
// comes: clicks and keys are refused or do nothing until the screen they are meant for is up.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Route {
  const char* name;
  const char* period;                 // events at offsets (ms) within each 4-second period
  std::vector<const char*> expected;  // trace details that must come, in this order
};

QStringList PlayDemo(const Route& route, QTemporaryDir& content) {
  // A copy of the bundled content, so that bookmarks are written there and not into the build.
  const QDir bundled(QStringLiteral(TIRU_CONTENT_DIR));
  // Everything there but the programs and libraries built beside it.
  for (const QFileInfo& file : bundled.entryInfoList(QDir::Files)) {
    if (file.isExecutable() || file.fileName().contains(QStringLiteral(".so"))) continue;
    if (!QFile::copy(file.filePath(), content.filePath(file.fileName()))) return {};
  }
  QString input;
  for (int t = 4000; t < 400000; t += 4000) {
    for (const QString& line : QString::fromLatin1(route.period).split(u';')) {
      const QString offset = line.section(u' ', 0, 0);
      input += QString::number(t + offset.toInt()) + u' ' + line.section(u' ', 1) + u'\n';
    }
  }
  QFile inputFile(content.filePath(QStringLiteral("input.txt")));
  if (!inputFile.open(QIODevice::WriteOnly)) return {};
  inputFile.write(input.toUtf8());
  inputFile.close();

  QProcess run;
  run.start(
      QStringLiteral(TIRU_DEMO_PATH),
      {QStringLiteral("--headless"), QStringLiteral("OPEN.SCN"), QStringLiteral("--content"), content.path(),
       QStringLiteral("--trace"), QStringLiteral("-"), QStringLiteral("--run-for"), QStringLiteral("400"),
       QStringLiteral("--seed"), QStringLiteral("3"), QStringLiteral("--input"), inputFile.fileName()});
  // A guard against a hang, no measure of speed: a sanitizer build on a busy machine takes minutes.
  if (!run.waitForFinished(600000)) return {};
  QStringList details;
  for (const QString& line : QString::fromUtf8(run.readAllStandardOutput()).split(u'\n')) {
    if (!line.isEmpty()) details << line.section(u' ', 1);
  }
  return details;
}

TEST(DemoRun, TheBundledDemoReachesEveryScreen) {
  const std::vector<Route> routes{
      {"town: save and load",
       // Over the lit town (or the first plate), then the back label; "1" picks the story's choice.
       "0 key 1;500 move 100,100;1000 click left 100,100;2000 move 40,410;2500 click left 40,410",
       {"cmd MAP:", "cmd SCN:town.scn", "cmd SAVE:", "msgbox 保存してよろしいですか？ -> OK",
        "bookmark write tiru0.sav", "cmd LOAD:", "msgbox ロードしてよろしいですか？ -> OK",
        "bookmark read tiru0.sav", "cmd SCN:morning.scn|load", "cmd END:", "cmd SCN:OPEN.SCN"}},
      {"seaside: liner notes",
       "0 key 1;500 key Right;1000 key Right;1500 key Enter;2500 move 40,410;3000 click left 40,410",
       {"cmd MAP:", "cmd SCN:kaihin.scn", "cmd LINER:", "cmd SCN:morning.scn",
        "cmd END:", "cmd SCN:OPEN.SCN"}},
  };
  for (const Route& route : routes) {
    SCOPED_TRACE(route.name);
    QTemporaryDir content;
    ASSERT_TRUE(content.isValid());
    const QStringList details = PlayDemo(route, content);
    ASSERT_FALSE(details.isEmpty());
    // Each expected line is "<kind> <text>"; a trace line of that kind holding the text matches
    // (message boxes also name their icon).
    qsizetype at = 0;
    for (const char* want : route.expected) {
      const QString w = QString::fromUtf8(want);
      const QString kind = w.section(u' ', 0, 0), text = w.section(u' ', 1);
      while (at < details.size() && !(details[at].section(u' ', 0, 0) == kind && details[at].contains(text)))
        ++at;
      ASSERT_LT(at, details.size()) << "missing, or out of order: " << want;
      ++at;
    }
    for (const QString& d : details) EXPECT_FALSE(d.startsWith(QStringLiteral("error"))) << d.toStdString();
    EXPECT_EQ(details.last(), QStringLiteral("end timeout"));
  }
}

}  // namespace
