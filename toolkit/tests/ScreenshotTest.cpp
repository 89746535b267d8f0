// Screenshots in headless runs of the bundled demo: F12 writes the game screen as it is shown at
// that moment, the same picture that --frames wrote last, into the pictures folder named in
// user-dirs.dirs; a folder that cannot be made is one line on standard error and in the trace,
// and the run goes on.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The non-empty lines of a run's standard output, and its standard error as it came. Play returns
// an empty one when the run could not be set up or did not finish in time, so the tests check the
// size of the trace, or that it has lines, before they rely on it.
struct Outcome {
  QStringList trace;
  QString errors;
};

// Runs the program once on a copy of the bundled content, with `home` as the user's home
// directory. The copy is gone when this returns, but the screenshots lie under `home`, which the
// caller keeps. WriteUserDirs has to come first, since the program looks for the pictures folder
// during the run.
Outcome Play(QTemporaryDir& home, const QString& input, const QString& frames) {
  QTemporaryDir content;
  const QDir bundled(QStringLiteral(TIRU_CONTENT_DIR));
  for (const QFileInfo& file : bundled.entryInfoList(QDir::Files)) {
    // Programs and shared libraries are no content. The name is searched for ".so" anywhere, so
    // that a versioned library such as "libx.so.1" is left out too.
    if (file.isExecutable() || file.fileName().contains(QStringLiteral(".so"))) continue;
    QFile::copy(file.filePath(), content.filePath(file.fileName()));
  }
  QFile inputFile(home.filePath(QStringLiteral("input.txt")));
  if (!inputFile.open(QIODevice::WriteOnly)) return {};
  inputFile.write(input.toUtf8());
  inputFile.close();
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Both variables lead into the temporary home, and a pictures folder set in the tester's own
  // session is removed, so that user-dirs.dirs decides and no file lands in a real home.
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
  env.remove(QStringLiteral("XDG_PICTURES_DIR"));
  run.setProcessEnvironment(env);
  QStringList args{QStringLiteral("--headless"), QStringLiteral("OPEN.SCN"),
                   QStringLiteral("--content"),  content.path(),
                   QStringLiteral("--trace"),    QStringLiteral("-"),
                   QStringLiteral("--run-for"),  QStringLiteral("20"),
                   QStringLiteral("--seed"),     QStringLiteral("3"),
                   QStringLiteral("--input"),    inputFile.fileName()};
  if (!frames.isEmpty()) args << QStringLiteral("--frames") << frames;
  run.start(QStringLiteral(TIRU_DEMO_PATH), args);
  // On a timeout the destructor of QProcess kills the child.
  if (!run.waitForFinished(120000)) return {};
  Outcome r;
  for (const QString& l : QString::fromUtf8(run.readAllStandardOutput()).split(u'\n')) {
    if (!l.isEmpty()) r.trace << l;
  }
  r.errors = QString::fromUtf8(run.readAllStandardError());
  return r;
}

// ASSERT_TRUE needs a function that returns void, and a failure here ends this function but not
// the test that called it. "$HOME" is written literally, so the program has to expand it: "Bilder"
// becomes the folder of that name under `home`.
void WriteUserDirs(QTemporaryDir& home, const QString& pictures) {
  QDir().mkpath(home.filePath(QStringLiteral(".config")));
  QFile dirs(home.filePath(QStringLiteral(".config/user-dirs.dirs")));
  ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
  dirs.write(QStringLiteral("# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/%1\"\n")
                 .arg(pictures)
                 .toUtf8());
}

TEST(Screenshot, IsTheFrameShownAtThatMoment) {
  QTemporaryDir home, frames;
  ASSERT_TRUE(home.isValid() && frames.isValid());
  WriteUserDirs(home, QStringLiteral("Bilder"));
  // While a message waits, while one is typed, and with the history open over the game screen.
  const Outcome r = Play(home,
                     QStringLiteral("5150 key F12\n"
                                    "12615 key F12\n"
                                    "14700 key PageUp\n"
                                    "15000 key F12\n"
                                    "15100 key Escape\n"),
                     frames.path());
  QStringList shots;
  for (const QString& l : r.trace) {
    if (l.section(u' ', 1, 1) == QLatin1String("screenshot")) shots << l;
  }
  ASSERT_EQ(shots.size(), 3) << r.trace.join(u'\n').toStdString();
  // Nothing in the test makes this folder, so both of its levels must come from the program.
  const QDir folder(home.filePath(QStringLiteral("Bilder/tiru_demo")));
  QStringList names = QDir(frames.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
  for (const QString& shot : shots) {
    // Everything from field 2 on is taken, so a path with spaces stays whole.
    const QString path = shot.section(u' ', 2);
    EXPECT_EQ(QFileInfo(path).absolutePath(), folder.absolutePath()) << path.toStdString();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("tiru_demo_"))) << path.toStdString();
    const QImage picture(path);
    ASSERT_EQ(picture.size(), QSize(640, 480)) << path.toStdString();
    // The last frame written up to that millisecond.
    const QString ms = QStringLiteral("%1").arg(shot.section(u' ', 0, 0).toLong(), 8, 10, QLatin1Char('0'));
    QString last;
    // The names are sorted and start with the time in eight digits, so comparing text orders them
    // like numbers: 5150 becomes "00005150", which sorts before "00012615". The last name that is
    // not later than the shot wins.
    for (const QString& n : names) {
      if (n.left(8) <= ms) last = n;
    }
    ASSERT_FALSE(last.isEmpty());
    const QImage frame(QDir(frames.path()).filePath(last));
    // Images of different formats do not compare equal in Qt, so both are brought to one format
    // and just the pixels count.
    EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), frame.convertToFormat(QImage::Format_RGB32))
        << shot.toStdString() << " against " << last.toStdString();
  }
  // Three files, none overwritten, though two may fall in one second.
  EXPECT_EQ(folder.entryList({QStringLiteral("*.png")}, QDir::Files).size(), 3);
  EXPECT_TRUE(r.errors.isEmpty()) << r.errors.toStdString();
}

TEST(Screenshot, AFolderThatCannotBeMadeIsOneLineAndTheRunGoesOn) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  WriteUserDirs(home, QStringLiteral("Pics"));
  QFile blocker(home.filePath(QStringLiteral("Pics")));  // a file where the folder should be
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const Outcome r = Play(home, QStringLiteral("5150 key F12\n"), {});
  // The newline at the end of the message would otherwise count as a second, empty line.
  const QStringList errors = r.errors.split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(errors.size(), 1) << r.errors.toStdString();
  EXPECT_TRUE(errors[0].startsWith(QStringLiteral("tiru_demo: no screenshot: cannot make the folder ")))
      << errors[0].toStdString();
  EXPECT_TRUE(r.trace.filter(QStringLiteral(" screenshot failed: cannot make the folder ")).size() == 1)
      << r.trace.join(u'\n').toStdString();
  // last() must not be called on an empty list.
  ASSERT_FALSE(r.trace.isEmpty());
  // The time is cut off. Ending by timeout shows that the failed screenshot did not stop the run.
  EXPECT_EQ(r.trace.last().section(u' ', 1), QStringLiteral("end timeout"));
}

}  // namespace
