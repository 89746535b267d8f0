// The program run headless end to end: a tiny scenario, its trace, its frames, its exit status.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "TestMain.h"

namespace {

// The exit code stays -1 for a run that crashed, did not start or ran out of time, which no
// expected status here equals. The output holds standard output and standard error together.
struct Outcome {
  int exitCode = -1;
  QStringList trace;
  QString output;
};

// Runs the real program as a child process. Each test has its own temporary directory, which
// serves as the content directory and receives the trace, so tests share no files.
class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp keeps the test body from running, so no program is started without
    // its pictures.
    ASSERT_TRUE(dir.isValid());
    // Start-up opens with these three pictures.
    for (const char* stem : {"warning", "logo", "title"}) {
      QImage picture(16, 16, QImage::Format_RGB32);
      picture.fill(Qt::darkBlue);
      ASSERT_TRUE(picture.save(dir.filePath(QLatin1String(stem) + QStringLiteral(".bmp")), "BMP"));
    }
  }

  // The bytes go out unchanged, so the caller supplies code page 932 text and CR LF line ends.
  // ASSERT leaves just this helper: after a failed open the test is marked failed but goes on.
  void WriteScenario(const QString& name, const QByteArray& cp932) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(cp932);
  }

  Outcome Start(const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(TIRU_DEMO_PATH), args);
    Outcome r;
    // This is a minute of real time, while the trace counts the program's own clock. The wait also
    // returns false when the program could not be started.
    if (!p.waitForFinished(60000)) {
      p.kill();
      // Waits for the killed child to be gone before the QProcess is destroyed.
      p.waitForFinished();
      ADD_FAILURE() << "tiru_demo did not finish";
      return r;
    }
    // A crashed process has no meaningful exit code, so it is mapped to -1.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = QString::fromUtf8(p.readAll());
    QFile t(dir.filePath(QStringLiteral("trace.txt")));
    // A run without --trace writes no such file; the trace then stays empty and that is no
    // failure.
    if (t.open(QIODevice::ReadOnly)) {
      r.trace = QString::fromUtf8(t.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    return r;
  }

  // Extra options go last, after the scenario, content and trace arguments that these runs share.
  Outcome Headless(const QString& scenario, QStringList extra = {}) {
    return Start(QStringList{QStringLiteral("--headless"), scenario, QStringLiteral("--content"), dir.path(),
                             QStringLiteral("--trace"), dir.filePath(QStringLiteral("trace.txt"))} +
                 extra);
  }

  static QStringList Kinds(const QStringList& trace, const QStringList& kinds) {
    QStringList out;
    for (const QString& line : trace) {
      // Field 1 is the word after the time: "cmd" in "2600 cmd :ソテスト". The whole line is kept, so
      // tests can check times while ignoring kinds they did not ask for.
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
  // The 0x5C byte inside the first character must survive as part of the text. The trace shows it
  // decoded correctly, not treated as a backslash.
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
  // ASSERT rather than EXPECT, because first() below needs a non-empty list.
  ASSERT_FALSE(written.isEmpty());
  EXPECT_EQ(written.first(), QStringLiteral("00000000.png"));
  const QRegularExpression name(QStringLiteral("^\\d{8}(-\\d{3})?\\.png$"));
  for (const QString& f : written) EXPECT_TRUE(name.match(f).hasMatch()) << f.toStdString();
  // The frame has the full screen size even though the pictures are 16 by 16.
  const QImage first(QDir(frames).filePath(written.first()));
  EXPECT_EQ(first.size(), QSize(640, 480));
}

TEST_F(HeadlessTest, AMissingScenarioIsReportedAndEndsTheRun) {
  // No file of this name is written. The message box is answered without a person, at time 0,
  // before any scenario line is read.
  const Outcome r = Headless(QStringLiteral("NOPE.SCN"));
  EXPECT_TRUE(Kinds(r.trace, {QStringLiteral("msgbox")})
                  .contains(QStringLiteral("0 msgbox ファイル NOPE.SCN が見つかりません -> OK")))
      << r.trace.join(QLatin1Char('\n')).toStdString();
  ASSERT_FALSE(r.trace.isEmpty());
  // The run ends there, with the status its last line gives.
  EXPECT_TRUE(r.trace.last().startsWith(QStringLiteral("0 end "))) << r.trace.last().toStdString();
  // The status itself is not fixed here; it must match the third field of the last line, so "0 end
  // 1" would need exit code 1.
  EXPECT_EQ(QString::number(r.exitCode), r.trace.last().section(QLatin1Char(' '), 2, 2));
}

TEST_F(HeadlessTest, StopsAtTheTimeLimit) {
  WriteScenario(QStringLiteral("OPEN.SCN"),
                ":" + kSoTesuto + "\r\n:" + kSoTesuto + "\r\n:" + kSoTesuto + "\r\nEXIT:\r\n");
  // The limit is 3 seconds. The first line comes at 2600 ms and the second would come at 4600 ms,
  // so one command is traced before the end at 3000. Reaching the limit still exits with 0.
  const Outcome r = Headless(QStringLiteral("OPEN.SCN"), {QStringLiteral("--run-for"), QStringLiteral("3")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(Kinds(r.trace, {QStringLiteral("cmd"), QStringLiteral("end")}),
            (QStringList{QStringLiteral("2600 cmd :ソテスト"), QStringLiteral("3000 end timeout")}));
}

// Calls Start directly, so the arguments are exactly those listed. A.SCN does not exist, yet the
// complaint must be about the option: arguments are checked before the scenario is looked for.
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
       "--answers takes OK and Cancel"},
      {{QStringLiteral("--headless"), QStringLiteral("A.SCN"), QStringLiteral("--run-for"),
        QStringLiteral("-1")},
       2,
       "--run-for needs a positive number"},
  };
  for (const Case& c : cases) {
    const Outcome r = Start(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(r.output.contains(QString::fromUtf8(c.says))) << r.output.toStdString();
  }
}

}  // namespace
