// Replayed input: the file format, and whole headless runs of the program that pick a choice by
// mouse and by keys from an input file, seen in the trace.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "toolkit/testing/TestMain.h"
#include "toolkit/qt/CoreQt.h"

namespace {

// One text of well-formed lines is parsed and checked event by event, then each faulty text is
// parsed on its own. Comment and blank lines give no event, so an index counts events and not
// lines: events[0] comes from the third line of the text.
TEST(InputFile, EventsAndMistakes) {
  std::vector<forms::InputEvent> events;
  core::String error;
  ASSERT_TRUE(
      forms::ParseInputEvents(u"# a comment\n"
                              "\n"
                              "0 move 10,20\n"
                              "  15   click   RIGHT 639,479 \r\n"
                              "15 press middle -3,0\n"
                              "40 release left 1,2\n"
                              "50 key Ctrl+Shift+t\n"
                              "60 key num3\n"
                              "70 key Enter\n"
                              "80 key F12\n"
                              "90 wheel DOWN 5,6\n"
                              "91 wheel up 0,0\n"
                              "95 key pageup\n"
                              "96 key End\n"
                              "97 pad a\n"
                              "98 pad Start\n"
                              "99 pad RIGHT\n"
                              "100 keydown Tab\n"
                              u"100 KEYUP shift+tab\n",
                              events, error))
      << error.toUtf8();
  using K = forms::InputEvent::Kind;
  // Fatal on a mismatch, because the checks below index up to events[16].
  ASSERT_EQ(events.size(), 17u);
  EXPECT_EQ(events[0].kind, K::Move);
  EXPECT_EQ(events[0].pos, QPoint(10, 20));
  // This line has leading spaces, runs of spaces, an upper-case button and a space before its CR,
  // and still parses. The next event has the same time, 15: equal times are accepted, only a
  // smaller one is refused.
  EXPECT_EQ(events[1].at, 15u);
  EXPECT_EQ(events[1].kind, K::Click);
  EXPECT_EQ(events[1].button, forms::vbRightButton);
  EXPECT_EQ(events[1].pos, QPoint(639, 479));
  EXPECT_EQ(events[2].kind, K::Press);
  EXPECT_EQ(events[2].button, forms::vbMiddleButton);
  // Coordinates may be negative, so a position outside the screen is not a mistake.
  EXPECT_EQ(events[2].pos, QPoint(-3, 0));
  EXPECT_EQ(events[3].kind, K::Release);
  EXPECT_EQ(events[4].qtKey, Qt::Key_T);
  EXPECT_EQ(events[4].modifiers, Qt::ControlModifier | Qt::ShiftModifier);
  // The keypad's 3 has the same key code as the 3 of the main row; only KeypadModifier tells them
  // apart.
  EXPECT_EQ(events[5].qtKey, Qt::Key_3);
  EXPECT_EQ(events[5].modifiers, Qt::KeypadModifier);
  // Enter in the file means the main Return key; Qt keeps Key_Enter for the keypad's.
  EXPECT_EQ(events[6].qtKey, Qt::Key_Return);
  EXPECT_EQ(events[7].qtKey, Qt::Key_F12);
  EXPECT_EQ(events[8].kind, K::Wheel);
  // The sign holds the direction, down being negative, and one wheel line is one notch.
  EXPECT_EQ(events[8].notches, -1);
  EXPECT_EQ(events[8].pos, QPoint(5, 6));
  EXPECT_EQ(events[9].notches, 1);
  EXPECT_EQ(events[10].qtKey, Qt::Key_PageUp);
  EXPECT_EQ(events[11].qtKey, Qt::Key_End);
  EXPECT_EQ(events[12].kind, K::Pad);
  EXPECT_EQ(events[12].pad, forms::PadButton::A);
  EXPECT_EQ(events[13].pad, forms::PadButton::Start);
  EXPECT_EQ(events[14].pad, forms::PadButton::Right);
  EXPECT_EQ(events[15].kind, K::KeyDown);
  EXPECT_EQ(events[15].qtKey, Qt::Key_Tab);
  EXPECT_EQ(events[16].kind, K::KeyUp);
  // Shift stays a modifier on Key_Tab; the key does not become Key_Backtab, which Qt itself
  // usually reports for Shift+Tab.
  EXPECT_EQ(events[16].qtKey, Qt::Key_Tab);
  EXPECT_EQ(events[16].modifiers, Qt::ShiftModifier);

  struct Bad {
    const char* text;
    // Only a part of the message, looked for with contains(), so a row can leave out the line
    // number or the end of a long text.
    const char* says;
  };
  const Bad bad[] = {
      {"soon move 1,2", "line 1: the time is not a whole number of ms"},
      {"10 move 1,2\n5 move 1,2", "line 2: the time goes back"},
      {"10 jump 1,2", "unknown event"},
      {"10 move 1;2", "move takes X,Y"},
      {"10 click 1,2", "click takes left, right or middle and X,Y"},
      {"10 press up 1,2", "press takes left"},
      {"10 key Hyper+T", "unknown key"},
      {"10 key F13", "unknown key"},
      {"10 keydown", "unknown key"},
      {"10 keyup Tab Tab", "unknown key"},
      {"10 wheel left 1,2", "wheel takes up or down and X,Y"},
      {"10 wheel up", "wheel takes up or down and X,Y"},
      {"10 pad X", "pad takes A, B, Start, Back, Up, Down, Left or Right"},
      {"10 pad", "pad takes"},
      {"10 pad A B", "pad takes"},
      {"10", "no event"},
  };
  for (const Bad& b : bad) {
    // The vector still holds the events of earlier parses; what a refused text leaves in it is not
    // checked.
    EXPECT_FALSE(forms::ParseInputEvents(core::String::fromUtf8(b.text), events, error)) << b.text;
    EXPECT_TRUE(error.contains(core::String::fromUtf8(b.says))) << b.text << " -> " << error.toUtf8();
  }
}

// Each test gets a fresh content directory, runs the program as a separate process on it and
// compares the filtered trace with the whole expected list, so a missing, extra or misplaced line
// fails.
class ReplayRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    for (const char* stem : {"warning", "logo", "title"}) {
      QImage picture(640, 480, QImage::Format_RGB32);
      picture.fill(Qt::darkBlue);
      ASSERT_TRUE(picture.save(dir_.filePath(QLatin1String(stem) + QStringLiteral(".bmp")), "BMP"));
    }
    // Each choice leads to a label whose MEMO names it, so the trace tells which one was taken:
    // picking SELECT2 jumps to south and leaves "cmd MEMO:south", then "cmd EXIT:".
    const QStringList lines{QStringLiteral("SELECT1:北へ|north"),
                            QStringLiteral("SELECT2:南へ|south"),
                            QStringLiteral("SELECT3:西へ|west"),
                            QStringLiteral("*:north"),
                            QStringLiteral("MEMO:north"),
                            QStringLiteral("EXIT:"),
                            QStringLiteral("*:south"),
                            QStringLiteral("MEMO:south"),
                            QStringLiteral("EXIT:"),
                            QStringLiteral("*:west"),
                            QStringLiteral("MEMO:west"),
                            QStringLiteral("EXIT:")};
    QFile scenario(dir_.filePath(QStringLiteral("OPEN.SCN")));
    ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
    // The scenario is written in CP932, not UTF-8, with CR LF after every line including the last.
    // The file is closed when SetUp returns, before a test can start the program.
    QStringEncoder encoder("CP932");
    scenario.write(encoder.encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
  }

  // Runs the program on the scenario with `input` as its input file; the trace lines of the
  // kinds that tell the story (input, cmd, end), and the exit status.
  QStringList Run(const QString& input, int* exitCode = nullptr, QString* output = nullptr) {
    QFile file(dir_.filePath(QStringLiteral("input.txt")));
    // EXPECT and not ASSERT: a fatal assertion needs a function returning void, and this one
    // returns the list.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(input.toUtf8());
    // Closed before the start, since text still in the buffer would be missing from what the
    // program reads.
    file.close();
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(QStringLiteral(TIRU_DEMO_PATH),
            {QStringLiteral("--headless"), QStringLiteral("OPEN.SCN"), QStringLiteral("--content"),
             dir_.path(), QStringLiteral("--trace"), QStringLiteral("-"), QStringLiteral("--run-for"),
             QStringLiteral("10"), QStringLiteral("--input"), file.fileName()});
    // Also false when the program could not be started. After a timeout it is killed and waited
    // for again, so that no running process is left when p is destroyed; the trace written so far
    // is still returned.
    if (!p.waitForFinished(60000)) {
      p.kill();
      p.waitForFinished();
      ADD_FAILURE() << "tiru_demo did not finish";
    }
    if (exitCode != nullptr) *exitCode = p.exitCode();
    // The trace goes to standard output and the complaints to standard error, so the channels must
    // stay separate.
    if (output != nullptr) *output = QString::fromUtf8(p.readAllStandardError());
    QStringList story;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
      // The second field is the kind: "3100 cmd MEMO:south" gives "cmd". The empty piece after the
      // last newline has no kind and drops out.
      const QString kind = line.section(QLatin1Char(' '), 1, 1);
      if (kind == QLatin1String("input") || kind == QLatin1String("cmd") || kind == QLatin1String("end")) {
        story << line;
      }
    }
    return story;
  }

  QTemporaryDir dir_;
};

// The choice opens at 2600 ms of the trace's time, so input meant for it must come later.
const QStringList kChoiceOpens{QStringLiteral("2600 cmd SELECT1:北へ|north"),
                               QStringLiteral("2600 cmd SELECT2:南へ|south"),
                               QStringLiteral("2600 cmd SELECT3:西へ|west")};

TEST_F(ReplayRun, AChoicePickedWithTheMouse) {
  // A click before the choice opens is refused (the demo owns the game screen); the second row
  // lies at y 153..178.
  int code = -1;
  // The early click leaves its input line but no cmd line. The later one, at y 160, falls in the
  // second row and gives south, its commands bearing the click's own time.
  const QStringList story = Run(QStringLiteral("1000 click left 200,160\n"
                                               "3000 move 200,160\n"
                                               "3100 click left 200,160\n"),
                                &code);
  const QStringList expected =
      QStringList{QStringLiteral("1000 input click left 200,160")} + kChoiceOpens +
      QStringList{QStringLiteral("3000 input move 200,160"), QStringLiteral("3100 input click left 200,160"),
                  QStringLiteral("3100 cmd MEMO:south"), QStringLiteral("3100 cmd EXIT:"),
                  QStringLiteral("3100 end 0")};
  EXPECT_EQ(story, expected);
  EXPECT_EQ(code, 0);
}

TEST_F(ReplayRun, AChoicePickedWithTheKeys) {
  const QStringList story =
      Run(QStringLiteral("3000 key Down\n"
                         "3100 key Down\n"
                         "3200 key Down\n"
                         "3300 key Enter\n"));
  // The trace names the key as the file does, "Enter", though the parsed event holds Key_Return.
  const QStringList expected =
      kChoiceOpens +
      QStringList{QStringLiteral("3000 input key Down"), QStringLiteral("3100 input key Down"),
                  QStringLiteral("3200 input key Down"), QStringLiteral("3300 input key Enter"),
                  QStringLiteral("3300 cmd MEMO:west"),  QStringLiteral("3300 cmd EXIT:"),
                  QStringLiteral("3300 end 0")};
  EXPECT_EQ(story, expected);
}

TEST_F(ReplayRun, AMistakeInTheFileIsRefusedBeforeTheRun) {
  int code = -1;
  QString output;
  // The first line is well formed, yet its key press must not reach the trace: the whole file is
  // checked before any event is played.
  const QStringList story = Run(QStringLiteral("3000 key Down\n3100 wiggle\n"), &code, &output);
  EXPECT_EQ(code, 2);
  EXPECT_TRUE(story.isEmpty());
  EXPECT_TRUE(output.contains(QStringLiteral("line 2: unknown event: 3100 wiggle"))) << output.toStdString();
}

}  // namespace
