// Which content directory a start without --content plays, and that the installed demo content is
// never written into.
#include <QDir>
#include <QFile>
#include <QFileInfo>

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
  void SetUp() override {
    EngineTest::SetUp();
    keepCache_ = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(Root() + QStringLiteral("cache")));
  }
  void TearDown() override {
    SetContentIsInstalled(false);
    if (keepCache_.isNull()) {
      qunsetenv("XDG_CACHE_HOME");
    } else {
      qputenv("XDG_CACHE_HOME", keepCache_);
    }
    EngineTest::TearDown();
  }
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
    QDir(root).removeRecursively();
    for (const QString& f : c.files) Touch(root + f);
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
  forms::App::Randomize(7);
  const double next = forms::App::Rnd();
  forms::App::Randomize(7);
  EXPECT_EQ(ToQString(PrepareScenarioFile(u"OPEN.SCN")), path);
  EXPECT_EQ(QFileInfo(path).lastModified(), written);
  EXPECT_EQ(forms::App::Rnd(), next) << "descrambling again would have reseeded the generator";
}

}  // namespace
}  // namespace engine_test
