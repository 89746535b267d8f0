// Which content directory a start without --content plays, and that the installed demo content is
// never written into.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>
#include <span>

#include "EngineTest.h"
#include "engine/ContentDirectory.h"
#include "engine/Scramble.h"
#include "engine/TextLoad.h"
#include "toolkit/qt/CoreQt.h"

namespace engine_test {
namespace {

class InstalledContentTest : public EngineTest {
 protected:
  // Points XDG_CACHE_HOME into the test's own root, so that what installed mode writes lands there
  // and not in the user's real cache. The old value is read first, because TearDown puts it back.
  void SetUp() override {
    EngineTest::SetUp();
    keepCache_ = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(Root() + QStringLiteral("cache")));
  }
  // The tests that turn the installed flag on leave it on, so it is turned off here before the
  // base class tears down.
  void TearDown() override {
    SetContentIsInstalled(false);
    // qgetenv returns a null array for an unset variable and an empty but non-null one for a
    // variable set to nothing, so an unset variable becomes unset again.
    if (keepCache_.isNull()) {
      qunsetenv("XDG_CACHE_HOME");
    } else {
      qputenv("XDG_CACHE_HOME", keepCache_);
    }
    EngineTest::TearDown();
  }
  // Creates an empty file along with its parent folders; an empty one will do, as the cases differ
  // only in which names exist. A failed ASSERT returns from this helper only, not from the calling
  // test.
  void Touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QByteArray keepCache_;
};

TEST_F(InstalledContentTest, TheProgramsOwnDirectoryWinsWhenItHoldsTheFirstScenario) {
  struct Case {
    const char* what;
    QStringList files;  // under the root: "bin/..." is the program's directory
    QString first;
    QString chosen;  // relative to the root
    bool installed;
  };
  const Case cases[] = {
      {"an unpacked game folder", {"bin/OPEN.SCN", "share/tiru_demo/OPEN.SCN"}, "OPEN.SCN", "bin/", false},
      {"its scrambled form, in another case",
       {"bin/open.SCZ", "share/tiru_demo/OPEN.SCN"},
       "OPEN.SCN",
       "bin/",
       false},
      {"the installed demo",
       {"bin/tiru_demo", "share/tiru_demo/OPEN.SCN"},
       "OPEN.SCN",
       "share/tiru_demo/",
       true},
      {"the scenario named on the command line",
       {"bin/OPEN.SCN", "share/tiru_demo/b.scn"},
       "b.scn",
       "share/tiru_demo/",
       true},
      {"neither: the program's directory, whose report names it", {"bin/x"}, "OPEN.SCN", "bin/", false},
  };
  for (const Case& c : cases) {
    const QString root = Root() + QStringLiteral("choose/");
    // Files of the case before must go: a leftover bin/OPEN.SCN would decide the installed demo's
    // case in favour of bin/.
    QDir(root).removeRecursively();
    for (const QString& f : c.files) Touch(root + f);
    // Starts as the opposite of the expected value, so the call must write its out parameter for
    // true and for false alike.
    bool installed = !c.installed;
    EXPECT_EQ(coreqt::ToQString(engine::ChooseContentDir(coreqt::ToCore(root + QStringLiteral("bin")),
                                                         coreqt::ToCore(c.first), installed)),
              root + c.chosen)
        << c.what;
    EXPECT_EQ(installed, c.installed) << c.what;
  }
}

TEST_F(InstalledContentTest, AScrambledScenarioIsDescrambledIntoTheCacheOnce) {
  const QByteArray plain = Scenario({"MEMO:from the cache", "EXIT:"});
  // Shares its bytes with plain until the non-const data() call below detaches it, so transforming
  // it in place leaves plain intact for the comparison.
  QByteArray scrambled = plain;
  scramble::TransformImage(
      std::span<uint8_t>(reinterpret_cast<uint8_t*>(scrambled.data()), scrambled.size()));
  WriteFile(QStringLiteral("OPEN.scz"), scrambled);
  SetContentIsInstalled(true);

  const QString path = ToQString(PrepareScenarioFile(u"OPEN.SCN"));
  EXPECT_TRUE(path.startsWith(Root() + QStringLiteral("cache/tiru_demo/scenarios/"))) << path.toStdString();
  EXPECT_EQ(QDir(Dir()).entryList(QDir::Files), QStringList{QStringLiteral("OPEN.scz")});
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), plain);
  file.close();

  // A later request finds the plain file in the cache, as it would beside the scrambled one.
  const QDateTime written = QFileInfo(path).lastModified();
  // The first draw after this seed is kept in next. The same seed is set again before the second
  // request, so the generator yields next only if that request neither reseeds it nor draws from
  // it.
  forms::App::Randomize(7);
  const double next = forms::App::Rnd();
  forms::App::Randomize(7);
  EXPECT_EQ(ToQString(PrepareScenarioFile(u"OPEN.SCN")), path);
  EXPECT_EQ(QFileInfo(path).lastModified(), written);
  EXPECT_EQ(forms::App::Rnd(), next) << "descrambling again would have reseeded the generator";
}

// The cache folder: $XDG_CACHE_HOME when it is an absolute path, else ~/.cache, with one folder
// per content directory named by the first 16 hexadecimal digits of its path's SHA-1.
TEST_F(InstalledContentTest, TheCacheFolderIsXdgCacheHomeOrTheHomeFoldersCache) {
  const QByteArray keepHome = qgetenv("HOME");
  struct Case {
    const char* what;
    std::optional<QString> xdg;  // nullopt: unset
    QString home;                // under the root
    QString base;                // the expected cache, under the root
  };
  const Case cases[] = {
      {"an absolute XDG_CACHE_HOME", Root() + QStringLiteral("xdg"), "home", "xdg"},
      {"no XDG_CACHE_HOME", std::nullopt, "home", "home/.cache"},
      {"an empty XDG_CACHE_HOME", QString(), "home", "home/.cache"},
      {"a relative XDG_CACHE_HOME", QStringLiteral("relative/cache"), "home", "home/.cache"},
      {"a home path with doubled and trailing separators", std::nullopt, "home//x/../", "home/.cache"},
  };
  // The 16 digits are the first 8 of SHA-1's 20 bytes. The hash runs over the encoded path as
  // Dir() gives it, with its closing separator.
  const QString key = QString::fromLatin1(
      QCryptographicHash::hash(QFile::encodeName(Dir()), QCryptographicHash::Sha1).toHex().left(16));
  QByteArray scrambled = Scenario({"EXIT:"});
  scramble::TransformImage(
      std::span<uint8_t>(reinterpret_cast<uint8_t*>(scrambled.data()), scrambled.size()));
  WriteFile(QStringLiteral("OPEN.scz"), scrambled);
  SetContentIsInstalled(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both possible cache places are emptied; the cases that share home/.cache would otherwise
    // find the copy an earlier one made, and the isFile check would prove nothing.
    QDir(Root() + QStringLiteral("home")).removeRecursively();
    QDir(Root() + QStringLiteral("xdg")).removeRecursively();
    // The folder x must exist for "home//x/../" to resolve on disk. Cleaned, that path is home, so
    // the expected name holds no doubled separator and no "..".
    ASSERT_TRUE(QDir().mkpath(Root() + QStringLiteral("home/x")));
    // The empty QString of the third case still counts as a value, so the variable is set to
    // nothing rather than removed.
    if (c.xdg) {
      qputenv("XDG_CACHE_HOME", QFile::encodeName(*c.xdg));
    } else {
      qunsetenv("XDG_CACHE_HOME");
    }
    qputenv("HOME", QFile::encodeName(Root() + c.home));
    const QString expected =
        Root() + c.base + QStringLiteral("/tiru_demo/scenarios/") + key + QStringLiteral("/OPEN.SCN");
    EXPECT_EQ(ToQString(PrepareScenarioFile(u"OPEN.SCN")), expected);
    EXPECT_TRUE(QFileInfo(expected).isFile());
  }
  qputenv("HOME", keepHome);
}

// The cached form is made again when the scrambled file changed after it, compared in whole
// milliseconds: a change within the same millisecond is not newer.
TEST_F(InstalledContentTest, AScrambledFileNewerThanItsCachedFormIsDescrambledAgain) {
  const QByteArray plain = Scenario({"MEMO:new", "EXIT:"});
  QByteArray scrambled = plain;
  scramble::TransformImage(
      std::span<uint8_t>(reinterpret_cast<uint8_t*>(scrambled.data()), scrambled.size()));
  WriteFile(QStringLiteral("OPEN.scz"), scrambled);
  SetContentIsInstalled(true);
  const QString cached = ToQString(PrepareScenarioFile(u"OPEN.SCN"));
  ASSERT_TRUE(QFileInfo(cached).isFile());
  const auto setTime = [](const QString& path, time_t sec, long nsec) {
    const timespec times[2] = {{sec, nsec}, {sec, nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
  };
  struct Case {
    const char* what;
    long cachedNs;     // the cached file's time after a whole second
    time_t sourceSec;  // the scrambled file's, after the same second
    long sourceNs;
    bool again;
  };
  // In the second row 500,000 ns is millisecond 0 and 1,000,000 ns is millisecond 1, so a gap of
  // half a millisecond counts as newer. In the third, 100,000 and 900,000 ns both fall in
  // millisecond 0, so the wider gap of 0.8 ms does not.
  const Case cases[] = {
      {"the scrambled file a second newer", 0, 1, 0, true},
      {"the scrambled file a millisecond newer", 500'000, 0, 1'000'000, true},
      {"the scrambled file newer within the same millisecond", 100'000, 0, 900'000, false},
      {"both at the same time", 0, 0, 0, false},
      {"the cached form newer", 0, -1, 0, false},
  };
  const time_t base = 1'700'000'000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // The marker text differs from plain, so the content read back tells whether the file was
      // made again. The block closes the file before its time is set; a later flush would move the
      // time.
      QFile stale(cached);
      ASSERT_TRUE(stale.open(QIODevice::WriteOnly | QIODevice::Truncate));
      stale.write("stale\r\n");
    }
    setTime(cached, base, c.cachedNs);
    setTime(Dir() + QStringLiteral("OPEN.scz"), base + c.sourceSec, c.sourceNs);
    EXPECT_EQ(ToQString(PrepareScenarioFile(u"OPEN.SCN")), cached);
    QFile file(cached);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), c.again ? plain : QByteArray("stale\r\n"));
  }
}

}  // namespace
}  // namespace engine_test
