// The program started as a process in a real window (an X server of the test's own) and headless:
// replayed input on the real clock, and what reaches the terminal.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <memory>

#include "toolkit/testing/TestMain.h"
#include "toolkit/testing/VirtualDisplay.h"

namespace {

struct Outcome {
  int exitCode = -1;  // -1: killed or crashed
  QString errors;     // standard error
  QStringList trace;
  qint64 ranMs = 0;  // from just before the start to the end, as the test saw it
};

class ProgramRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(content.isValid() && config.isValid());
    // Start-up opens with these three pictures.
    for (const char* stem : {"warning", "logo", "title"}) {
      QImage picture(16, 16, QImage::Format_RGB32);
      picture.fill(Qt::darkBlue);
      ASSERT_TRUE(picture.save(content.filePath(QLatin1String(stem) + QStringLiteral(".bmp")), "BMP"));
    }
  }

  void Write(const QString& name, const QByteArray& bytes) {
    QFile f(content.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  QString TracePath() const { return config.filePath(QStringLiteral("trace.txt")); }

  QStringList Trace() const {
    QFile t(TracePath());
    if (!t.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(t.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  // A windowed run on the test's display, dialogs answered, settings and trace in the test's folder.
  void StartWindowed(const QStringList& args, QProcessEnvironment env) {
    Start(args + QStringList{QStringLiteral("--answers"), QStringLiteral("OK,Window")}, std::move(env));
  }
  void StartHeadless(const QString& scenario, const QStringList& args = {}) {
    Start(QStringList{QStringLiteral("--headless"), scenario} + args,
          QProcessEnvironment::systemEnvironment());
  }
  void Start(const QStringList& args, const QProcessEnvironment& env) {
    QFile::remove(TracePath());
    process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    ran.start();
    process->start(QStringLiteral(TIRU_DEMO_PATH),
                   args + QStringList{QStringLiteral("--content"), content.path(), QStringLiteral("--config"),
                                      config.path(), QStringLiteral("--trace"), TracePath()});
    ASSERT_TRUE(process->waitForStarted());
  }

  // Waits for the run to end by itself (killed after `ms`).
  Outcome Finish(int ms = 60000) {
    Outcome r;
    if (!process->waitForFinished(ms)) {
      process->kill();
      process->waitForFinished();
      ADD_FAILURE() << "tiru_demo did not end";
    } else if (process->exitStatus() == QProcess::NormalExit) {
      r.exitCode = process->exitCode();
    }
    r.ranMs = ran.elapsed();
    r.errors = QString::fromUtf8(process->readAllStandardError());
    r.trace = Trace();
    return r;
  }

  QTemporaryDir content, config;
  std::unique_ptr<QProcess> process;
  QElapsedTimer ran;
};

int TimeOf(const QString& line) { return line.section(QLatin1Char(' '), 0, 0).toInt(); }

QStringList Kind(const QStringList& trace, const QString& kind) {
  QStringList out;
  for (const QString& line : trace)
    if (line.section(QLatin1Char(' '), 1, 1) == kind) out << line;
  return out;
}

// ---- replayed input on the real clock ----

TEST_F(ProgramRunTest, InAWindowReplayedInputAndTheTraceCountFromTheProgramsStart) {
  tiru_testing::VirtualDisplay display;
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
  // Four pages, one a demo tick, then the end: the run ends by itself whatever the input does.
  Write(QStringLiteral("A.SCN"), ":one\r\n:two\r\n:three\r\n:four\r\nEXIT:\r\n");
  Write(QStringLiteral("input.txt"), "3500 move 100,100\n6000 move 200,200\n8500 move 300,300\n");
  StartWindowed(
      {QStringLiteral("A.SCN"), QStringLiteral("--input"), content.filePath(QStringLiteral("input.txt"))},
      display.Environment());
  const Outcome r = Finish();
  EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
  ASSERT_FALSE(r.trace.isEmpty());
  // No line can be later than the time the program ran.
  const QString& last =
      *std::max_element(r.trace.begin(), r.trace.end(),
                        [](const QString& a, const QString& b) { return TimeOf(a) < TimeOf(b); });
  EXPECT_LE(TimeOf(last), r.ranMs) << last.toStdString();
  // And no event comes before its time.
  const QStringList input = Kind(r.trace, QStringLiteral("input"));
  ASSERT_EQ(input.size(), 3) << r.trace.join(QLatin1Char('\n')).toStdString();
  const int due[] = {3500, 6000, 8500};
  for (int i = 0; i < 3; ++i) EXPECT_GE(TimeOf(input[i]), due[i]) << input[i].toStdString();
}

// ---- standard error ----

// One second of 8-bit mono silence at 8000 Hz.
QByteArray SilentWave() {
  QByteArray wav("RIFF");
  const auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) wav.append(char((v >> (8 * i)) & 0xFF));
  };
  const auto put16 = [&](uint16_t v) { wav.append(char(v & 0xFF)).append(char(v >> 8)); };
  put32(36 + 8000);
  wav.append("WAVEfmt ");
  put32(16);
  put16(1);
  put16(1);
  put32(8000);
  put32(8000);
  put16(1);
  put16(8);
  wav.append("data");
  put32(8000);
  wav.append(QByteArray(8000, char(0x80)));
  return wav;
}

// What the libraries say about their own set-up (no runtime folder, no sound card) stays off the
// terminal: a normal run prints only the program's own lines.
TEST_F(ProgramRunTest, ANormalRunPrintsOnlyItsOwnLines) {
  Write(QStringLiteral("a.wav"), SilentWave());
  Write(QStringLiteral("A.SCN"), "WAVE:a.wav\r\n:one\r\nEXIT:\r\n");

  QProcessEnvironment headless = QProcessEnvironment::systemEnvironment();
  headless.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  Start({QStringLiteral("--headless"), QStringLiteral("A.SCN")}, headless);
  Outcome r = Finish();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.errors, QString()) << "headless";

  tiru_testing::VirtualDisplay display;
  ASSERT_FALSE(display.Name().isEmpty()) << "Xvfb did not start";
  QProcessEnvironment window = display.Environment();
  window.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  // The real sound library, on a card that is not there.
  window.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("alsa"));
  window.insert(QStringLiteral("ALSA_CARD"), QStringLiteral("tiru_no_such_card"));
  StartWindowed({QStringLiteral("A.SCN")}, window);
  r = Finish();
  EXPECT_EQ(r.exitCode, 0);
  for (const QString& line : r.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    EXPECT_TRUE(line.startsWith(QLatin1String("tiru_demo: ")) || line.startsWith(QLatin1String("sound: ")))
        << "window: " << line.toStdString();
  }
}

}  // namespace
