// The quit overlay over a running story, in whole headless runs with replayed input: after an
// ending the demo timer reads the story on by itself, and the overlay must hold it (a line read
// under it would draw undimmed over the dimmed screen and be wiped by the screen its closing
// copies back). The story goes on where it was once the overlay has given the screen back.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class QuitOverlayRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(content_.isValid() && home_.isValid());
    const struct {
      const char* stem;
      int width, height;
    } pictures[] = {{"warning", 640, 480},
                    {"logo", 640, 480},
                    {"title", 640, 480},
                    {"ed_chikage", 640, 480},
                    {"staff", 64, 1}};  // a one-row staff roll is short
    for (const auto& p : pictures) {
      QImage picture(p.width, p.height, QImage::Format_RGB32);
      picture.fill(Qt::darkBlue);
      ASSERT_TRUE(picture.save(content_.filePath(QLatin1String(p.stem) + QStringLiteral(".bmp")), "BMP"));
    }
    // The ending's music: a format-0 file whose one track only ends.
    QFile music(content_.filePath(QStringLiteral("endroll.mid")));
    ASSERT_TRUE(music.open(QIODevice::WriteOnly));
    music.write(QByteArray::fromHex("4d546864000000060000000100604d54726b0000000400ff2f00"));
    music.close();
    QStringList lines{QStringLiteral("END:")};
    for (int i = 0; i < 6; ++i) {
      lines << QStringLiteral("MEMO:m%1").arg(i) << QStringLiteral("行%1です。").arg(i);
    }
    lines << QStringLiteral("EXIT:");
    QFile scenario(content_.filePath(QStringLiteral("OPEN.SCN")));
    ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
    QStringEncoder encoder("CP932");
    scenario.write(encoder.encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
  }

  // The story's lines ("cmd" and "end") of a run with `input` replayed.
  QStringList Story(const QString& input) {
    QFile file(content_.filePath(QStringLiteral("input.txt")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(input.toUtf8());
    file.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Folders of the test's own, whatever the environment holds.
    const QString home = home_.path();
    env.insert(QStringLiteral("HOME"), home);
    for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                          "XDG_RUNTIME_DIR", "XDG_PICTURES_DIR"}) {
      const QString dir = home + u'/' + QLatin1String(v);
      QDir().mkpath(dir);
      QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
      env.insert(QLatin1String(v), dir);
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TIRU_DEMO_PATH),
            {QStringLiteral("--headless"), QStringLiteral("OPEN.SCN"), QStringLiteral("--content"),
             content_.path(), QStringLiteral("--trace"), QStringLiteral("-"), QStringLiteral("--run-for"),
             QStringLiteral("40"), QStringLiteral("--input"), file.fileName()});
    if (!p.waitForFinished(60000)) {
      p.kill();
      p.waitForFinished();
      ADD_FAILURE() << "tiru_demo did not finish";
    }
    QStringList story;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
      const QString kind = line.section(u' ', 1, 1);
      if (kind == QLatin1String("cmd") || kind == QLatin1String("end")) story << line;
    }
    return story;
  }

  QTemporaryDir content_, home_;
};

// Each line at or after `from` later by `by` ms.
QStringList Later(const QStringList& story, long from, long by) {
  QStringList out;
  for (const QString& line : story) {
    const long at = line.section(u' ', 0, 0).toLong();
    out << (at >= from ? QString::number(at + by) + u' ' + line.section(u' ', 1) : line);
  }
  return out;
}

TEST_F(QuitOverlayRun, TheStoryWaitsUnderItAndGoesOnWhereItWas) {
  const QStringList plain = Story(QString());
  // The ending is over and the first lines after it were read by the demo timer; the next come
  // every 2 s (the second line is read at the time of the last before it plus 2000).
  ASSERT_GE(plain.size(), 8);
  const long second = plain[3].section(u' ', 0, 0).toLong();
  ASSERT_TRUE(plain[3].endsWith(QStringLiteral("MEMO:m1"))) << plain.join(u'\n').toStdString();
  ASSERT_EQ(plain[5].section(u' ', 0, 0).toLong(), second + 2000);

  // Opened 700 ms after that line, while the story waits for the next tick; closed 3 s later by a
  // left click or by Escape. The closing
  // takes three ticks of the 40 ms transition timer (its start, the lightened frame, the screen given back):
  // the story stood still for 3120 ms.
  const long open = second + 700, close = open + 3000;
  for (const char* closing : {"click left 300,200", "key Escape"}) {
    SCOPED_TRACE(closing);
    const QStringList shown = Story(
        QStringLiteral("%1 click right 300,200\n%2 %3\n").arg(open).arg(close).arg(QLatin1String(closing)));
    EXPECT_EQ(shown.join(u'\n').toStdString(), Later(plain, open, 3120).join(u'\n').toStdString());
  }
  // A right click that opens nothing (while the ending's roll runs) changes nothing.
  EXPECT_EQ(Story(QStringLiteral("3000 click right 300,200\n")).join(u'\n').toStdString(),
            plain.join(u'\n').toStdString());
}

}  // namespace
