// The program run headless end to end: a tiny scenario, its trace, its frames, its exit status.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <random>

#include "toolkit/testing/TestMain.h"

namespace {

struct Outcome {
  int exitCode = -1;
  QStringList trace;
  QString output;
  QString errors;  // standard error when it is kept apart
};

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Start-up opens with these three pictures.
    for (const char* stem : {"warning", "logo", "title"}) {
      QImage picture(16, 16, QImage::Format_RGB32);
      picture.fill(Qt::darkBlue);
      ASSERT_TRUE(picture.save(dir.filePath(QLatin1String(stem) + QStringLiteral(".bmp")), "BMP"));
    }
  }

  void WriteScenario(const QString& name, const QByteArray& cp932) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cp932);
  }

  Outcome Start(const QStringList& args, const std::optional<QProcessEnvironment>& env = std::nullopt,
                bool mergeErrors = true) {
    QProcess p;
    p.setProcessChannelMode(mergeErrors ? QProcess::MergedChannels : QProcess::SeparateChannels);
    if (env) p.setProcessEnvironment(*env);
    p.start(QStringLiteral(TIRU_DEMO_PATH), args);
    Outcome r;
    if (!p.waitForFinished(60000)) {
      p.kill();
      p.waitForFinished();
      ADD_FAILURE() << "tiru_demo did not finish";
      return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAllStandardOutput());
    if (!mergeErrors) r.errors = QString::fromUtf8(p.readAllStandardError());
    QFile t(dir.filePath(QStringLiteral("trace.txt")));
    if (t.open(QIODevice::ReadOnly)) {
      r.trace = QString::fromUtf8(t.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return r;
  }

  Outcome Headless(const QString& scenario, QStringList extra = {}) {
    return Start(QStringList{QStringLiteral("--headless"), scenario, QStringLiteral("--content"), dir.path(),
                             QStringLiteral("--trace"), dir.filePath(QStringLiteral("trace.txt"))} +
                 extra);
  }

  static QStringList Kinds(const QStringList& trace, const QStringList& kinds) {
    QStringList out;
    for (const QString& line : trace) {
      const QString kind = line.section(QLatin1Char(' '), 1, 1);
      if (kinds.contains(kind)) out << line;
    }
    return out;
  }

  QTemporaryDir dir;
};

// "ソテスト" in code page 932; its first character's second byte is 0x5C, the backslash.
const QByteArray kSoTesuto("\x83\x5C\x83\x65\x83\x58\x83\x67");

TEST_F(HeadlessTest, PlaysAScenarioToItsEndWithTraceAndFrames) {
  WriteScenario(QStringLiteral("FIRST.SCN"), ":" + kSoTesuto + "\r\nEXIT:\r\n");
  const QString frames = dir.filePath(QStringLiteral("frames"));
  const Outcome r = Headless(QStringLiteral("FIRST.SCN"), {QStringLiteral("--frames"), frames});
  // The demo timer reads a line every 2000 ms once the opening's two 300 ms holds are over.
  EXPECT_EQ(Kinds(r.trace, {QStringLiteral("cmd"), QStringLiteral("end")}),
            (QStringList{QStringLiteral("2600 cmd :ソテスト"), QStringLiteral("4600 cmd EXIT:"),
                         QStringLiteral("4600 end 0")}))
      << r.output.toStdString();
  EXPECT_EQ(r.exitCode, 0);

  const QStringList written = QDir(frames).entryList(QDir::Files, QDir::Name);
  ASSERT_FALSE(written.isEmpty());
  EXPECT_EQ(written.first(), QStringLiteral("00000000.png"));
  const QRegularExpression name(QStringLiteral("^\\d{8}(_\\d{3})?\\.png$"));
  for (const QString& f : written) EXPECT_TRUE(name.match(f).hasMatch()) << f.toStdString();
  const QImage first(QDir(frames).filePath(written.first()));
  EXPECT_EQ(first.size(), QSize(640, 480));
}

TEST_F(HeadlessTest, AMissingScenarioIsReportedAndEndsTheRun) {
  const Outcome r = Headless(QStringLiteral("NOPE.SCN"));
  EXPECT_TRUE(Kinds(r.trace, {QStringLiteral("msgbox")})
                  .contains(QStringLiteral("0 msgbox error ファイル NOPE.SCN が見つかりません -> OK")))
      << r.trace.join(QLatin1Char('\n')).toStdString();
  ASSERT_FALSE(r.trace.isEmpty());
  // The run ends there, with the status its last line gives.
  EXPECT_TRUE(r.trace.last().startsWith(QStringLiteral("0 end "))) << r.trace.last().toStdString();
  EXPECT_EQ(QString::number(r.exitCode), r.trace.last().section(QLatin1Char(' '), 2, 2));
}

TEST_F(HeadlessTest, StopsAtTheTimeLimit) {
  WriteScenario(QStringLiteral("OPEN.SCN"),
                ":" + kSoTesuto + "\r\n:" + kSoTesuto + "\r\n:" + kSoTesuto + "\r\nEXIT:\r\n");
  const Outcome r = Headless(QStringLiteral("OPEN.SCN"), {QStringLiteral("--run-for"), QStringLiteral("3")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Kinds(r.trace, {QStringLiteral("cmd"), QStringLiteral("end")}),
            (QStringList{QStringLiteral("2600 cmd :ソテスト"), QStringLiteral("3000 end timeout")}));
}

TEST_F(HeadlessTest, CommandLineMistakesAreRefused) {
  struct Case {
    QStringList args;
    int exitCode;
    const char* says;
  };
  const Case cases[] = {
      {{QStringLiteral("--help")}, 0, "Usage: tiru_demo"},
      {{QStringLiteral("--bogus")}, 2, "unknown option --bogus"},
      {{QStringLiteral("--headless")}, 2, "--headless needs a scenario name"},
      {{QStringLiteral("--headless"), QStringLiteral("A.SCN"), QStringLiteral("--answers"),
        QStringLiteral("OK,Maybe")},
       2,
       "--answers takes OK, Cancel, END"},
      {{QStringLiteral("--headless"), QStringLiteral("A.SCN"), QStringLiteral("--run-for"),
        QStringLiteral("-1")},
       2,
       "--run-for needs a positive number"},
      // Past 2^31 ms the clock's signed differences would wrap and end the run at once.
      {{QStringLiteral("--headless"), QStringLiteral("A.SCN"), QStringLiteral("--run-for"),
        QStringLiteral("3000000")},
       2,
       "at most 2000000"},
  };
  for (const Case& c : cases) {
    const Outcome r = Start(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(r.output.contains(QString::fromUtf8(c.says))) << r.output.toStdString();
    if (c.exitCode != 0 && !r.output.contains(QStringLiteral("--answers takes"))) {
      // One line naming the mistake, not the whole help after it.
      EXPECT_TRUE(r.output.startsWith(QStringLiteral("tiru_demo: ")) &&
                  r.output.endsWith(QStringLiteral(" (tiru_demo --help lists the options)\n")) &&
                  r.output.count(QLatin1Char('\n')) == 1)
          << r.output.toStdString();
    }
  }
}

// Refused as a bad command line before any dialog, display or trace: one line naming it.
TEST_F(HeadlessTest, AContentDirectoryThatIsNotOneIsABadCommandLine) {
  WriteScenario(QStringLiteral("A.SCN"), "EXIT:\r\n");
  const QString missing = dir.filePath(QStringLiteral("nowhere"));
  const QString file = dir.filePath(QStringLiteral("A.SCN"));
  const QString trace = dir.filePath(QStringLiteral("trace.txt"));
  QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    noDisplay.remove(QLatin1String(name));
  struct Case {
    const char* what;
    QString content;
    QStringList run;
  };
  const Case cases[] = {
      {"headless, not there", missing, {QStringLiteral("--headless"), QStringLiteral("A.SCN")}},
      {"headless, a file", file, {QStringLiteral("--headless"), QStringLiteral("A.SCN")}},
      // Said before the display is looked for.
      {"window, not there", missing, {QStringLiteral("A.SCN")}},
  };
  for (const Case& c : cases) {
    QFile::remove(trace);
    const Outcome r =
        Start(c.run + QStringList{QStringLiteral("--content"), c.content, QStringLiteral("--trace"), trace},
              noDisplay, false);
    EXPECT_EQ(r.exitCode, 2) << c.what;
    EXPECT_EQ(r.errors, QStringLiteral("tiru_demo: --content %1 is not a directory\n").arg(c.content))
        << c.what;
    EXPECT_EQ(r.output, QString()) << c.what;
    EXPECT_FALSE(QFile::exists(trace)) << c.what << ": nothing may start before the refusal";
  }
}

// A window run asks for the name and the display mode before it opens the first scenario, so a
// content directory without it is refused before any of that, naming the directory.
TEST_F(HeadlessTest, AWindowRunRefusesAContentDirectoryWithoutTheFirstScenario) {
  const QString trace = dir.filePath(QStringLiteral("trace.txt"));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
  struct Case {
    const char* what;
    QStringList files;  // in the content directory
    QStringList scenario;
    QString says;  // after "--content DIR "; empty: not refused
  };
  const Case cases[] = {
      {"empty", {}, {}, QStringLiteral("holds no OPEN.SCN (nor OPEN.scz)")},
      {"other scenarios only",
       {QStringLiteral("START.SCN")},
       {},
       QStringLiteral("holds no OPEN.SCN (nor OPEN.scz)")},
      {"the named one missing",
       {QStringLiteral("OPEN.SCN")},
       {QStringLiteral("START.SCN")},
       QStringLiteral("holds no START.SCN (nor START.scz)")},
      {"a name without a dot",
       {QStringLiteral("OPEN.SCN")},
       {QStringLiteral("START")},
       QStringLiteral("holds no START")},
      {"the scrambled form, any case", {QStringLiteral("open.scz")}, {}, {}},
      {"the named one", {QStringLiteral("start.scn")}, {QStringLiteral("START.SCN")}, {}},
  };
  for (const Case& c : cases) {
    QTemporaryDir content;
    ASSERT_TRUE(content.isValid());
    for (const QString& name : c.files) {
      QFile f(QDir(content.path()).filePath(name));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("EXIT:\r\n");
    }
    QFile::remove(trace);
    const Outcome r = Start(
        c.scenario + QStringList{QStringLiteral("--content"), content.path(), QStringLiteral("--config"),
                                 dir.filePath(QStringLiteral("config")), QStringLiteral("--answers"),
                                 QStringLiteral("name=x,OK,Window"), QStringLiteral("--trace"), trace},
        env, false);
    if (c.says.isEmpty()) {
      EXPECT_FALSE(r.errors.contains(QStringLiteral("holds no"))) << c.what << ": " << r.errors.toStdString();
      EXPECT_TRUE(QFile::exists(trace)) << c.what << ": the run starts";
      continue;
    }
    EXPECT_EQ(r.exitCode, 2) << c.what;
    EXPECT_EQ(r.errors, QStringLiteral("tiru_demo: --content %1 %2\n").arg(content.path(), c.says)) << c.what;
    EXPECT_FALSE(QFile::exists(trace)) << c.what << ": no dialog may come before the refusal";
  }
}

// ---- without a display ----

TEST_F(HeadlessTest, AWindowWithoutADisplaySaysSoAndEndsWithStatusTwo) {
  struct Case {
    const char* what;
    const char* display;  // nullptr: not set
    const char* says;
  };
  const Case cases[] = {
      {"no display named", nullptr, "no display found"},
      {"a display that is not there", ":98765", "cannot open the display"},
  };
  WriteScenario(QStringLiteral("OPEN.SCN"), "EXIT:\r\n");  // the content is fine: only the display lacks
  for (const Case& c : cases) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
      env.remove(QLatin1String(name));
    if (c.display != nullptr) env.insert(QStringLiteral("DISPLAY"), QLatin1String(c.display));
    const Outcome r = Start({QStringLiteral("--content"), dir.path()}, env, false);
    EXPECT_EQ(r.exitCode, 2) << c.what << ": " << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains(QLatin1String(c.says))) << c.what << ": " << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains(QLatin1String("--headless"))) << c.what;
    // Our one line, nothing of the toolkit's before it.
    EXPECT_EQ(r.errors.count(QLatin1Char('\n')), 1) << c.what << ": " << r.errors.toStdString();
    EXPECT_TRUE(r.errors.startsWith(QLatin1String("tiru_demo: ")))
        << c.what << ": " << r.errors.toStdString();
  }
}

// ---- fatal reports on standard error ----

TEST_F(HeadlessTest, EveryFatalReportAlsoGoesToStandardErrorWithOrWithoutATrace) {
  struct Case {
    const char* what;
    QByteArray scenario;  // FIRST.SCN, none when empty
    const char* says;     // how the line starts after "tiru_demo: "
    const char* ends = "";
  };
  const Case cases[] = {
      {"missing file", {}, "file \"FIRST.SCN\" is not in "},
      {"script error", "MEMO:x\r\n", "FIRST.SCN:1: script error"},
      {"label error", "GOTO:nowhere\r\n", "FIRST.SCN:1: label \"nowhere\" is not in FIRST.SCN"},
      {"unreadable picture", "GRP:bad\r\n", "FIRST.SCN:1: file \"bad.bmp\" in ",
       " exists but cannot be read"},
      // A terminal must not act on what a script names: escaped as in the trace.
      {"control characters in a name", "GRP:x\x1b]0;TITLE\x07\r\n",
       "FIRST.SCN:1: file \"x\\u001b]0;TITLE\\u0007.bmp\" is not in "},
  };

  {
    QFile bad(dir.filePath(QStringLiteral("bad.bmp")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("BM this is not a picture");
  }
  for (const Case& c : cases) {
    QFile::remove(dir.filePath(QStringLiteral("FIRST.SCN")));
    if (!c.scenario.isEmpty()) WriteScenario(QStringLiteral("FIRST.SCN"), c.scenario);
    for (const bool traced : {false, true}) {
      QStringList args{QStringLiteral("--headless"), QStringLiteral("FIRST.SCN"), QStringLiteral("--content"),
                       dir.path()};
      if (traced) args << QStringLiteral("--trace") << QStringLiteral("-");
      const Outcome r = Start(args, std::nullopt, false);
      EXPECT_EQ(r.exitCode, 1) << c.what;
      // The program's own lines (the toolkit may add its notes).
      const QStringList lines = r.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                    .filter(QRegularExpression(QStringLiteral("^tiru_demo: ")));
      ASSERT_EQ(lines.size(), 1) << c.what << (traced ? " (traced): " : ": ") << r.errors.toStdString();
      EXPECT_TRUE(lines[0].startsWith(QStringLiteral("tiru_demo: ") + QString::fromUtf8(c.says)))
          << c.what << ": " << lines[0].toStdString();
      EXPECT_TRUE(lines[0].endsWith(QString::fromUtf8(c.ends))) << c.what << ": " << lines[0].toStdString();
      const bool raw = std::any_of(r.errors.begin(), r.errors.end(),
                                   [](QChar ch) { return ch.unicode() < 0x20 && ch != u'\n'; });
      EXPECT_FALSE(raw) << c.what << ": a control character reached standard error";
      // The trace stays on standard output, apart from the report.
      EXPECT_EQ(r.output.contains(QLatin1String(" end 1")), traced) << c.what;
    }
  }
}

// A content maker's typo is ignored as described, yet shows: once on standard error for the run,
// with the way to find the rest, and in the trace for each line.
TEST_F(HeadlessTest, UnknownCommandWordsAreWarnedOf) {
  WriteScenario(QStringLiteral("FIRST.SCN"), "GRAHP:a\r\nMEMO:x\r\nPICTUER:b\r\nEXIT:\r\n");
  const QStringList args{QStringLiteral("--headless"), QStringLiteral("FIRST.SCN"),
                         QStringLiteral("--content"),  dir.path(),
                         QStringLiteral("--trace"),    dir.filePath(QStringLiteral("trace.txt"))};
  const Outcome r = Start(args, std::nullopt, false);
  EXPECT_EQ(r.exitCode, 0);
  const QStringList told = r.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                               .filter(QRegularExpression(QStringLiteral("^tiru_demo: ")));
  EXPECT_EQ(
      told,
      QStringList{QStringLiteral(
          "tiru_demo: unknown command \"GRAHP\" at FIRST.SCN:1 (ignored; tiru_check lists every one)")});
  QStringList warnings;
  for (const QString& line : Kinds(r.trace, {QStringLiteral("warning")})) warnings << line.section(u' ', 1);
  EXPECT_EQ(warnings, (QStringList{QStringLiteral("warning unknown command \"GRAHP\" at FIRST.SCN:1"),
                                   QStringLiteral("warning unknown command \"PICTUER\" at FIRST.SCN:3")}));
}

// ---- the time limit ----

// A run with its sound output open still ends on SIGTERM, as a session closing or `kill` sends
// it: the audio library must not take the signal over for a quit event nobody reads.
TEST_F(HeadlessTest, ARunWithSoundPlayingEndsOnTermination) {
  WriteScenario(QStringLiteral("a.wav"), tiru_testing::SilentWave());
  // The choice waits for ever, so only the signal can end the run.
  WriteScenario(QStringLiteral("A.SCN"),
                "WAVE:a.wav\r\nSELECT1:a|x\r\nSELECT2:b|x\r\nSELECT3:c|x\r\n*:x\r\nEXIT:\r\n");
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(QStringLiteral(TIRU_DEMO_PATH),
          {QStringLiteral("--headless"), QStringLiteral("A.SCN"), QStringLiteral("--content"), dir.path(),
           QStringLiteral("--run-for"), QStringLiteral("1000000")});
  ASSERT_TRUE(p.waitForStarted());
  ASSERT_FALSE(p.waitForFinished(3000))
      << "the run should still wait at its choice: " << p.readAll().toStdString();
  p.terminate();
  const bool ended = p.waitForFinished(30000);
  if (!ended) {
    p.kill();
    p.waitForFinished();
  }
  EXPECT_TRUE(ended) << "SIGTERM did not end the run";
}

TEST_F(HeadlessTest, TheTimeLimitEndsARunInsideACommandThatLoops) {
  struct Case {
    const char* what;
    QByteArray scenario;
  };
  const Case cases[] = {
      // A pan of a kind that draws nothing waits for another SCROLL; the one started here joins
      // it, and no demo tick can come in while the first one's tick runs.
      {"pan waiting for a pan", "SCROLL:4\r\nSCROLL:5\r\nEXIT:\r\n"},
      {"reads-on loop of sleeping lines", "*:again\r\nPUNCH:\r\nCHRGCLS:\r\nGOTO:again\r\n"},
  };
  for (const Case& c : cases) {
    WriteScenario(QStringLiteral("LOOP.SCN"), c.scenario);
    const Outcome r =
        Headless(QStringLiteral("LOOP.SCN"), {QStringLiteral("--run-for"), QStringLiteral("5")});
    EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.output.toStdString();
    ASSERT_FALSE(r.trace.isEmpty()) << c.what;
    const QString last = r.trace.last();
    EXPECT_TRUE(last.endsWith(QLatin1String(" end timeout"))) << c.what << ": " << last.toStdString();
    // Ended as soon as virtual time passed 5 s: within one step of the loop (at most 240 ms).
    const int at = last.section(QLatin1Char(' '), 0, 0).toInt();
    EXPECT_GT(at, 5000) << c.what;
    EXPECT_LE(at, 5240) << c.what;
    EXPECT_EQ(Kinds(r.trace, {QStringLiteral("end")}).size(), 1) << c.what;
  }
}

// ---- frames ----

TEST_F(HeadlessTest, EveryFramePresentedInOneMillisecondGetsItsOwnFileInOrder) {
  // Eight blinds frames follow each other with no wait, in the millisecond the command runs.
  QImage picture(640, 480, QImage::Format_RGB32);
  picture.fill(qRgb(200, 30, 30));
  ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("red.bmp")), "BMP"));
  WriteScenario(QStringLiteral("FIRST.SCN"), "GCLS:6|red\r\nw\r\n");
  const QString frames = dir.filePath(QStringLiteral("frames"));
  const Outcome r = Headless(QStringLiteral("FIRST.SCN"), {QStringLiteral("--frames"), frames,
                                                           QStringLiteral("--run-for"), QStringLiteral("5")});
  EXPECT_EQ(r.exitCode, 0);
  const QStringList command = Kinds(r.trace, {QStringLiteral("cmd")});
  ASSERT_FALSE(command.isEmpty());
  const QString ms =
      QStringLiteral("%1").arg(command.first().section(u' ', 0, 0).toInt(), 8, 10, QLatin1Char('0'));
  // Name order is the order shown: the millisecond's first frame, then _001, _002 ...
  const QStringList names = QDir(frames).entryList({ms + QStringLiteral("*.png")}, QDir::Files, QDir::Name);
  ASSERT_GE(names.size(), 8) << names.join(u' ').toStdString();
  EXPECT_EQ(names[0], ms + QStringLiteral(".png"));
  for (int i = 1; i < names.size(); ++i)
    EXPECT_EQ(names[i], ms + QStringLiteral("_%1.png").arg(i, 3, 10, QLatin1Char('0')));
  // In the order they were shown: each blinds frame reveals one more column of every 8-pixel cell.
  int previous = -1;
  int revealing = 0;
  for (const QString& name : names) {
    const QImage frame(QDir(frames).filePath(name));
    int columns = 0;
    while (columns < 8 && (frame.pixel(columns, 100) & 0xFFFFFF) == 0xC81E1E) ++columns;
    EXPECT_GE(columns, previous) << name.toStdString();
    if (columns > previous && columns > 0) ++revealing;
    previous = columns;
  }
  EXPECT_EQ(revealing, 8);
  EXPECT_EQ(previous, 8);
}

// The frames are written behind the run: a run that ends at once after its first frame still
// leaves that frame on disk, whole.
TEST_F(HeadlessTest, TheFrameBeforeAnAbruptEndIsOnDisk) {
  WriteScenario(QStringLiteral("FIRST.SCN"), "EXIT:\r\n");
  const QString frames = dir.filePath(QStringLiteral("frames"));
  const Outcome r = Headless(QStringLiteral("FIRST.SCN"),
                             {QStringLiteral("--frames"), frames, QStringLiteral("--exit-on-first-frame")});
  EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
  EXPECT_EQ(QDir(frames).entryList(QDir::Files, QDir::Name), QStringList{QStringLiteral("00000000.png")});
  const QImage first(QDir(frames).filePath(QStringLiteral("00000000.png")));
  EXPECT_EQ(first.size(), QSize(640, 480));
}

// ---- the program's own directory ----

// Without --content the content is the program's own directory, wherever it is started from: a
// copy of the program with its libraries in a folder of its own, started from another folder
// that holds a scenario of the same name.
TEST_F(HeadlessTest, FindsItsContentBesideItselfFromAnotherCurrentDirectory) {
  const QDir app(dir.filePath(QStringLiteral("app")));
  const QDir elsewhere(dir.filePath(QStringLiteral("elsewhere")));
  ASSERT_TRUE(QDir().mkpath(app.path()) && QDir().mkpath(elsewhere.path()));
  const QFileInfo program(QStringLiteral(TIRU_DEMO_PATH));
  // The program, its libraries and the opening's pictures.
  for (const QString& name :
       {program.fileName(), QStringLiteral("libtiru_platform.so"), QStringLiteral("libVexel32.so"),
        QStringLiteral("warning.bmp"), QStringLiteral("logo.bmp"), QStringLiteral("title.bmp")}) {
    ASSERT_TRUE(QFile::copy(program.dir().filePath(name), app.filePath(name))) << name.toStdString();
  }
  QFile::setPermissions(app.filePath(program.fileName()), QFile::permissions(program.filePath()));
  const auto write = [](const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  write(app.filePath(QStringLiteral("WHERE.SCN")), "MEMO:beside the program\r\nEXIT:\r\n");
  write(elsewhere.filePath(QStringLiteral("WHERE.SCN")), "MEMO:in the current directory\r\nEXIT:\r\n");

  QProcess p;
  p.setWorkingDirectory(elsewhere.path());
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(app.filePath(program.fileName()), {QStringLiteral("--headless"), QStringLiteral("WHERE.SCN"),
                                             QStringLiteral("--trace"), QStringLiteral("-")});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString out = QString::fromUtf8(p.readAll());
  EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
  EXPECT_TRUE(out.contains(QLatin1String(" cmd MEMO:beside the program"))) << out.toStdString();
  EXPECT_FALSE(out.contains(QLatin1String("in the current directory")));
}

// ---- generated batches ----

// Runs every scenario headless, several at once, each with a settings folder of its own (copies on
// one folder would be refused as a second copy); each must end by itself (its own end, a fatal
// report, or the time limit), never by a crash or a hang. Returns the runs' outcomes in order.
struct BatchRun {
  QString scenario;
  int exitCode = -1;
  bool crashed = false, hung = false;
  QStringList trace;
};

std::vector<BatchRun> RunBatch(const QString& content, const QStringList& scenarios, int runForSeconds) {
  std::vector<BatchRun> runs(static_cast<size_t>(scenarios.size()));
  constexpr int kAtOnce = 8;
  for (qsizetype first = 0; first < scenarios.size(); first += kAtOnce) {
    std::vector<std::unique_ptr<QProcess>> running;
    for (qsizetype i = first; i < std::min(first + kAtOnce, scenarios.size()); ++i) {
      auto p = std::make_unique<QProcess>();
      p->setProcessChannelMode(QProcess::SeparateChannels);
      p->setStandardOutputFile(content + QStringLiteral("/trace-%1.txt").arg(i));
      p->setStandardErrorFile(QProcess::nullDevice());
      p->start(
          QStringLiteral(TIRU_DEMO_PATH),
          {QStringLiteral("--headless"), scenarios[i], QStringLiteral("--content"), content,
           QStringLiteral("--run-for"), QString::number(runForSeconds), QStringLiteral("--trace"),
           QStringLiteral("-"), QStringLiteral("--config"), content + QStringLiteral("/settings-%1").arg(i)});
      running.push_back(std::move(p));
    }
    for (size_t k = 0; k < running.size(); ++k) {
      QProcess& p = *running[k];
      BatchRun& r = runs[size_t(first) + k];
      r.scenario = scenarios[first + qsizetype(k)];
      // A guard against a hang, no measure of speed: eight sanitizer builds at once on a busy
      // machine take minutes.
      if (!p.waitForFinished(600000)) {
        r.hung = true;
        p.kill();
        p.waitForFinished();
        continue;
      }
      r.crashed = p.exitStatus() != QProcess::NormalExit;
      r.exitCode = p.exitCode();
      QFile t(content + QStringLiteral("/trace-%1.txt").arg(first + qsizetype(k)));
      if (t.open(QIODevice::ReadOnly))
        r.trace = QString::fromUtf8(t.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
  }
  return runs;
}

// A run ended by itself: a clean end (EXIT: or the time limit, status 0) or a fatal report
// (status 1, an error line before it); the trace's last line says which.
void ExpectEndedByItself(const BatchRun& r, const QString& shown) {
  ASSERT_FALSE(r.hung) << shown.toStdString();
  ASSERT_FALSE(r.crashed) << shown.toStdString();
  ASSERT_FALSE(r.trace.isEmpty()) << shown.toStdString();
  const QString last = r.trace.last().section(u' ', 1);
  if (r.exitCode == 0) {
    EXPECT_TRUE(last == u"end 0" || last == u"end timeout")
        << shown.toStdString() << ": " << last.toStdString();
  } else {
    EXPECT_EQ(r.exitCode, 1) << shown.toStdString();
    EXPECT_EQ(last, QStringLiteral("end 1")) << shown.toStdString();
    bool reported = false;
    for (const QString& line : r.trace) reported = reported || line.section(u' ', 1, 1) == u"error";
    EXPECT_TRUE(reported) << shown.toStdString() << ": an end with status 1 follows a report";
  }
}

QByteArray GoodBmp(int width, int height, quint32 seed) {
  QImage image(width, height, QImage::Format_RGB32);
  std::mt19937 random(seed);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixel(x, y, random() & 0xFFFFFF);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes;
}

// Pictures damaged at random (cut short, header bytes changed, sizes and offsets made nonsense):
// each run either shows the picture or ends with the report that the file cannot be read.
TEST_F(HeadlessTest, ABatchOfBrokenPicturesEachEndsWithAReportOrShows) {
  std::mt19937 random(20261221);
  const QByteArray good = GoodBmp(37, 23, 7);
  QStringList scenarios;
  int refused = 0;
  for (int i = 0; i < 48; ++i) {
    QByteArray bad = good;
    switch (i % 4) {
      case 0:  // cut short
        bad.truncate(qsizetype(random() % quint32(good.size())));
        break;
      case 1:  // a few header bytes changed
        for (int k = 0; k < 3; ++k) bad[qsizetype(random() % 54)] = char(random());
        break;
      case 2: {  // width, height or pixel offset nonsense
        const int at = std::array<int, 3>{18, 22, 10}[random() % 3];
        for (int k = 0; k < 4; ++k) bad[at + k] = char(random());
        break;
      }
      default:  // bits per pixel and compression changed
        bad[28] = char(random() % 40);
        bad[30] = char(random() % 6);
        break;
    }
    if (forms::DecodeBmp(coreqt::Bytes(bad)).isNull()) ++refused;
    const QString name = QStringLiteral("p%1").arg(i);
    QFile f(dir.filePath(name + QStringLiteral(".bmp")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bad);
    WriteScenario(name + QStringLiteral(".SCN"), "GRP:" + name.toLatin1() + "\r\nw\r\n");
    scenarios << name + QStringLiteral(".SCN");
  }
  ASSERT_GT(refused, 10) << "most damage must make pictures unreadable";
  const std::vector<BatchRun> runs = RunBatch(dir.path(), scenarios, 5);
  int reported = 0;
  for (const BatchRun& r : runs) {
    ExpectEndedByItself(r, r.scenario);
    const QString picture = r.scenario.section(u'.', 0, 0) + QStringLiteral(".bmp");
    const bool unreadable = std::any_of(r.trace.begin(), r.trace.end(), [&](const QString& l) {
      return l.endsWith(QStringLiteral(" error file ") + picture +
                        QStringLiteral(" exists but cannot be read"));
    });
    if (unreadable) {
      ++reported;
      EXPECT_EQ(r.exitCode, 1) << r.scenario.toStdString();
    }
  }
  // Every picture the loader refuses is reported, and only those.
  EXPECT_EQ(reported, refused);
}

// Scenarios of random commands, loops and jumps among them: each run ends by itself.
TEST_F(HeadlessTest, ABatchOfRandomScenariosEachEndsByItself) {
  {
    QFile bg(dir.filePath(QStringLiteral("bg.bmp")));
    ASSERT_TRUE(bg.open(QIODevice::WriteOnly));
    bg.write(GoodBmp(700, 500, 1));
    QFile chr(dir.filePath(QStringLiteral("chr.bmp")));
    ASSERT_TRUE(chr.open(QIODevice::WriteOnly));
    chr.write(GoodBmp(60, 90, 2));
  }
  std::mt19937 random(4242);
  const auto n = [&](int below) { return QString::number(random() % quint32(below)); };
  const std::vector<std::function<QString()>> makers = {
      [&] { return QStringLiteral("GRP:bg"); },
      [&] { return "CHR:chr|" + n(640) + "|" + n(480); },
      [&] { return "CCHR:chr|" + n(600); },
      [&] { return QStringLiteral("CHRGCLS:"); },
      [&] { return "GCLS:" + n(8) + "|bg"; },
      [&] { return "ZOOM:" + n(7); },
      [&] { return "SCROLL:" + n(6) + "|bg"; },
      [&] { return "SLID:" + n(5) + "|bg"; },
      [&] { return QStringLiteral("PUNCH:"); },
      [&] { return QStringLiteral("あいう<red>えお;かき$"); },
      [&] { return QStringLiteral("NAME:$"); },
      [&] { return "TEXTSIZE:" + QString::number(8 + random() % 30); },
      [&] {
        return "FLAG:" + n(256) + "|" + QStringList{"+", "-", "ON", "OFF", n(300)}[random() % 5];
      },
      [&] { return "FLAG:" + n(8) + "|=" + n(3) + "|L" + n(5); },
      [&] { return "CNT:" + n(4); },
      [&] { return "LOOP:L" + n(5); },
      [&] { return "GOTO:L" + n(5); },
      [&] { return "*:L" + n(5); },
      [&] { return "CALL:L" + n(5); },
      [&] { return QStringLiteral("ENDCALL:"); },
      [&] { return "RND:L" + n(5) + "|L" + n(5); },
      [&] { return QStringLiteral("DATEUP:"); },
      [&] { return QStringLiteral("DATEON:"); },
      [&] { return QStringLiteral("MEMO:x"); },
      [&] { return QStringLiteral("SELECT3:c|L1"); },
      [&] { return QStringLiteral("EXIT:"); },
      [&] { return QStringLiteral("WAVE:none.wav"); },
      [&] { return QStringLiteral("BOGUS:1"); },
  };
  QStringList scenarios;
  for (int i = 0; i < 64; ++i) {
    QByteArray text;
    const int lines = 5 + int(random() % 30);
    for (int k = 0; k < lines; ++k) {
      text += makers[random() % makers.size()]().toUtf8() + "\r\n";
    }
    QString name = QStringLiteral("r%1.SCN").arg(i);
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Scenario files are CP932; these lines are ASCII and kana that CP932 holds.
    const QByteArray cp932 = QStringEncoder("CP932").encode(QString::fromUtf8(text));
    f.write(cp932);
    scenarios << name;
  }
  for (const BatchRun& r : RunBatch(dir.path(), scenarios, 30)) ExpectEndedByItself(r, r.scenario);
}

}  // namespace
