// The bundled demo, played headless from the start with a person's input replayed: it reaches the
// map, and through the town a save and a load, through the seaside the liner notes, and the ending
// either way. The input repeats every few seconds, so it does not depend on when each screen
// comes: clicks and keys are refused or do nothing until the screen they are meant for is up.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <array>
#include <vector>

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

// The keyboard has every way of the controller on the screens it walks: Escape where B backs out,
// the arrow keys where the directions move. The same run played with the controller's buttons and
// with the keys must show the same frames and tell the same story; the controller's run shows
// that each press did something (a second plate saved, the liner notes left early), and the load
// screen keeps no way back for either.
struct Played {
  QStringList story;   // trace lines of the story, the message boxes and the bookmarks
  QStringList frames;  // each frame file's name and the hash of its bytes
};

Played PlayWith(const QString& input, QTemporaryDir& content, bool frames) {
  const QDir bundled(QStringLiteral(TIRU_CONTENT_DIR));
  for (const QFileInfo& file : bundled.entryInfoList(QDir::Files)) {
    if (file.isExecutable() || file.fileName().contains(QStringLiteral(".so"))) continue;
    if (!QFile::copy(file.filePath(), content.filePath(file.fileName()))) return {};
  }
  QFile inputFile(content.filePath(QStringLiteral("input.txt")));
  if (!inputFile.open(QIODevice::WriteOnly)) return {};
  inputFile.write(input.toUtf8());
  inputFile.close();
  QStringList args{QStringLiteral("--headless"), QStringLiteral("OPEN.SCN"),
                   QStringLiteral("--content"),  content.path(),
                   QStringLiteral("--trace"),    QStringLiteral("-"),
                   QStringLiteral("--run-for"),  QStringLiteral("150"),
                   QStringLiteral("--seed"),     QStringLiteral("3"),
                   QStringLiteral("--input"),    inputFile.fileName()};
  const QString frameDir = content.filePath(QStringLiteral("frames"));
  if (frames) args << QStringLiteral("--frames") << frameDir;
  // Folders of the run's own, whatever the environment holds.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  const QString home = content.filePath(QStringLiteral("home"));
  env.insert(QStringLiteral("HOME"), home);
  for (const char* v :
       {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
    const QString dir = home + u'/' + QLatin1String(v);
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QLatin1String(v), dir);
  }
  QProcess run;
  run.setProcessEnvironment(env);
  run.start(QStringLiteral(TIRU_DEMO_PATH), args);
  if (!run.waitForFinished(600000)) return {};
  Played played;
  for (const QString& line : QString::fromUtf8(run.readAllStandardOutput()).split(u'\n')) {
    const QString kind = line.section(u' ', 1, 1);
    if (kind == QLatin1String("cmd") || kind == QLatin1String("msgbox") ||
        kind == QLatin1String("bookmark") || kind == QLatin1String("end")) {
      played.story << QString(line).replace(content.path(), QStringLiteral("DIR"));
    }
  }
  for (const QFileInfo& f : QDir(frameDir).entryInfoList(QDir::Files, QDir::Name)) {
    QFile file(f.filePath());
    if (!file.open(QIODevice::ReadOnly)) continue;
    played.frames << f.fileName() + u' ' +
                         QString::fromLatin1(
                             QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
  }
  return played;
}

// The demo's input up to the map's pick (the choice, then the destination), then `events`: each
// "<ms> <controller button>|<key>" played as the one or the other.
QString Input(const char* toTheMap, const std::vector<std::array<const char*, 3>>& events, bool keys) {
  QString input = QString::fromLatin1(toTheMap);
  for (const auto& e : events) {
    input += QString::fromLatin1(e[0]) + u' ' + QString::fromLatin1(keys ? e[2] : e[1]) + u'\n';
  }
  return input;
}

TEST(DemoRun, TheKeysDoWhatTheControllerDoesOnTheBookmarkScreensAndTheLinerNotes) {
  struct Case {
    const char* name;
    const char* toTheMap;
    std::vector<std::array<const char*, 3>> events;  // time, controller, keyboard
    std::vector<const char*> controllerOnly;         // what the controller's run must show
    bool frames;
  };
  const std::vector<Case> cases{
      {"town: save and load",
       "86000 key 1\n118000 move 100,100\n119000 click left 100,100\n",
       // The save screen opens at 129.4 s with the pointer on the first plate, the load screen at
       // 137.4 s with it where the save left it.
       {{"132000", "pad Down", "key Down"},  // to the second plate, which A saves
        {"132500", "pad A", "pad A"},
        {"135000", "pad B", "key Escape"},  // back from the save screen
        {"142000", "pad B", "key Escape"},  // the load screen: no way back
        {"143000", "pad Up", "key Up"},     // to the first plate, empty: A's load is refused
        {"143500", "pad A", "pad A"}},
       {"msgbox none 保存してよろしいですか？ -> OK", "bookmark write tiru1.sav",
        "cmd LOAD:", "msgbox none ロードしてよろしいですか？ -> OK",
        "msgbox warning 日記1 のしおりを読み込めませんでした"},
       false},  // the plates show the files' times, which differ between the runs
      {"seaside: liner notes",
       "86000 key 1\n118000 key Right\n118500 key Right\n119000 key Enter\n",
       {{"132000", "pad Right", "key Right"},
        {"132500", "pad Right", "key Right"},
        {"133000", "pad Down", "key Down"},
        {"133500", "pad Left", "key Left"},
        {"134000", "pad Up", "key Up"},
        {"136000", "pad B", "key Escape"}},
       {"cmd LINER:", "cmd SCN:morning.scn"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir padDir, keyDir;
    ASSERT_TRUE(padDir.isValid() && keyDir.isValid());
    const Played pad = PlayWith(Input(c.toTheMap, c.events, false), padDir, c.frames);
    const Played keys = PlayWith(Input(c.toTheMap, c.events, true), keyDir, c.frames);
    ASSERT_FALSE(pad.story.isEmpty());
    EXPECT_EQ(keys.story.join(u'\n').toStdString(), pad.story.join(u'\n').toStdString());
    EXPECT_EQ(keys.frames.join(u'\n').toStdString(), pad.frames.join(u'\n').toStdString());
    qsizetype at = 0;
    for (const char* want : c.controllerOnly) {
      while (at < pad.story.size() && !pad.story[at].contains(QString::fromUtf8(want))) ++at;
      ASSERT_LT(at, pad.story.size()) << "missing, or out of order: " << want << "\n"
                                      << pad.story.join(u'\n').toStdString();
      ++at;
    }
  }
}

}  // namespace
