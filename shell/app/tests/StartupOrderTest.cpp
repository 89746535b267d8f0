// The program started as a process: the start-up and shutdown order as the trace shows it, what
// the settings file holds afterwards, another copy running, a lock left by a crashed copy, the
// temporaries a killed run left.
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QThread>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "toolkit/testing/TestMain.h"
#include "toolkit/qt/CoreQt.h"

namespace {

const QStringList kKinds{QStringLiteral("dialog"), QStringLiteral("settings"), QStringLiteral("display"),
                         QStringLiteral("msgbox"), QStringLiteral("end")};

QByteArray Cp932(const QString& s) { return QStringEncoder("CP932").encode(s); }

// A headless run of three seconds answered by `answers`.
QStringList Demo(const QString& answers) {
  return {QStringLiteral("--headless"), QStringLiteral("OPEN.SCN"),  QStringLiteral("--run-for"),
          QStringLiteral("3"),          QStringLiteral("--answers"), answers};
}

class StartupOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(config.isValid());
    ASSERT_TRUE(content.isValid());
  }

  // The run's trace lines of the kinds that show the shell's steps, without their times.
  QStringList Run(const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString trace = config.filePath(QStringLiteral("trace.txt"));
    p.start(QStringLiteral(TIRU_DEMO_PATH),
            args + QStringList{QStringLiteral("--config"), config.path(), QStringLiteral("--trace"), trace});
    if (!p.waitForFinished(60000)) {
      p.kill();
      p.waitForFinished();
      ADD_FAILURE() << "tiru_demo did not finish";
    }
    if (exitCode != nullptr) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    QFile t(trace);
    QStringList out;
    if (!t.open(QIODevice::ReadOnly)) return out;
    for (const QString& line : QString::fromUtf8(t.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      const QString rest = line.section(QLatin1Char(' '), 1);
      if (kKinds.contains(rest.section(QLatin1Char(' '), 0, 0))) out << rest;
    }
    return out;
  }

  QString Ini() const {
    QFile f(config.filePath(QStringLiteral("KESTREL.INI")));
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("(none)");
    return QStringDecoder("CP932").decode(f.readAll());
  }
  void PutIni(const QByteArray& bytes) const {
    QFile f(config.filePath(QStringLiteral("KESTREL.INI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QByteArray IniBytes() const {
    QFile f(config.filePath(QStringLiteral("KESTREL.INI")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir config, content;
};

const QString kRead = QStringLiteral("settings read Name=健太 Midi=True Wave=True FontName=ＭＳ ゴシック");

TEST_F(StartupOrderTest, StartAndShutdownRunInOrder) {
  struct Case {
    const char* what;
    QString answers;
    QStringList trace;
    QString ini;
  };
  const QString written = QStringLiteral(
      "[tiru]\r\nName=健太\r\nScreen=%1\r\nMidi=True\r\nWave=True\r\nFontName=ＭＳ ゴシック\r\n");
  const Case cases[] = {
      {"window",
       QString(),
       {QStringLiteral("dialog frmName -> OK 健太"), QStringLiteral("dialog frmDChange -> Window"), kRead,
        QStringLiteral("settings written"), QStringLiteral("end timeout")},
       written.arg(QStringLiteral("False"))},
      {"full screen, and the desktop given back at the end",
       QStringLiteral("OK,FullScreen"),
       {QStringLiteral("dialog frmName -> OK 健太"), QStringLiteral("dialog frmDChange -> FullScreen"), kRead,
        QStringLiteral("display fullscreen"), QStringLiteral("settings written"),
        QStringLiteral("display restored 640x480"), QStringLiteral("end timeout")},
       written.arg(QStringLiteral("True"))},
      {"a name typed in",
       QStringLiteral("name=健一"),
       {QStringLiteral("dialog frmName -> OK 健一"), QStringLiteral("dialog frmDChange -> Window"),
        QStringLiteral("settings read Name=健一 Midi=True Wave=True FontName=ＭＳ ゴシック"),
        QStringLiteral("settings written"), QStringLiteral("end timeout")},
       QStringLiteral(
           "[tiru]\r\nName=健一\r\nScreen=False\r\nMidi=True\r\nWave=True\r\nFontName=ＭＳ ゴシック\r\n")},
      {"終　了 in the display dialog: no question, nothing but the name written",
       QStringLiteral("OK,END"),
       {QStringLiteral("dialog frmName -> OK 健太"), QStringLiteral("dialog frmDChange -> END"),
        QStringLiteral("settings not written (never read)"), QStringLiteral("end 0")},
       QStringLiteral("[tiru]\r\nName=健太\r\n")},
      {"終　了 in the name dialog: nothing written at all",
       QStringLiteral("END"),
       {QStringLiteral("dialog frmName -> END"), QStringLiteral("end 0")},
       QStringLiteral("(none)")},
  };
  for (const Case& c : cases) {
    QFile::remove(config.filePath(QStringLiteral("KESTREL.INI")));
    int code = -1;
    EXPECT_EQ(Run(Demo(c.answers), &code), c.trace) << c.what;
    EXPECT_EQ(code, 0) << c.what;
    EXPECT_EQ(Ini(), c.ini) << c.what;
  }
}

TEST_F(StartupOrderTest, TheDisplayDialogsEndKeepsSettingsThatWereNeverRead) {
  // Everything but the name stays byte for byte, the comment and the unknown key too.
  const QByteArray before =
      "; mine\r\n[tiru]\r\nName=" + Cp932(QStringLiteral("健一")) +
      "\r\nScreen=True\r\nMidi=False\r\nWave=False\r\nFontName=IPAMincho\r\nOther=1\r\n";
  PutIni(before);
  int code = -1;
  EXPECT_EQ(
      Run(Demo(QStringLiteral("OK,END")), &code),
      (QStringList{QStringLiteral("dialog frmName -> OK 健一"), QStringLiteral("dialog frmDChange -> END"),
                   QStringLiteral("settings not written (never read)"), QStringLiteral("end 0")}));
  EXPECT_EQ(IniBytes(), before);
}

TEST_F(StartupOrderTest, StoredSettingsComeBackAtTheNextStart) {
  PutIni("[TIRU]\r\nname =  " + Cp932(QStringLiteral("健一")) +
         "  \r\nSCREEN=true\r\nMidi=1\r\nWave=TRUE\r\n");
  // The display dialog preselects full screen; its default button confirms it.
  const QStringList trace = Run(Demo(QString()));
  ASSERT_GE(trace.size(), 3);
  EXPECT_EQ(trace[0], QStringLiteral("dialog frmName -> OK 健一"));
  EXPECT_EQ(trace[1], QStringLiteral("dialog frmDChange -> FullScreen"));
  EXPECT_EQ(trace[2], QStringLiteral("settings read Name=健一 Midi=False Wave=True FontName=ＭＳ ゴシック"));
  EXPECT_EQ(Ini(), QStringLiteral("[TIRU]\r\nname=健一\r\nSCREEN=True\r\nMidi=False\r\nWave=True\r\n"
                                  "FontName=ＭＳ ゴシック\r\n"));
}

TEST_F(StartupOrderTest, TheFirstScenarioFromTheCommandLine) {
  const auto put = [&](const QString& name, const QByteArray& bytes) {
    QFile f(content.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  // The opening's pictures from the demo beside the program.
  const QDir demo = QFileInfo(QStringLiteral(TIRU_DEMO_PATH)).dir();
  for (const QString& picture : demo.entryList({QStringLiteral("*.bmp")}, QDir::Files))
    QFile::copy(demo.filePath(picture), content.filePath(picture));
  put(QStringLiteral("OPEN.SCN"), "MEMO:open\r\nEXIT:\r\n");
  put(QStringLiteral("NODOT"), "MEMO:nodot\r\nEXIT:\r\n");
  struct Case {
    QString scenario;
    QString says;  // a line the trace must hold
  };
  const Case cases[] = {
      {QStringLiteral("OPEN.SCN"), QStringLiteral("cmd MEMO:open")},
      {QStringLiteral("NODOT"), QStringLiteral("cmd MEMO:nodot")},
      {QStringLiteral("MISSING"), QStringLiteral("msgbox error ファイル MISSING が見つかりません -> OK")},
      {QStringLiteral("MISSING.SCN"),
       QStringLiteral("msgbox error ファイル MISSING.SCN が見つかりません -> OK")},
  };
  for (const Case& c : cases) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(TIRU_DEMO_PATH),
            {QStringLiteral("--headless"), c.scenario, QStringLiteral("--content"), content.path(),
             QStringLiteral("--config"), config.path(), QStringLiteral("--run-for"), QStringLiteral("30"),
             QStringLiteral("--trace"), QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAll());
    bool found = false;
    for (const QString& line : out.split(QLatin1Char('\n')))
      found = found || line.section(QLatin1Char(' '), 1) == c.says;
    EXPECT_TRUE(found) << c.scenario.toStdString() << "\n" << out.toStdString();
  }
}

TEST_F(StartupOrderTest, AnotherCopyWithTheSameSettingsEndsAtOnce) {
  // This process holds the lock a copy started with these settings would hold.
  forms::App::SetInstanceScope(coreqt::View(config.path()));
  QLockFile held(coreqt::ToQString(forms::App::InstanceLockPath()));
  ASSERT_TRUE(held.tryLock(0));
  int code = -1;
  EXPECT_EQ(Run(Demo(QString()), &code),
            (QStringList{QStringLiteral("msgbox none 既に起動されています -> OK"), QStringLiteral("end 1")}));
  EXPECT_EQ(code, 1);
  EXPECT_EQ(Ini(), QStringLiteral("(none)")) << "the running copy's settings are not touched";

  // Other settings, another lock: that copy starts.
  QTemporaryDir other;
  QProcess p;
  p.start(QStringLiteral(TIRU_DEMO_PATH),
          Demo(QString()) + QStringList{QStringLiteral("--config"), other.path()});
  ASSERT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0);
  EXPECT_TRUE(QFileInfo::exists(other.filePath(QStringLiteral("KESTREL.INI"))));
}

// The lock belongs to the settings folder alone: a copy started with another runtime folder (another
// session, a sandbox) is still the second copy on the same settings.
TEST_F(StartupOrderTest, TheLockDoesNotDependOnTheRuntimeFolder) {
  const QByteArray keep = qgetenv("XDG_RUNTIME_DIR");
  QTemporaryDir mine, theirs;
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(mine.path()));
  forms::App::SetInstanceScope(coreqt::View(config.path()));
  QLockFile held(coreqt::ToQString(forms::App::InstanceLockPath()));
  ASSERT_TRUE(held.tryLock(0));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(theirs.path()));
  int code = -1;
  const QStringList trace = Run(Demo(QString()), &code);
  if (keep.isNull()) {
    qunsetenv("XDG_RUNTIME_DIR");
  } else {
    qputenv("XDG_RUNTIME_DIR", keep);
  }
  EXPECT_EQ(trace,
            (QStringList{QStringLiteral("msgbox none 既に起動されています -> OK"), QStringLiteral("end 1")}));
  EXPECT_EQ(code, 1);
}

TEST_F(StartupOrderTest, ALockLeftByACrashedCopyDoesNotStopTheNext) {
  // A windowed copy waits in its name dialog, holding the lock; then it dies without a word.
  forms::App::SetInstanceScope(coreqt::View(config.path()));
  const QString lock = coreqt::ToQString(forms::App::InstanceLockPath());
  QProcess crashed;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
  crashed.setProcessEnvironment(env);
  crashed.start(QStringLiteral(TIRU_DEMO_PATH), {QStringLiteral("--config"), config.path()});
  ASSERT_TRUE(crashed.waitForStarted());
  // Until the copy has written its lock whole (its process id and host in it).
  for (int i = 0; i < 500 && QFileInfo(lock).size() == 0; ++i) QThread::msleep(10);
  ASSERT_GT(QFileInfo(lock).size(), 0);
  QThread::msleep(100);
  crashed.kill();
  crashed.waitForFinished();
  ASSERT_TRUE(QFileInfo::exists(lock)) << "the lock file stays behind";

  int code = -1;
  const QStringList trace = Run(Demo(QString()), &code);
  ASSERT_FALSE(trace.isEmpty());
  EXPECT_EQ(trace.first(), QStringLiteral("dialog frmName -> OK 健太"));
  EXPECT_EQ(code, 0);
}

// Temporaries a write of ours left when the program died before its rename go at the next start:
// beside the settings (and the file a link leads to), the bookmarks and the descrambled scenarios
// (beside their scrambled files and in the cache), by their exact names and only once they are a
// few seconds old. Nothing else goes.
TEST_F(StartupOrderTest, StaleTemporariesOfOurOwnWritesGoAtStartUp) {
  QTemporaryDir shop, cacheHome;
  // The cache of this content directory, named by the first 16 hex digits of its path's SHA-1, and
  // that of another content directory beside it.
  const QString scenarios = cacheHome.filePath(QStringLiteral("tiru_demo/scenarios/"));
  const QString cache =
      scenarios +
      QString::fromLatin1(QCryptographicHash::hash((content.path() + u'/').toUtf8(), QCryptographicHash::Sha1)
                              .toHex()
                              .left(16)) +
      u'/';
  const QString otherCache = scenarios + QStringLiteral("0123456789abcdef/");
  ASSERT_TRUE(QDir().mkpath(cache) && QDir().mkpath(otherCache));
  const QDir demo = QFileInfo(QStringLiteral(TIRU_DEMO_PATH)).dir();
  for (const QString& picture : demo.entryList({QStringLiteral("*.bmp")}, QDir::Files))
    QFile::copy(demo.filePath(picture), content.filePath(picture));
  const auto put = [](const QString& path, const QByteArray& bytes, int ageSeconds) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    f.flush();  // before the time is set, or the write would set it again
    ASSERT_TRUE(
        f.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
  };
  put(content.filePath(QStringLiteral("OPEN.SCN")), "EXIT:\r\n", 0);
  put(content.filePath(QStringLiteral("map.scz")), "scrambled", 0);
  put(shop.filePath(QStringLiteral("real.ini")), "[tiru]\r\nName=" + Cp932(QStringLiteral("健一")) + "\r\n",
      0);
  ASSERT_TRUE(
      QFile::link(shop.filePath(QStringLiteral("real.ini")), config.filePath(QStringLiteral("KESTREL.INI"))));
  const QByteArray slot(258, '\x01');
  struct Case {
    QString path;
    QByteArray bytes;
    int age;
    bool removed;
  };
  const Case cases[] = {
      {config.filePath(QStringLiteral(".KESTREL.INI.a1B2c3")), "[tiru]\r\n", 60, true},
      {config.filePath(QStringLiteral(".tiru_demo.ini.Zq81xY")), "[tiru_demo]\r\n", 60, true},
      {shop.filePath(QStringLiteral(".real.ini.P0o9I8")), "[tiru]\r\n", 60, true},
      {content.filePath(QStringLiteral("tiru0.sav.4fG7hJ")), slot, 60, true},
      {content.filePath(QStringLiteral("tiru2.sav.mN3bV5")), slot.left(100), 3600, true},
      {content.filePath(QStringLiteral("MAP.SCN.q7W8e9")), "scrambl", 60, true},
      // Still being written (changed "later" than the start, so no slowness of the run counts).
      {content.filePath(QStringLiteral("tiru1.sav.k3J4h5")), slot, -60, false},
      // Of one kind of character, as about one name in a hundred that mkstemp makes.
      {content.filePath(QStringLiteral("tiru1.sav.HVMNST")), slot, 60, true},
      {content.filePath(QStringLiteral("tiru1.sav.202612")), slot, 60, true},
      {content.filePath(QStringLiteral("tiru1.sav.a1B2c")), slot, 60, false},          // five characters
      {content.filePath(QStringLiteral("tiru0.sav.x9Y8z7")), slot + slot, 60, false},  // larger than a slot
      {content.filePath(QStringLiteral("tiru3.sav.a1B2c3")), slot, 60, false},         // no slot of ours
      {content.filePath(QStringLiteral("OTHER.SCN.q7W8e9")), "plain", 60, false},      // no scrambled file
      {content.filePath(QStringLiteral("notes.txt.a1B2c3")), "mine", 60, false},
      {config.filePath(QStringLiteral("KESTREL.INI.a1B2c3")), "[tiru]\r\n", 60, false},
      {cache + QStringLiteral("MAP.SCN.q7W8e9"), "scrambl", 60, true},
      {cache + QStringLiteral("map.scn.Zx12Cv"), "scrambled", 3600, true},  // as large as map.scz
      {cache + QStringLiteral("MAP.SCN"), "scrambl", 60, false},            // the descrambled file itself
      {cache + QStringLiteral("MAP.SCN.k3J4h5"), "scrambl", -60, false},    // still being written
      {cache + QStringLiteral("MAP.SCN.qwerty"), "scrambl", 60, true},
      {cache + QStringLiteral("MAP.SCN.a1B2c3"), "scrambled!", 60, false},  // larger than map.scz
      {cache + QStringLiteral("OTHER.SCN.q7W8e9"), "plain", 60, false},
      {cache + QStringLiteral("MAP.TXT.q7W8e9"), "scrambl", 60, false},
      {cache + QStringLiteral("notes.txt.a1B2c3"), "mine", 60, false},
      {otherCache + QStringLiteral("MAP.SCN.q7W8e9"), "scrambl", 60, false},  // not this content's
  };
  for (const Case& c : cases) put(c.path, c.bytes, c.age);
  // A folder and a link named like temporaries are no files of ours either.
  ASSERT_TRUE(QDir().mkpath(content.filePath(QStringLiteral("tiru0.sav.D1r2e3"))));
  ASSERT_TRUE(QFile::link(content.filePath(QStringLiteral("notes.txt.a1B2c3")),
                          content.filePath(QStringLiteral("tiru2.sav.L1n2k3"))));
  ASSERT_TRUE(
      QFile::link(cache + QStringLiteral("notes.txt.a1B2c3"), cache + QStringLiteral("MAP.SCN.L1n2k3")));
  const QByteArray keepCache = qgetenv("XDG_CACHE_HOME");
  qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome.path()));
  int code = -1;
  Run({QStringLiteral("--headless"), QStringLiteral("OPEN.SCN"), QStringLiteral("--content"), content.path(),
       QStringLiteral("--run-for"), QStringLiteral("3")},
      &code);
  if (keepCache.isNull()) {
    qunsetenv("XDG_CACHE_HOME");
  } else {
    qputenv("XDG_CACHE_HOME", keepCache);
  }
  EXPECT_EQ(code, 0);
  for (const Case& c : cases) EXPECT_EQ(QFileInfo::exists(c.path), !c.removed) << c.path.toStdString();
  EXPECT_TRUE(QFileInfo(content.filePath(QStringLiteral("tiru0.sav.D1r2e3"))).isDir());
  EXPECT_TRUE(QFileInfo(content.filePath(QStringLiteral("tiru2.sav.L1n2k3"))).isSymLink());
  EXPECT_TRUE(QFileInfo(cache + QStringLiteral("MAP.SCN.L1n2k3")).isSymLink());
  EXPECT_TRUE(QFileInfo(config.filePath(QStringLiteral("KESTREL.INI"))).isSymLink());
  EXPECT_TRUE(QFileInfo::exists(content.filePath(QStringLiteral("map.scz"))));
}

// A settings folder the program may not write to. Permission bits do not stop root, so when the
// tests run as root the copies run as "nobody", whom they do stop; every copy has home, runtime and
// cache folders of its own.
class ReadOnlySettingsTest : public ::testing::Test {
 protected:
  static constexpr uid_t kNobody = 65534;
  static constexpr int kNoSuchUser = 125;  // the child could not become nobody

  void SetUp() override {
    ASSERT_TRUE(base.isValid());
    asNobody = ::geteuid() == 0;
    ASSERT_EQ(::chmod(QFile::encodeName(base.path()).constData(), 0755), 0);
    for (const char* sub : {"home", "runtime", "out", "settings", "other"}) {
      const QString dir = base.filePath(QLatin1String(sub));
      ASSERT_TRUE(QDir().mkpath(dir));
      if (asNobody) {
        ASSERT_EQ(::chown(QFile::encodeName(dir).constData(), kNobody, kNobody), 0);
      }
    }
    ASSERT_EQ(::chmod(QFile::encodeName(Dir("runtime")).constData(), 0700), 0);
  }
  void TearDown() override {
    // Writable again, so the temporary folder can go.
    for (const char* sub : {"settings", "other"}) ::chmod(QFile::encodeName(Dir(sub)).constData(), 0755);
  }

  QString Dir(const char* sub) const { return base.filePath(QLatin1String(sub)); }
  static void Pin(const QString& dir) { ASSERT_EQ(::chmod(QFile::encodeName(dir).constData(), 0555), 0); }
  void PutIni(const QString& dir, const QByteArray& bytes) const {
    const QString path = QDir(dir).filePath(QStringLiteral("KESTREL.INI"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    if (asNobody) {
      ASSERT_EQ(::chown(QFile::encodeName(path).constData(), kNobody, kNobody), 0);
    }
  }
  static QByteArray IniBytes(const QString& dir) {
    QFile f(QDir(dir).filePath(QStringLiteral("KESTREL.INI")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
  }

  void Prepare(QProcess& p) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), Dir("home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), Dir("home") + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), Dir("home") + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), Dir("home") + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Dir("runtime"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (asNobody) {
      p.setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
          ::_exit(kNoSuchUser);
      });
    }
  }

  // A headless run on `settings`: its trace lines of `kinds` (all with `kinds` empty), with their
  // times when `times`.
  QStringList Run(const QString& settings, const QStringList& args, int* exitCode, const QStringList& kinds,
                  bool times = false) {
    QProcess p;
    Prepare(p);
    const QString trace = QDir(Dir("out")).filePath(QStringLiteral("trace%1.txt").arg(++runs));
    p.start(QStringLiteral(TIRU_DEMO_PATH),
            args + QStringList{QStringLiteral("--config"), settings, QStringLiteral("--trace"), trace});
    if (!p.waitForFinished(60000)) {
      p.kill();
      p.waitForFinished();
      ADD_FAILURE() << "tiru_demo did not finish";
    }
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    QFile t(trace);
    QStringList out;
    if (!t.open(QIODevice::ReadOnly)) return out;
    for (const QString& line : QString::fromUtf8(t.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      const QString rest = line.section(QLatin1Char(' '), 1);
      if (kinds.isEmpty() || kinds.contains(rest.section(QLatin1Char(' '), 0, 0)))
        out << (times ? line : rest);
    }
    return out;
  }

  // Any lock file in the runtime folder, once its owner has written it whole.
  bool RuntimeLockHeld() const {
    QDirIterator it(Dir("runtime"), {QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden);
    while (it.hasNext())
      if (QFileInfo(it.next()).size() > 0) return true;
    return false;
  }

  QTemporaryDir base;
  bool asNobody = false;
  int runs = 0;
};

TEST_F(ReadOnlySettingsTest, OneCopyPerSettingsFolderWhereNoLockCanBeMadeInIt) {
  const QString notMade = Dir("out") + QStringLiteral("/file/settings");
  {
    QFile file(Dir("out") + QStringLiteral("/file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  Pin(Dir("settings"));
  Pin(Dir("other"));
  struct Case {
    const char* what;
    QString settings;
  };
  const Case cases[] = {
      {"a read-only folder", Dir("settings")},
      {"a folder that cannot be made: a file lies on its way", notMade},
  };
  const QStringList kRefused{QStringLiteral("msgbox none 既に起動されています -> OK"),
                             QStringLiteral("end 1")};
  for (const Case& c : cases) {
    // A windowed copy waits in its name dialog, holding what lock it could make.
    QProcess first;
    Prepare(first);
    first.start(QStringLiteral(TIRU_DEMO_PATH), {QStringLiteral("--config"), c.settings});
    ASSERT_TRUE(first.waitForStarted()) << c.what;
    // Until its lock is written whole (a copy without one has long reached its dialog by then).
    for (int i = 0; i < 300 && !RuntimeLockHeld() && first.state() == QProcess::Running; ++i)
      QThread::msleep(10);
    if (first.state() != QProcess::Running && first.exitCode() == kNoSuchUser)
      GTEST_SKIP() << "running as root, and cannot run a copy as nobody";
    ASSERT_EQ(first.state(), QProcess::Running) << c.what << ": " << first.readAll().toStdString();

    int code = -1;
    EXPECT_EQ(Run(c.settings, Demo(QString()), &code, kKinds), kRefused) << c.what;
    EXPECT_EQ(code, 1) << c.what;
    // Another read-only folder, another lock: that copy starts.
    const QStringList beside = Run(Dir("other"), Demo(QString()), &code, kKinds);
    EXPECT_EQ(code, 0) << c.what;
    EXPECT_EQ(beside.value(0), QStringLiteral("dialog frmName -> OK 健太")) << c.what;

    // The lock of a copy that died counts for nothing.
    first.kill();
    first.waitForFinished();
    const QStringList after = Run(c.settings, Demo(QString()), &code, kKinds);
    EXPECT_EQ(code, 0) << c.what;
    EXPECT_EQ(after.value(0), QStringLiteral("dialog frmName -> OK 健太")) << c.what;
    EXPECT_FALSE(RuntimeLockHeld()) << c.what << ": a copy that ended leaves no lock behind";
  }
  EXPECT_EQ(IniBytes(Dir("settings")), QByteArray("(none)"));
}

// The name typed is the name played, though the settings file cannot keep it; the player is told
// once, and the run is otherwise the one a writable folder gives, line for line.
TEST_F(ReadOnlySettingsTest, TheTypedNameIsPlayedAndThePlayerIsToldOnceThatItCannotBeKept) {
  const QByteArray ini = "[tiru]\r\nName=" + Cp932(QStringLiteral("健太")) + "\r\n";
  PutIni(Dir("settings"), ini);
  PutIni(Dir("other"), ini);
  Pin(Dir("settings"));
  int code = -1;
  const QStringList pinned = Run(Dir("settings"), Demo(QStringLiteral("name=太郎")), &code, {}, true);
  if (code == kNoSuchUser) GTEST_SKIP() << "running as root, and cannot run a copy as nobody";
  EXPECT_EQ(code, 0);
  const QStringList writable = Run(Dir("other"), Demo(QStringLiteral("name=太郎")), &code, {}, true);
  ASSERT_EQ(code, 0);

  QStringList expected;
  for (const QString& line : writable) {
    const QString time = line.section(QLatin1Char(' '), 0, 0);
    const QString rest = line.section(QLatin1Char(' '), 1);
    if (rest == QStringLiteral("settings written")) {
      expected << time + QStringLiteral(" settings not written (Permission denied)");
      continue;
    }
    expected << line;
    if (rest == QStringLiteral("dialog frmName -> OK 太郎"))
      expected << time + QStringLiteral(" msgbox warning 設定を保存できません。\\n") + Dir("settings") +
                      QStringLiteral(" -> OK");
  }
  EXPECT_EQ(pinned, expected);
  EXPECT_TRUE(expected.filter(QStringLiteral(" settings read Name=太郎 Midi=True")).size() == 1);
  EXPECT_EQ(IniBytes(Dir("settings")), ini);
}

}  // namespace
