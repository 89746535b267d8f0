// The story standing still in whole headless runs of the bundled demo, under the text history
// and with the message window hidden, hurried while Tab is held, and untouched by copying text. The text
// history: opened and closed at several moments (waiting for the next line, in the middle of typing, over the
// choice window) and refused at others (a long scroll that lets events in, a running transition). With the
// same input minus the history's, shifted by the time the view stood open, the story's trace must come out
// the same, each line later by exactly the time the view was open before it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// One step of the script, at its time in the run without the history.
struct Step {
  int at;
  const char* event;  // an --input event
  bool history;       // only in the run with the history
  int closesAfter;    // an opening step: how long the view then stays open (0: refused)
};

struct Line {
  long at;
  QString kind, detail;
};

// `config`: a settings folder of the run's own (else the test's).
std::vector<Line> Play(const QString& input, QTemporaryDir& content, int runFor, const QString& config = {}) {
  // Each run has a folder of its own; the trace names it as "DIR".
  QFile inputFile(content.filePath(QStringLiteral("input.txt")));
  if (!inputFile.open(QIODevice::WriteOnly)) return {};
  inputFile.write(input.toUtf8());
  inputFile.close();
  QProcess run;
  QStringList arguments{QStringLiteral("--headless"), QStringLiteral("OPEN.SCN"),
                        QStringLiteral("--content"),  content.path(),
                        QStringLiteral("--trace"),    QStringLiteral("-"),
                        QStringLiteral("--run-for"),  QString::number(runFor),
                        QStringLiteral("--seed"),     QStringLiteral("3"),
                        QStringLiteral("--input"),    inputFile.fileName()};
  if (!config.isEmpty()) arguments << QStringLiteral("--config") << config;
  run.start(QStringLiteral(TIRU_DEMO_PATH), arguments);
  if (!run.waitForFinished(120000)) return {};
  std::vector<Line> lines;
  for (const QString& l : QString::fromUtf8(run.readAllStandardOutput()).split(u'\n')) {
    if (l.isEmpty()) continue;
    QString detail = l.section(u' ', 2);
    detail.replace(content.path(), QStringLiteral("DIR"));
    lines.push_back({l.section(u' ', 0, 0).toLong(), l.section(u' ', 1, 1), detail});
  }
  return lines;
}

// The lines that tell the story: everything but the replayed input, the history's own lines and
// the music's loop check (which keeps running while the view is open).
bool Story(const Line& l) {
  return l.kind == QLatin1String("cmd") || l.kind == QLatin1String("playsound") ||
         l.kind == QLatin1String("dialog") || l.kind == QLatin1String("settings") ||
         l.kind == QLatin1String("bookmark") || l.kind == QLatin1String("msgbox");
}

struct Open {
  long from, to;
};

// Both runs of a script: without the steps that make the story stand still, and with them, each
// step later by the time the story stood still before it (the steps while it stands still are
// timed from its start).
struct Runs {
  std::vector<Line> plain, shown;
  std::vector<Open> opens;
};

// The bundled demo's files in a folder of the run's own (it writes into its content).
void CopyContent(QTemporaryDir& d) {
  for (const QFileInfo& file : QDir(QStringLiteral(TIRU_CONTENT_DIR)).entryInfoList(QDir::Files)) {
    if (file.isExecutable() || file.fileName().contains(QStringLiteral(".so"))) continue;
    EXPECT_TRUE(QFile::copy(file.filePath(), d.filePath(file.fileName())));
  }
}

Runs PlayBoth(const std::vector<Step>& script, int runFor) {
  Runs r;
  QString with, without;
  const auto later = [&](int at) {
    long by = 0;
    for (const Step& o : script) {
      if (o.closesAfter > 0 && o.at + o.closesAfter < at) by += o.closesAfter;
    }
    return at + by;
  };
  for (const Step& s : script) {
    with += QString::number(later(s.at)) + u' ' + QString::fromLatin1(s.event) + u'\n';
    if (!s.history) without += QString::number(s.at) + u' ' + QString::fromLatin1(s.event) + u'\n';
    if (s.closesAfter > 0) r.opens.push_back({later(s.at), later(s.at) + s.closesAfter});
  }
  long shift = 0;
  for (const Open& o : r.opens) shift += o.to - o.from;

  const QDir bundled(QStringLiteral(TIRU_CONTENT_DIR));
  QTemporaryDir a, b;
  EXPECT_TRUE(a.isValid() && b.isValid());
  for (QTemporaryDir* d : {&a, &b}) {
    for (const QFileInfo& file : bundled.entryInfoList(QDir::Files)) {
      if (file.isExecutable() || file.fileName().contains(QStringLiteral(".so"))) continue;
      EXPECT_TRUE(QFile::copy(file.filePath(), d->filePath(file.fileName())));
    }
  }
  r.plain = Play(without, a, runFor);
  r.shown = Play(with, b, runFor + int(shift / 1000) + 1);
  return r;
}

// The story: each line of the run with the pauses, moved back by the time the story stood still
// before it, is the line of the run without them. Nothing of the story happens meanwhile, and
// the pick at the choice reached the story, so the comparison covers what comes after it too.
void ExpectOnlyDelayed(const Runs& r, int runFor) {
  std::vector<std::string> got, want;
  for (const Line& l : r.shown) {
    if (!Story(l)) continue;
    long back = 0;
    for (const Open& o : r.opens) {
      EXPECT_FALSE(l.at > o.from && l.at < o.to) << "while still: " << l.at << ' ' << l.detail.toStdString();
      if (l.at >= o.to) back += o.to - o.from;
    }
    if (l.at - back < runFor * 1000)
      got.push_back((QString::number(l.at - back) + u' ' + l.kind + u' ' + l.detail).toStdString());
  }
  for (const Line& l : r.plain) {
    if (Story(l) && l.at < runFor * 1000)
      want.push_back((QString::number(l.at) + u' ' + l.kind + u' ' + l.detail).toStdString());
  }
  EXPECT_EQ(got, want);
  EXPECT_TRUE(std::any_of(want.begin(), want.end(),
                          [](const std::string& s) { return s.find("go_hill") != std::string::npos; }));
}

// The lines of one kind, as "TIME DETAIL".
std::vector<std::string> LinesOf(const std::vector<Line>& lines, const char* kind) {
  std::vector<std::string> out;
  for (const Line& l : lines) {
    if (l.kind == QLatin1String(kind)) out.push_back((QString::number(l.at) + u' ' + l.detail).toStdString());
  }
  return out;
}

TEST(HistoryRun, OpeningAndClosingOnlyDelaysTheStory) {
  const std::vector<Step> script{
      // Waiting for the next line: Home, End, then Page Down past the end closes.
      {5000, "key PageUp", true, 1600},
      {5400, "key Home", true, 0},
      {5800, "key End", true, 0},
      {6600, "key PageDown", true, 0},
      // The long scroll of the street lets events in: refused.
      {30000, "key PageUp", true, 0},
      {30500, "wheel up 300,200", true, 0},
      // Typing in progress: back three lines and forward, then down past the end closes.
      {41722, "wheel up 300,200", true, 300},
      {41822, "wheel up 300,200", true, 0},
      {41922, "wheel down 300,200", true, 0},
      {42022, "wheel down 300,200", true, 0},
      // Escape closes.
      {47000, "key PageUp", true, 500},
      {47100, "key Up", true, 0},
      {47500, "key Escape", true, 0},
      // A controller: Back opens and closes it, its directions scroll, B closes.
      {49000, "pad Back", true, 400},
      {49100, "pad Up", true, 0},
      {49400, "pad Back", true, 0},
      {51000, "pad Back", true, 300},
      {51300, "pad B", true, 0},
      // A transition runs: refused.
      {53760, "key PageUp", true, 0},
      // A right click closes.
      {58000, "key PageUp", true, 700},
      {58700, "click right 300,200", true, 0},
      // The choice window waits under it: a click on a row and the choice keys reach only the
      // history; then the story's own pick, in both runs.
      {90000, "key PageUp", true, 900},
      {90100, "wheel up 300,200", true, 0},
      {90200, "click left 200,160", true, 0},
      {90300, "key 2", true, 0},
      {90400, "key Down", true, 0},
      {90500, "key Enter", true, 0},
      {90900, "key Escape", true, 0},
      {92000, "key 1", false, 0},
  };
  constexpr int kRunFor = 110;
  const Runs r = PlayBoth(script, kRunFor);
  const std::vector<Line>& plain = r.plain;
  const std::vector<Line>& shown = r.shown;
  const std::vector<Open>& opens = r.opens;
  ASSERT_FALSE(plain.empty());
  ASSERT_FALSE(shown.empty());

  // The history's own lines: one open and one close per opening step, nowhere else; it counts
  // the messages shown before it.
  const std::vector<std::string> history = LinesOf(shown, "history");
  std::vector<std::string> expectedHistory;
  for (const Open& o : opens) {
    // Messages are the text lines ("cmd :..."), as in the run without the history, where the
    // same moment lies earlier by the time the view was open before.
    long before = 0;
    for (const Open& p : opens) {
      if (p.to <= o.from) before += p.to - p.from;
    }
    int messages = 0;
    for (const Line& l : plain) {
      if (l.kind == QLatin1String("cmd") && l.detail.startsWith(u':') && l.at <= o.from - before) ++messages;
    }
    expectedHistory.push_back(
        (QString::number(o.from) + QStringLiteral(" open ") + QString::number(messages)).toStdString());
    expectedHistory.push_back((QString::number(o.to) + QStringLiteral(" close")).toStdString());
  }
  EXPECT_EQ(history, expectedHistory);

  ExpectOnlyDelayed(r, kRunFor);

  // The music's loop check went on while the view was open.
  for (const Open& o : opens) {
    if (o.to - o.from < 1000) continue;
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                            [&](const Line& l) {
                              return l.kind == QLatin1String("mci") && l.detail.startsWith(u"status") &&
                                     l.at > o.from && l.at < o.to;
                            }))
        << "open from " << o.from;
  }
}

// The message window hidden (H, the middle button) at several moments and shown again by a
// click, a key, a controller button or the wheel, none of which does anything else: the story
// comes out as without it, each line later by the time the window was hidden before it.
TEST(HistoryRun, HidingTheMessageWindowOnlyDelaysTheStory) {
  const std::vector<Step> script{
      // Waiting for the next line; a left click brings it back and does not read on.
      {5000, "key H", true, 1500},
      {6500, "click left 300,200", true, 0},
      // Typing in progress; Enter brings it back.
      {41722, "click middle 300,400", true, 400},
      {42122, "key Enter", true, 0},
      // A controller's A; the wheel (which would open the history).
      {49000, "key H", true, 300},
      {49300, "pad A", true, 0},
      // A transition runs: refused.
      {53760, "key H", true, 0},
      {58000, "click middle 300,200", true, 700},
      {58700, "wheel up 300,200", true, 0},
      // The choice window: a move over a row does nothing and "2" only brings it back; then
      // the story's own pick, in both runs.
      {90000, "key H", true, 600},
      {90100, "move 200,160", true, 0},
      {90600, "key 2", true, 0},
      {92000, "key 1", false, 0},
  };
  constexpr int kRunFor = 110;
  const Runs r = PlayBoth(script, kRunFor);
  ASSERT_FALSE(r.plain.empty());
  ASSERT_FALSE(r.shown.empty());
  std::vector<std::string> expected;
  for (const Open& o : r.opens) {
    expected.push_back(std::to_string(o.from) + " hidden");
    expected.push_back(std::to_string(o.to) + " shown");
  }
  EXPECT_EQ(LinesOf(r.shown, "messagewindow"), expected);
  EXPECT_TRUE(LinesOf(r.shown, "history").empty());
  EXPECT_TRUE(LinesOf(r.plain, "messagewindow").empty());
  ExpectOnlyDelayed(r, kRunFor);
}

// Tab held from 20 s to 40 s: the story comes in the same order, sooner while Tab is down and
// as it was before; at the choice both runs wait for the same pick.
TEST(HistoryRun, FastForwardOnlyHurriesTheStory) {
  QTemporaryDir a, b;
  ASSERT_TRUE(a.isValid() && b.isValid());
  const QDir bundled(QStringLiteral(TIRU_CONTENT_DIR));
  for (QTemporaryDir* d : {&a, &b}) {
    for (const QFileInfo& file : bundled.entryInfoList(QDir::Files)) {
      if (file.isExecutable() || file.fileName().contains(QStringLiteral(".so"))) continue;
      ASSERT_TRUE(QFile::copy(file.filePath(), d->filePath(file.fileName())));
    }
  }
  constexpr int kRunFor = 110;
  constexpr long kDown = 20000, kUp = 40000, kPick = 92000;
  const std::vector<Line> plain = Play(QStringLiteral("92000 key 1\n"), a, kRunFor);
  const std::vector<Line> fast =
      Play(QStringLiteral("20000 keydown Tab\n40000 keyup Tab\n92000 key 1\n"), b, kRunFor);
  ASSERT_FALSE(plain.empty());
  ASSERT_FALSE(fast.empty());
  EXPECT_EQ(LinesOf(fast, "fastforward"), (std::vector<std::string>{"20000 on", "40000 off"}));
  EXPECT_TRUE(LinesOf(plain, "fastforward").empty());

  const auto story = [](const std::vector<Line>& lines, long from, long to, bool withTime) {
    std::vector<std::string> out;
    for (const Line& l : lines) {
      if (!Story(l) || l.at < from || l.at >= to) continue;
      out.push_back(
          ((withTime ? QString::number(l.at) + u' ' : QString()) + l.kind + u' ' + l.detail).toStdString());
    }
    return out;
  };
  // Before Tab: the same.
  EXPECT_EQ(story(fast, 0, kDown, true), story(plain, 0, kDown, true));
  // The same lines in the same order (the shorter run a start of the longer: after the pick the
  // demo timer's ticks fall where its period puts them), more of them while Tab was down.
  const std::vector<std::string> slow = story(plain, 0, kRunFor * 1000, false);
  const std::vector<std::string> quick = story(fast, 0, kRunFor * 1000, false);
  const size_t n = std::min(slow.size(), quick.size());
  EXPECT_EQ(std::vector<std::string>(quick.begin(), quick.begin() + long(n)),
            std::vector<std::string>(slow.begin(), slow.begin() + long(n)));
  EXPECT_GT(story(fast, kDown, kUp, false).size(), story(plain, kDown, kUp, false).size() + 10);
  // Both waited at the choice for the same pick, which reads on at once in both.
  const std::vector<std::string> picked = story(plain, kPick, kPick + 1, true);
  EXPECT_EQ(story(fast, kPick, kPick + 1, true), picked);
  EXPECT_TRUE(std::any_of(picked.begin(), picked.end(), [](const std::string& s) {
    return s.find("丘の上まで競争だ") != std::string::npos;
  }));
}

// The bundled demo's first messages as the message window shows them: the player's name (the name
// dialog's default, 健太) for "$", the colour marks gone, each ";" a line break (written \n in the
// trace).
const std::vector<std::string> kFirstMessages{
    "放課後の教室。\\n窓の外は、もう夕方の色に変わりはじめていた。",
    "教科書を鞄に詰めこんで、僕は席を立った。",
    "「健太くーん！　待ってよ、一緒に帰ろう？」",
    "「美咲か。部活はもう終わったのか？」",
    "「おっと、俺を置いていくなよ。今日は三人で帰る約束だろ」",
    "「……そんな約束、したっけ？」",
    "「したよ！　絶対したもん！」",
    "美咲に背中を思いきり叩かれた。\\n……けっこう痛い。",
};

std::vector<std::string> StoryOf(const std::vector<Line>& lines, long until) {
  std::vector<std::string> out;
  for (const Line& l : lines) {
    if (Story(l) && l.at < until)
      out.push_back((QString::number(l.at) + u' ' + l.kind + u' ' + l.detail).toStdString());
  }
  return out;
}

// Ctrl+C copies the message in the window whole, also while it is typed, and nothing while no
// message is shown (12 s: a transition took the window away); the story is as without it.
TEST(CopyRun, CtrlCCopiesTheMessageInTheWindow) {
  QTemporaryDir a, b;
  ASSERT_TRUE(a.isValid() && b.isValid());
  CopyContent(a);
  CopyContent(b);
  constexpr int kRunFor = 30;
  const std::vector<Line> plain = Play(QString(), a, kRunFor);
  const std::vector<Line> copied =
      Play(QStringLiteral("6000 key Ctrl+C\n12000 key Ctrl+C\n12630 key Ctrl+C\n18620 key Ctrl+Shift+C\n"), b,
           kRunFor);
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(LinesOf(copied, "clipboard"),
            (std::vector<std::string>{"6000 " + kFirstMessages[0], "12630 " + kFirstMessages[2],
                                      "18620 " + kFirstMessages[4]}));
  EXPECT_EQ(StoryOf(copied, kRunFor * 1000), StoryOf(plain, kRunFor * 1000));
  EXPECT_TRUE(LinesOf(plain, "clipboard").empty());
}

// With CopyText on, each message is copied once it stands whole, after its line and before the
// next one, with Tab held down too; the story is as without it.
TEST(CopyRun, EachMessageIsCopiedAsItCompletes) {
  QTemporaryDir a, b, c, config;
  ASSERT_TRUE(a.isValid() && b.isValid() && c.isValid() && config.isValid());
  CopyContent(a);
  CopyContent(b);
  CopyContent(c);
  QFile own(config.filePath(QStringLiteral("tiru_demo.ini")));
  ASSERT_TRUE(own.open(QIODevice::WriteOnly));
  own.write("[tiru_demo]\nCopyText=True\n");
  own.close();
  constexpr int kRunFor = 26;
  const std::vector<Line> plain = Play(QString(), a, kRunFor);
  const std::vector<Line> copying = Play(QString(), b, kRunFor, config.path());
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(StoryOf(copying, kRunFor * 1000), StoryOf(plain, kRunFor * 1000));
  EXPECT_TRUE(LinesOf(plain, "clipboard").empty());
  const auto inOrder = [](const std::vector<Line>& lines) {
    // Each message line, then its copy before anything else of the story.
    std::vector<std::string> out;
    bool waiting = false;
    for (const Line& l : lines) {
      if (l.kind == QLatin1String("clipboard")) {
        EXPECT_TRUE(waiting) << "a copy with no message before it at " << l.at;
        out.push_back(l.detail.toStdString());
        waiting = false;
      } else if (l.kind == QLatin1String("cmd") && l.detail.startsWith(u':')) {
        EXPECT_FALSE(waiting) << "a message not copied before " << l.at;
        waiting = true;
      }
    }
    return out;
  };
  EXPECT_EQ(inOrder(copying), kFirstMessages);
  // Hurried, the same messages are copied, sooner.
  const std::vector<Line> fast =
      Play(QStringLiteral("5000 keydown Tab\n20000 keyup Tab\n"), c, 20, config.path());
  const std::vector<std::string> copiedFast = inOrder(fast);
  ASSERT_GE(copiedFast.size(), kFirstMessages.size());
  EXPECT_EQ(std::vector<std::string>(copiedFast.begin(), copiedFast.begin() + long(kFirstMessages.size())),
            kFirstMessages);
}

// Ctrl+C in the history over the first message (two lines at the bottom of the view) copies it,
// over the empty rows above it nothing; the history is open meanwhile, so the story is only
// delayed by it.
TEST(CopyRun, CtrlCInTheHistoryCopiesTheMessageUnderThePointer) {
  const std::vector<Step> script{
      {5000, "key PageUp", true, 1600}, {5100, "move 300,420", true, 0}, {5300, "key Ctrl+C", true, 0},
      {5500, "move 300,100", true, 0},  {5700, "key Ctrl+C", true, 0},   {6600, "key Escape", true, 0},
      {92000, "key 1", false, 0},
  };
  constexpr int kRunFor = 110;
  const Runs r = PlayBoth(script, kRunFor);
  ASSERT_FALSE(r.plain.empty());
  EXPECT_EQ(LinesOf(r.shown, "clipboard"), std::vector<std::string>{"5300 " + kFirstMessages[0]});
  EXPECT_EQ(LinesOf(r.shown, "history"), (std::vector<std::string>{"5000 open 1", "6600 close"}));
  ExpectOnlyDelayed(r, kRunFor);
}

}  // namespace
