// Screenshots. In headless runs of the bundled demo: F12 writes the game screen as it is shown at
// that moment, the same picture that --frames wrote last, into the pictures folder named in
// user-dirs.dirs, without ever writing through a link or leaving a cut file; a failure is one line
// on standard error and in the trace, and the run goes on. In this process: the pictures folder by
// the rules of user-dirs.dirs, and a write the disk refuses.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>

#include "shell/app/Startup.h"
#include "toolkit/Screenshot.h"
#include "toolkit/testing/TestMain.h"
#include "toolkit/qt/CoreQt.h"

namespace {

struct Outcome {
  QStringList trace;
  QString errors;
  bool crashed = false;
  int code = -1;  // the exit status, or the signal that ended it
};

// A run of the demo with HOME and every XDG folder in `home`; `child` runs in the new process
// before the program starts (limits, signals).
Outcome Play(QTemporaryDir& home, const QString& input, const QString& frames,
             const std::function<void()>& child = {}) {
  QTemporaryDir content;
  const QDir bundled(QStringLiteral(TIRU_CONTENT_DIR));
  for (const QFileInfo& file : bundled.entryInfoList(QDir::Files)) {
    if (file.isExecutable() || file.fileName().contains(QStringLiteral(".so"))) continue;
    QFile::copy(file.filePath(), content.filePath(file.fileName()));
  }
  QFile inputFile(home.filePath(QStringLiteral("input.txt")));
  if (!inputFile.open(QIODevice::WriteOnly)) return {};
  inputFile.write(input.toUtf8());
  inputFile.close();
  QProcess run;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("HOME"), home.path());
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
  env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
  env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral(".local/state")));
  env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral(".cache")));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());  // private to this user, as it must be
  env.remove(QStringLiteral("XDG_PICTURES_DIR"));
  run.setProcessEnvironment(env);
  if (child) run.setChildProcessModifier(child);
  QStringList args{QStringLiteral("--headless"), QStringLiteral("OPEN.SCN"),
                   QStringLiteral("--content"),  content.path(),
                   QStringLiteral("--trace"),    QStringLiteral("-"),
                   QStringLiteral("--run-for"),  QStringLiteral("20"),
                   QStringLiteral("--seed"),     QStringLiteral("3"),
                   QStringLiteral("--input"),    inputFile.fileName()};
  if (!frames.isEmpty()) args << QStringLiteral("--frames") << frames;
  run.start(QStringLiteral(TIRU_DEMO_PATH), args);
  if (!run.waitForFinished(120000)) return {};
  Outcome r;
  for (const QString& l : QString::fromUtf8(run.readAllStandardOutput()).split(u'\n')) {
    if (!l.isEmpty()) r.trace << l;
  }
  r.errors = QString::fromUtf8(run.readAllStandardError());
  r.crashed = run.exitStatus() == QProcess::CrashExit;
  r.code = run.exitCode();
  return r;
}

void WriteUserDirs(const QString& home, const QByteArray& line) {
  QDir().mkpath(home + QStringLiteral("/.config"));
  QFile dirs(home + QStringLiteral("/.config/user-dirs.dirs"));
  ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
  dirs.write("# written by xdg-user-dirs-update\n" + line + '\n');
}

void WriteUserDirs(QTemporaryDir& home, const QString& pictures) {
  WriteUserDirs(home.path(), "XDG_PICTURES_DIR=\"$HOME/" + QFile::encodeName(pictures) + '"');
}

QStringList Shots(const Outcome& r) {
  QStringList shots;
  for (const QString& l : r.trace) {
    if (l.section(u' ', 1, 1) == QLatin1String("screenshot")) shots << l.section(u' ', 2);
  }
  return shots;
}

// Everything in a folder, hidden names too.
QStringList Everything(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDir::Name);
}

// A file limit of 16 KiB, well below the picture of the game screen.
void LimitFiles(bool killAtTheLimit) {
  const rlimit files{16384, RLIM_INFINITY};
  ::setrlimit(RLIMIT_FSIZE, &files);
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  ::signal(SIGXFSZ, killAtTheLimit ? SIG_DFL : SIG_IGN);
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
  const QDir folder(home.filePath(QStringLiteral("Bilder/tiru_demo")));
  QStringList names = QDir(frames.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
  for (const QString& shot : shots) {
    const QString path = shot.section(u' ', 2);
    EXPECT_EQ(QFileInfo(path).absolutePath(), folder.absolutePath()) << path.toStdString();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("tiru_demo_"))) << path.toStdString();
    const QImage picture(path);
    ASSERT_EQ(picture.size(), QSize(640, 480)) << path.toStdString();
    // The last frame written up to that millisecond.
    const QString ms = QStringLiteral("%1").arg(shot.section(u' ', 0, 0).toLong(), 8, 10, QLatin1Char('0'));
    QString last;
    for (const QString& n : names) {
      if (n.left(8) <= ms) last = n;
    }
    ASSERT_FALSE(last.isEmpty());
    const QImage frame(QDir(frames.path()).filePath(last));
    EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), frame.convertToFormat(QImage::Format_RGB32))
        << shot.toStdString() << " against " << last.toStdString();
  }
  // Three files, none overwritten, though two may fall in one second; nothing else is left.
  EXPECT_EQ(folder.entryList({QStringLiteral("*.png")}, QDir::Files).size(), 3);
  EXPECT_EQ(Everything(folder.path()).size(), 3) << Everything(folder.path()).join(u' ').toStdString();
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

// Links lying under every name the screenshot could take in the next minutes, leading out of the
// folder to nothing: each stays as it is, nothing appears where they lead, and the screenshot takes
// the next free name.
TEST(Screenshot, ALinkUnderItsNameIsNeitherFollowedNorReplaced) {
  QTemporaryDir home, elsewhere;
  ASSERT_TRUE(home.isValid() && elsewhere.isValid());
  WriteUserDirs(home, QStringLiteral("Bilder"));
  const QString folder = home.filePath(QStringLiteral("Bilder/tiru_demo"));
  ASSERT_TRUE(QDir().mkpath(folder));
  const QDateTime now = QDateTime::currentDateTime();
  QStringList links;
  for (int s = -5; s <= 240; ++s) {
    const QString name = QStringLiteral("tiru_demo_") +
                         now.addSecs(s).toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) +
                         QStringLiteral(".png");
    ASSERT_TRUE(QFile::link(QDir(elsewhere.path()).filePath(name), QDir(folder).filePath(name)));
    links << name;
  }
  const Outcome r = Play(home, QStringLiteral("5150 key F12\n"), {});
  const QStringList shots = Shots(r);
  ASSERT_EQ(shots.size(), 1) << r.trace.join(u'\n').toStdString() << r.errors.toStdString();
  EXPECT_TRUE(Everything(elsewhere.path()).isEmpty())
      << Everything(elsewhere.path()).join(u' ').toStdString();
  for (const QString& name : links) {
    const QFileInfo link(QDir(folder).filePath(name));
    EXPECT_EQ(link.symLinkTarget(), QDir(elsewhere.path()).filePath(name)) << name.toStdString();
  }
  const QFileInfo shot(shots[0]);
  EXPECT_EQ(shot.absolutePath(), QDir(folder).absolutePath());
  EXPECT_TRUE(shot.fileName().endsWith(QStringLiteral("_2.png"))) << shots[0].toStdString();
  EXPECT_FALSE(shot.isSymLink());
  EXPECT_EQ(QImage(shots[0]).size(), QSize(640, 480));
  EXPECT_TRUE(r.errors.isEmpty()) << r.errors.toStdString();
}

// The kill comes at a write of the picture (the file limit's signal ends the program there): what
// is left is our own temporary alone, and the next start removes it once it is a little old.
TEST(Screenshot, AKillDuringTheWriteLeavesOnlyATemporaryThatTheNextStartRemoves) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  WriteUserDirs(home, QStringLiteral("Bilder"));
  const QString folder = home.filePath(QStringLiteral("Bilder/tiru_demo"));
  const Outcome killed = Play(home, QStringLiteral("5150 key F12\n"), {}, [] { LimitFiles(true); });
  ASSERT_TRUE(killed.crashed && killed.code == SIGXFSZ)
      << killed.code << "\n"
      << killed.trace.join(u'\n').toStdString() << killed.errors.toStdString();
  const QStringList left = Everything(folder);
  ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\.tiru_demo-screenshot-[A-Za-z0-9]{6}$"))
                  .match(left[0])
                  .hasMatch())
      << left[0].toStdString();
  QFile temporary(QDir(folder).filePath(left[0]));
  ASSERT_TRUE(temporary.open(QIODevice::ReadWrite));
  ASSERT_TRUE(
      temporary.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
  temporary.close();

  const Outcome next = Play(home, {}, {});
  ASSERT_FALSE(next.trace.isEmpty());
  EXPECT_EQ(next.trace.last().section(u' ', 1), QStringLiteral("end timeout"));
  EXPECT_TRUE(Everything(folder).isEmpty()) << Everything(folder).join(u' ').toStdString();
}

// The disk refuses the picture part way (the file limit: "File too large"): no file, and the reason
// on standard error and in the trace; the run goes on.
TEST(Screenshot, AWriteTheDiskRefusesLeavesNoFileAndSaysWhy) {
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  WriteUserDirs(home, QStringLiteral("Bilder"));
  const QString folder = home.filePath(QStringLiteral("Bilder/tiru_demo"));
  const Outcome r = Play(home, QStringLiteral("5150 key F12\n"), {}, [] { LimitFiles(false); });
  const QString why = QStringLiteral(" (") + QString::fromLocal8Bit(std::strerror(EFBIG)) + u')';
  const QStringList failed = r.trace.filter(QStringLiteral(" screenshot failed: "));
  ASSERT_EQ(failed.size(), 1) << r.trace.join(u'\n').toStdString();
  EXPECT_TRUE(failed[0].startsWith(QStringLiteral("5150 screenshot failed: ") + folder + u'/'))
      << failed[0].toStdString();
  EXPECT_TRUE(failed[0].endsWith(QStringLiteral(".png") + why)) << failed[0].toStdString();
  EXPECT_TRUE(Shots(r).filter(QRegularExpression(QStringLiteral("^/"))).isEmpty());
  EXPECT_EQ(r.errors, QStringLiteral("tiru_demo: no screenshot: ") + failed[0].section(u' ', 3) + u'\n');
  EXPECT_TRUE(Everything(folder).isEmpty()) << Everything(folder).join(u' ').toStdString();
  ASSERT_FALSE(r.trace.isEmpty());
  EXPECT_EQ(r.trace.last().section(u' ', 1), QStringLiteral("end timeout"));
}

// In this process: HOME, every XDG folder and the current directory are folders of the test's own.
class ScreenshotHere : public tiru_testing::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_TRUE(root_.isValid());
    home_ = root_.filePath(QStringLiteral("home"));
    cwd_ = root_.filePath(QStringLiteral("cwd"));
    ASSERT_TRUE(QDir().mkpath(home_) && QDir().mkpath(cwd_));
    Set("HOME", home_);
    Set("XDG_CONFIG_HOME", home_ + QStringLiteral("/.config"));
    Set("XDG_DATA_HOME", home_ + QStringLiteral("/.local/share"));
    Set("XDG_STATE_HOME", home_ + QStringLiteral("/.local/state"));
    Set("XDG_CACHE_HOME", home_ + QStringLiteral("/.cache"));
    Set("XDG_RUNTIME_DIR", root_.path());
    Set("XDG_PICTURES_DIR", {});
    keptCwd_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(cwd_));
    SetNoticeSink([this](const core::String& notice) { notices_ << coreqt::ToQString(notice); });
    // A picture that hardly compresses, so its PNG takes many writes.
    QImage noise(640, 480, QImage::Format_RGB32);
    uint32_t x = 12345;
    for (int y = 0; y < noise.height(); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(noise.scanLine(y));
      for (int i = 0; i < noise.width(); ++i) row[i] = (x = x * 1664525u + 1013904223u) >> 8;
    }
    f().MainPicture.Move(0, 0, 640, 480);
    f().MainPicture.SetPicture(noise);
    forms::Screen::Instance().AddPresenter([](const core::Picture&) {});  // as the window would show it
    forms::Screen::Instance().Present();
  }
  void TearDown() override {
    forms::Screen::Instance().ClearPresenters();
    SetNoticeSink({});
    SetScreenshotWriteForTests({});
    QDir::setCurrent(keptCwd_);
    for (const auto& [name, value] : kept_) {
      if (value.isNull()) {
        qunsetenv(name);
      } else {
        qputenv(name, value);
      }
    }
    MainWindowTest::TearDown();
  }
  void Set(const char* name, const QString& value) {
    kept_.emplace_back(name, qgetenv(name));
    if (value.isNull()) {
      qunsetenv(name);
    } else {
      qputenv(name, QFile::encodeName(value));
    }
  }
  QTemporaryDir root_;
  QString home_, cwd_, keptCwd_;
  std::vector<std::pair<const char*, QByteArray>> kept_;
  QStringList notices_;
};

// Only a value that is "$HOME", starts with "$HOME/" or is an absolute path names the pictures
// folder; anything else is $HOME/Pictures, and nothing is ever made in the current directory. A
// missing pictures folder is made.
TEST_F(ScreenshotHere, ThePicturesFolderIsAbsoluteOrUnderHomeElsePictures) {
  const QString absolute = root_.filePath(QStringLiteral("abs/path"));
  struct Case {
    QByteArray line;
    QString folder;  // from HOME, or absolute
  };
  const Case cases[] = {
      {"XDG_PICTURES_DIR=\"rel/pics\"", QStringLiteral("Pictures")},
      {"XDG_PICTURES_DIR=\"\"", QStringLiteral("Pictures")},
      {"XDG_PICTURES_DIR=\"~/x\"", QStringLiteral("Pictures")},
      {"XDG_PICTURES_DIR=\"$HOMEx\"", QStringLiteral("Pictures")},
      {"XDG_PICTURES_DIR=$HOME/Shots", QStringLiteral("Pictures")},  // no quotes: not the format
      {"XDG_PICTURES_DIR=\"$HOME/Shots\"", QStringLiteral("Shots")},
      {"XDG_PICTURES_DIR=\"$HOME/My \\\"Shots\\\"/\"", QStringLiteral("My \"Shots\"")},
      {"XDG_PICTURES_DIR=\"$HOME\"", QString()},
      {"XDG_PICTURES_DIR=\"" + QFile::encodeName(absolute) + '"', absolute},
  };
  for (const Case& c : cases) {
    WriteUserDirs(home_, c.line);
    const QString expected = QDir::cleanPath(QDir(home_).filePath(c.folder)) + QStringLiteral("/tiru_demo");
    EXPECT_EQ(coreqt::ToQString(ScreenshotFolder()), expected) << c.line.constData();
    const QString shot = coreqt::ToQString(SaveScreenshot());
    EXPECT_EQ(QFileInfo(shot).absolutePath(), expected) << c.line.constData();
    EXPECT_EQ(QImage(shot).size(), QSize(640, 480)) << c.line.constData();
    EXPECT_TRUE(Everything(cwd_).isEmpty())
        << c.line.constData() << ": " << Everything(cwd_).join(u' ').toStdString();
  }
  QFile::remove(home_ + QStringLiteral("/.config/user-dirs.dirs"));
  EXPECT_EQ(coreqt::ToQString(ScreenshotFolder()), home_ + QStringLiteral("/Pictures/tiru_demo"));
}

// A full disk part way through the picture: no file, and "the disk is full" in the notice and the
// trace; the next press, with room again, writes the picture whole.
TEST_F(ScreenshotHere, AFullDiskLeavesNoFileAndSaysSo) {
  size_t written = 0;
  SetScreenshotWriteForTests([&written](int fd, const void* data, size_t size) -> ssize_t {
    if (written >= 4096) {
      errno = ENOSPC;
      return -1;
    }
    const ssize_t n = ::write(fd, data, std::min<size_t>(size, 4096 - written));
    if (n > 0) written += size_t(n);
    return n;
  });
  EXPECT_TRUE(SaveScreenshot().isEmpty());
  EXPECT_EQ(written, 4096u);
  const QString folder = home_ + QStringLiteral("/Pictures/tiru_demo");
  EXPECT_TRUE(Everything(folder).isEmpty()) << Everything(folder).join(u' ').toStdString();
  const std::vector<QString> failed = tiru_testing::TraceDetails(QStringLiteral("screenshot"));
  ASSERT_EQ(failed.size(), 1u);
  const QRegularExpression name(QStringLiteral("^failed: ") + QRegularExpression::escape(folder) +
                                QStringLiteral("/tiru_demo_[-_0-9]+\\.png \\(the disk is full\\)$"));
  EXPECT_TRUE(name.match(failed[0]).hasMatch()) << failed[0].toStdString();
  ASSERT_EQ(notices_.size(), 1);
  EXPECT_EQ(notices_[0], QStringLiteral("no screenshot: ") + failed[0].mid(8));

  SetScreenshotWriteForTests({});
  const QString shot = coreqt::ToQString(SaveScreenshot());
  ASSERT_FALSE(shot.isEmpty());
  EXPECT_EQ(QImage(shot).convertToFormat(QImage::Format_RGB32),
            coreqt::ToQImage(forms::Screen::Instance().Frame())
                .copy(0, 0, 640, 480)
                .convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(Everything(folder), QStringList{QFileInfo(shot).fileName()});
}

}  // namespace
