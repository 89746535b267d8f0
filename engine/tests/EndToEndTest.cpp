// The program run headless on a scenario that ships only scrambled: start-up descrambles it,
// the demo timer runs it, and reading past its end ends the program with the script error.
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <random>

#include "EngineTest.h"

namespace engine_test {
namespace {

TEST(EndToEnd, AScrambledFirstScenarioPlaysToTheScriptErrorAtItsEnd) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  {
    QFile plain(dir.filePath(QStringLiteral("plain.txt")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write(Scenario({"MEMO:start", "FLAG:16|3", "CALL:sub", "RND:heads|tails", "*:sub", "FLAG:16|+",
                          "ENDCALL:", "*:heads", "FLAG:16|=4|ok", "*:tails", "MEMO:tails", "FLAG:16|=4|ok",
                          "bad", "*:ok", "はい"}));
  }
  // Start-up opens with these three pictures.
  for (const char* stem : {"warning", "logo", "title"}) {
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    ASSERT_TRUE(picture.save(dir.filePath(QLatin1String(stem) + QStringLiteral(".bmp")), "BMP"));
  }
  ASSERT_EQ(QProcess::execute(QStringLiteral(TIRU_SCRAMBLE_PATH),
                              {QStringLiteral("scramble"), dir.filePath(QStringLiteral("plain.txt")),
                               dir.filePath(QStringLiteral("OPEN.scz"))}),
            0);
  ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("plain.txt"))));

  QProcess run;
  run.start(QStringLiteral(TIRU_DEMO_PATH),
            {QStringLiteral("--headless"), QStringLiteral("OPEN.SCN"), QStringLiteral("--content"),
             dir.path(), QStringLiteral("--trace"), QStringLiteral("-"), QStringLiteral("--run-for"),
             QStringLiteral("20"), QStringLiteral("--seed"), QStringLiteral("5")});
  ASSERT_TRUE(run.waitForFinished(60000));
  EXPECT_EQ(run.exitCode(), 1);

  QStringList engineLines;
  for (const QString& line : QString::fromUtf8(run.readAllStandardOutput()).split(u'\n')) {
    const QString kind = line.section(u' ', 1, 1);
    if (kind == u"cmd" || kind == u"error" || kind == u"msgbox" || kind == u"end") engineLines << line;
  }
  // The seed's first draw picks the branch: over two alternatives, r up to 0.5 is the first.
  std::mt19937 generator(5);
  const QString branch =
      generator() / 4294967296.0 <= 0.5 ? QStringLiteral("heads") : QStringLiteral("tails");
  // The demo timer starts when the opening (two 300 ms holds) is over, at 600 ms.
  QStringList expected{QStringLiteral("2600 cmd MEMO:start"), QStringLiteral("2600 cmd FLAG:16|3"),
                       QStringLiteral("2600 cmd CALL:sub"),   QStringLiteral("2600 cmd FLAG:16|+"),
                       QStringLiteral("2600 cmd ENDCALL:"),   QStringLiteral("2600 cmd RND:heads|tails")};
  if (branch == u"tails") expected << QStringLiteral("2600 cmd MEMO:tails");
  expected << QStringList{
      QStringLiteral("2600 cmd FLAG:16|=4|ok"), QStringLiteral("2600 cmd :はい"),
      QStringLiteral("4600 error script"),
      QStringLiteral("4600 msgbox warning シナリオ記述エラー\\n\\nEXIT:がありません -> OK"),
      QStringLiteral("4600 end 1")};
  EXPECT_EQ(engineLines, expected) << branch.toStdString();
  // The plain file stays beside the scrambled one.
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("OPEN.SCN"))));
}

}  // namespace
}  // namespace engine_test
