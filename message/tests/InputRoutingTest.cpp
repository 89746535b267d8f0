// Input routing driven by real mouse and key events on the offscreen window: the state-by-state
// table of clicks, the double route of a press on the message window, the quit overlay over a
// choice, the key table, the key guard and the return to the title after an ending.
#include <QCoreApplication>
#include <QStringEncoder>
#include <QFile>
#include <QKeyEvent>

#include <functional>

#include "engine/EngineInternal.h"
#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "message/tests/PlayFixture.h"
#include "screens/Screens.h"
#include "message/History.h"
#include "shell/app/Comforts.h"
#include "shell/app/MainWindow.h"
#include "shell/app/Settings.h"
#include "shell/app/Startup.h"
#include "shell/app/basDichange.h"
#include "toolkit/qt/PictureQt.h"

namespace play_test {
namespace {

// Places on the 640x480 screen as start-up lays it out.
const QString kOnScreen = QStringLiteral("320,60");          // bare game screen, above every window
const QString kOnMessageWindow = QStringLiteral("320,400");  // PicText (16..624 x 312..432)

enum class Outcome { Nothing, ReadsOn, OverlayOpens, OverlayCloses, Title, SomethingElse };

const char* Name(Outcome o) {
  switch (o) {
    case Outcome::Nothing:
      return "nothing";
    case Outcome::ReadsOn:
      return "reads on";
    case Outcome::OverlayOpens:
      return "overlay opens";
    case Outcome::OverlayCloses:
      return "overlay closes";
    case Outcome::Title:
      return "title";
    case Outcome::SomethingElse:
      return "something else";
  }
  return "?";
}

struct StateCase {
  const char* state;
  std::function<void(frmMain_t&)> set;
  Outcome left, onMessageWindow, right;
  Outcome padB;  // a controller's B: the right click, and the way out of the quit overlay
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.state; }

// From the first row of the description's table that holds, down.
const StateCase kStates[] = {
    {"quit overlay shown",
     [](frmMain_t& f) {
       Player().blnExitMenu = true;
       f.lblExit[0].SetVisible(true);
       f.lblExit[1].SetVisible(true);
     },
     Outcome::OverlayCloses, Outcome::OverlayCloses, Outcome::Nothing, Outcome::OverlayCloses},
    {"transition running", [](frmMain_t&) { Player().intGclsType = 12; }, Outcome::Nothing, Outcome::Nothing,
     Outcome::Nothing, Outcome::Nothing},
    {"demo running", [](frmMain_t&) { Player().intLogoState = 1; }, Outcome::Nothing, Outcome::Nothing,
     Outcome::Nothing, Outcome::Nothing},
    {"choice during the demo",
     [](frmMain_t&) {
       Player().intLogoState = 1;
       Player().screen = Screen::choosing;
     },
     Outcome::Nothing, Outcome::Nothing, Outcome::Nothing, Outcome::Nothing},
    {"choice window", [](frmMain_t&) { Player().screen = Screen::choosing; }, Outcome::Nothing,
     Outcome::Nothing, Outcome::OverlayOpens, Outcome::OverlayOpens},
    {"liner notes", [](frmMain_t&) { Player().screen = Screen::liner; }, Outcome::Nothing, Outcome::Nothing,
     Outcome::Nothing, Outcome::Nothing},
    {"save and load screen", [](frmMain_t&) { Player().screen = Screen::bookmarks; }, Outcome::Nothing,
     Outcome::Nothing, Outcome::Nothing, Outcome::Nothing},
    {"ending finished", [](frmMain_t&) { Player().intLogoState = 2; }, Outcome::Title, Outcome::Title,
     Outcome::OverlayOpens, Outcome::OverlayOpens},
    {"map", [](frmMain_t&) { Player().screen = Screen::map; }, Outcome::Nothing, Outcome::Nothing,
     Outcome::Nothing, Outcome::Nothing},
    {"message being typed", [](frmMain_t&) { Player().intTextPos = 4; }, Outcome::Nothing, Outcome::Nothing,
     Outcome::Nothing, Outcome::Nothing},
    {"marker blinking", [](frmMain_t&) { Player().intTextPos = -1; }, Outcome::ReadsOn, Outcome::ReadsOn,
     Outcome::OverlayOpens, Outcome::OverlayOpens},
};

class ClickRoutes : public PlayTest, public ::testing::WithParamInterface<StateCase> {
 protected:
  void SetUp() override {
    PlayTest::SetUp();
    WritePicture(QStringLiteral("title.bmp"), kTitleColour);
    WriteScenario(QStringLiteral("OPEN.SCN"), {QStringLiteral("はじめから"), QStringLiteral("EXIT:")});
    Start({QStringLiteral("一行目"), QStringLiteral("二行目"), QStringLiteral("EXIT:")});
    frmMain().PicText.SetVisible(true);
  }

  // What one event did, from the state GetParam() sets.
  Outcome After(const QStringList& events) {
    frmMain_t& f = frmMain();
    GetParam().set(f);
    const int16 gcls = Player().intGclsType;
    const bool overlay = Player().blnExitMenu;
    ::testing::TraceLines().clear();
    Do(events);
    const std::vector<QString> read = Commands();
    if (Player().intLogoState == 0 && read.size() >= 2 && read[0] == QStringLiteral("SCN:OPEN.SCN") &&
        read[1] == QStringLiteral(":はじめから")) {
      return Outcome::Title;
    }
    if (read == std::vector<QString>{QStringLiteral(":一行目")}) return Outcome::ReadsOn;
    if (!read.empty()) return Outcome::SomethingElse;
    if (Player().intGclsType == 7 && Player().blnExitMenu && !overlay) return Outcome::OverlayOpens;
    if (Player().intGclsType == 6 && !f.lblExit[1].Visible()) return Outcome::OverlayCloses;
    if (Player().intGclsType == gcls && Player().blnExitMenu == overlay) return Outcome::Nothing;
    return Outcome::SomethingElse;
  }
};

TEST_P(ClickRoutes, LeftClickOnTheGameScreen) {
  EXPECT_STREQ(Name(After({QStringLiteral("click left ") + kOnScreen})), Name(GetParam().left));
}

TEST_P(ClickRoutes, LeftClickOnTheMessageWindow) {
  // The press and the click each ask to go on; the first leaves the message typing.
  EXPECT_STREQ(Name(After({QStringLiteral("click left ") + kOnMessageWindow})),
               Name(GetParam().onMessageWindow));
}

TEST_P(ClickRoutes, RightClick) {
  EXPECT_STREQ(Name(After({QStringLiteral("click right ") + kOnScreen})), Name(GetParam().right));
}

// A controller's A is Enter, or on the screens that take clicks alone (the quit overlay's among
// them) a left click where its right stick put the pointer: either way the left click's outcome.
TEST_P(ClickRoutes, PadA) {
  EXPECT_STREQ(Name(After({QStringLiteral("move ") + kOnScreen, QStringLiteral("pad A")})),
               Name(GetParam().left));
}

TEST_P(ClickRoutes, PadB) { EXPECT_STREQ(Name(After({QStringLiteral("pad B")})), Name(GetParam().padB)); }

INSTANTIATE_TEST_SUITE_P(States, ClickRoutes, ::testing::ValuesIn(kStates),
                         [](const ::testing::TestParamInfo<StateCase>& i) {
                           QString name = QString::fromLatin1(i.param.state);
                           name.replace(QLatin1Char(' '), QLatin1Char('_'));
                           return name.toStdString();
                         });

class RoutingTest : public PlayTest {};

TEST_F(RoutingTest, APressOnTheMessageWindowReadsOnTwiceWhenTheFirstLeavesNoWait) {
  // An unknown command word waits without any gate, so the click route reads on as well.
  Start({QStringLiteral("HOGE:1"), QStringLiteral("MEMO:after"), QStringLiteral("本文"), QStringLiteral("次"),
         QStringLiteral("EXIT:")});
  frmMain().PicText.SetVisible(true);
  Do({QStringLiteral("click left ") + kOnMessageWindow});
  EXPECT_EQ(Commands(), (std::vector<QString>{QStringLiteral("HOGE:1"), QStringLiteral("MEMO:after"),
                                              QStringLiteral(":本文")}));
  // The plates and the fast-text label go on by their click alone; the page marker takes nothing.
  Player().intTextPos = -1;
  frmMain().PicName.SetVisible(true);
  Do({QStringLiteral("click left 30,290")});  // PicName (16..171 x 270..305)
  EXPECT_EQ(Commands().size(), 4u);
  Player().intTextPos = -1;
  frmMain().lblNext[1].SetVisible(true);
  Do({QStringLiteral("click left 600,410")});  // lblNext(1) (590..615 x 398..423 on the screen)
  EXPECT_EQ(Commands().size(), 4u);
}

TEST_F(RoutingTest, TheQuitOverlayOpensOverAChoiceAndGivesItBack) {
  Start({QStringLiteral("SELECT1:はい|yes"), QStringLiteral("SELECT2:いいえ|no"),
         QStringLiteral("SELECT3:さあ|maybe"), QStringLiteral("*:yes"), QStringLiteral("MEMO:yes"),
         QStringLiteral("*:no"), QStringLiteral("MEMO:no"), QStringLiteral("*:maybe"),
         QStringLiteral("MEMO:maybe"), QStringLiteral("止まる"), QStringLiteral("EXIT:")});
  frmMain_t& f = frmMain();
  WritePicture(QStringLiteral("scene.bmp"), kSceneColour);
  f.MainPicture.LoadPicture(content_.filePath(QStringLiteral("scene.bmp")));
  f.PicText.SetVisible(true);
  f.PicDate.SetVisible(true);
  ReadNextLine();
  ASSERT_TRUE(Player().blnSelecting());
  const QImage before = coreqt::ToQImage(f.MainPicture.ImageView()).copy();

  Do({QStringLiteral("click right ") + kOnScreen});
  RunFor(200);
  EXPECT_TRUE(Player().blnExitMenu);
  EXPECT_EQ(Player().intGclsType, 0);
  for (const forms::Control* c :
       {static_cast<forms::Control*>(&f.PicText), static_cast<forms::Control*>(&f.PicSelect),
        static_cast<forms::Control*>(&f.PicDate)}) {
    EXPECT_FALSE(c->Visible()) << c->Name.toUtf8();
  }
  EXPECT_TRUE(f.lblExit[0].Visible() && f.lblExit[1].Visible());
  // Six darkening passes of 0, 4, 8, 12, 16 and 20: 60 off every channel.
  EXPECT_EQ(f.MainPicture.Point(5, 5), RGB(68, 68, 68));

  // Under the overlay the choice keys wait, and so does going on.
  Do({QStringLiteral("key 1"), QStringLiteral("key Enter")});
  EXPECT_TRUE(Player().blnSelecting());

  Do({QStringLiteral("click left ") + kOnScreen});
  RunFor(200);
  EXPECT_FALSE(Player().blnExitMenu);
  EXPECT_TRUE(f.PicSelect.Visible() && f.PicText.Visible() && f.PicDate.Visible());
  EXPECT_FALSE(f.PicName.Visible()) << "hidden when the overlay opened, so it stays hidden";
  EXPECT_EQ(coreqt::ToQImage(f.MainPicture.ImageView()), before);
  EXPECT_TRUE(Player().blnSelecting());

  ::testing::TraceLines().clear();
  Do({QStringLiteral("key 2")});
  EXPECT_EQ(Commands(), (std::vector<QString>{QStringLiteral("MEMO:no"), QStringLiteral("*:maybe"),
                                              QStringLiteral("MEMO:maybe"), QStringLiteral(":止まる")}));
  EXPECT_FALSE(Player().blnSelecting());
  EXPECT_FALSE(f.PicSelect.Visible());
}

TEST_F(RoutingTest, TheQuitLabelAsksBeforeClosing) {
  frmMain_t& f = frmMain();
  f.Unload = UnloadMainWindow;
  Player().intTextPos = -1;
  Do({QStringLiteral("click right ") + kOnScreen});
  RunFor(200);
  ASSERT_TRUE(f.lblExit[1].Visible());
  const QPoint label = coreqt::ToQPoint(f.lblExit[0].FrameRect().center());
  tiru_testing::AnswerMessageBoxes({forms::vbCancel});
  Do({QStringLiteral("move %1,%2").arg(label.x()).arg(label.y())});
  EXPECT_EQ(f.lblExit[1].ForeColor, RGB(255, 128, 128));
  Do({QStringLiteral("click left %1,%2").arg(label.x()).arg(label.y())});
  EXPECT_EQ(Boxes(), std::vector<QString>{QStringLiteral("none 終了しますか？ -> Cancel")});
  EXPECT_TRUE(Player().blnExitMenu) << "the overlay stays after Cancel";
  // Moving off the label on the game screen turns it white again.
  Do({QStringLiteral("move ") + kOnScreen});
  EXPECT_EQ(f.lblExit[1].ForeColor, forms::vbWhite);
}

TEST_F(RoutingTest, KeyTable) {
  struct Case {
    const char* what;
    std::function<void(frmMain_t&)> set;
    const char* key;
    bool readsOn;
    bool togglesFastText;
  };
  const auto none = [](frmMain_t&) {};
  const auto map = [](frmMain_t&) { Player().screen = Screen::map; };
  const auto choosing = [](frmMain_t&) { Player().screen = Screen::choosing; };
  const Case cases[] = {
      {"Enter", none, "Enter", true, false},
      {"Space", none, "Space", true, false},
      {"Enter under the quit overlay", [](frmMain_t&) { Player().blnExitMenu = true; }, "Enter", false,
       false},
      {"Enter on the map picks, never goes on", map, "Enter", false, false},
      {"Space on the map", map, "Space", false, false},
      {"Right on the map", map, "Right", false, false},
      {"Enter while choosing with nothing selected", choosing, "Enter", false, false},
      {"Ctrl+T", none, "Ctrl+T", false, true},
      {"Ctrl+Shift+T", none, "Ctrl+Shift+T", false, true},
      {"T alone", none, "T", false, false},
      {"Ctrl+T while choosing", choosing, "Ctrl+T", false, false},
      {"Ctrl+T on the map", map, "Ctrl+T", false, false},
      {"Escape", none, "Escape", false, false},
      {"Up outside a choice", none, "Up", false, false},
  };
  frmMain_t& f = frmMain();
  for (const Case& c : cases) {
    Start({QStringLiteral("一行目"), QStringLiteral("EXIT:")});
    Player().intTextPos = 0;
    Player().screen = Screen::story;
    Player().blnExitMenu = false;
    Player().bytKeySel = 0;
    f.mnuTxtSpeed.Checked = f.mnuSave.Visible = f.mnuLoad.Visible = false;
    c.set(f);
    ::testing::TraceLines().clear();
    Do({QStringLiteral("key ") + QLatin1String(c.key)});
    EXPECT_EQ(!Commands().empty(), c.readsOn) << c.what;
    EXPECT_EQ(f.mnuTxtSpeed.Checked, c.togglesFastText) << c.what;
    EXPECT_EQ(f.mnuSave.Visible && f.mnuLoad.Visible, c.togglesFastText) << c.what;
    EXPECT_FALSE(Player().blnKeyBusy) << c.what;
  }
}

TEST_F(RoutingTest, FullScreenAndMuteKeysActAtAnyTimeAndNeverReachTheGame) {
  struct Case {
    const char* key;
    bool togglesDisplay, togglesMute, readsOn;
  };
  const Case cases[] = {
      {"F11", true, false, false},         {"Alt+Enter", true, false, false},
      {"Shift+F11", true, false, false},   {"M", false, true, false},
      {"Shift+M", false, true, false},     {"Ctrl+M", false, true, false},
      {"Ctrl+Enter", false, false, true},  // the game's own Enter, other modifiers do not matter
      {"Shift+Enter", false, false, true},
  };
  frmMain_t& f = frmMain();
  for (const bool busy : {false, true}) {  // "at any time": also while a key is handled
    for (const Case& c : cases) {
      Start({QStringLiteral("一行目"), QStringLiteral("EXIT:")});
      Player().intTextPos = 0;
      Player().blnKeyBusy = busy;
      const bool full = CurrentDisplay().fullScreen;
      const bool muted = Own().mute;
      ::testing::TraceLines().clear();
      Do({QStringLiteral("key ") + QLatin1String(c.key)});
      EXPECT_EQ(CurrentDisplay().fullScreen != full, c.togglesDisplay) << c.key;
      EXPECT_EQ(Own().mute != muted, c.togglesMute) << c.key;
      EXPECT_EQ(!Commands().empty(), c.readsOn && !busy) << c.key;
      EXPECT_FALSE(Player().blnFullScreen) << c.key << ": the chosen mode stays";
      Player().blnKeyBusy = false;
    }
  }
  if (CurrentDisplay().fullScreen) Do({QStringLiteral("key F11")});
  if (Own().mute) Do({QStringLiteral("key M")});
  EXPECT_FALSE(CurrentDisplay().fullScreen);
}

// H or the middle button hides the windows over the picture and the story stands still; any
// click, key, wheel notch or controller button shows them again and does nothing else (the next
// one goes on as before); moves do nothing. Refused where the story cannot stand still.
TEST_F(RoutingTest, TheMessageWindowHidesUntilAnyClickOrKey) {
  frmMain_t& f = frmMain();
  struct Case {
    const char* hide;
    const char* back;  // the event that shows the windows again
    bool choosing;
  };
  const Case cases[] = {
      {"key H", "click left 320,60", false},
      {"click middle 320,400", "click right 320,60", false},
      {"key Shift+H", "click middle 320,60", false},
      {"key H", "key Enter", false},
      {"key H", "key M", false},
      {"key H", "key F11", false},
      {"key H", "key PageUp", false},
      {"key H", "wheel up 320,60", false},
      {"key H", "pad A", false},
      {"key H", "pad B", false},
      {"key H", "key 1", true},
      {"click middle 320,60", "click left 320,200", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.hide) + " / " + c.back);
    if (c.choosing) {
      Start({QStringLiteral("SELECT1:はい|yes"), QStringLiteral("SELECT2:いいえ|no"),
             QStringLiteral("SELECT3:さあ|maybe"), QStringLiteral("*:yes"), QStringLiteral("止まる"),
             QStringLiteral("*:no"), QStringLiteral("止まる"), QStringLiteral("*:maybe"),
             QStringLiteral("止まる"), QStringLiteral("EXIT:")});
      Player().intTextPos = -1;
      ReadNextLine();
      ASSERT_TRUE(Player().blnSelecting());
    } else {
      Start({QStringLiteral("一行目"), QStringLiteral("二行目"), QStringLiteral("EXIT:")});
      Player().intTextPos = -1;
      f.PicSelect.SetVisible(false);
    }
    f.PicText.SetVisible(true);
    f.PicName.SetVisible(true);
    f.PicDate.SetVisible(false);
    f.tmrDemo.SetInterval(2000);
    f.tmrDemo.SetEnabled(true);
    const bool full = CurrentDisplay().fullScreen;
    const bool muted = Own().mute;
    ::testing::TraceLines().clear();

    Do({QLatin1String(c.hide)});
    EXPECT_TRUE(MessageWindowHidden());
    EXPECT_FALSE(f.PicText.Visible() || f.PicName.Visible() || f.PicSelect.Visible() || f.PicDate.Visible());
    EXPECT_TRUE(f.tmrDemo.Paused());
    Do({QStringLiteral("move 320,200"), QStringLiteral("move 0,0")});
    EXPECT_TRUE(MessageWindowHidden()) << "a move";

    Do({QLatin1String(c.back)});
    Settle();
    EXPECT_FALSE(MessageWindowHidden());
    EXPECT_TRUE(f.PicText.Visible() && f.PicName.Visible());
    EXPECT_FALSE(f.PicDate.Visible()) << "hidden before, so it stays hidden";
    EXPECT_EQ(f.PicSelect.Visible(), c.choosing);
    EXPECT_TRUE(f.tmrDemo.Enabled() && !f.tmrDemo.Paused());
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(Player().blnSelecting(), c.choosing);
    EXPECT_FALSE(Player().blnExitMenu || HistoryOpen());
    EXPECT_EQ(CurrentDisplay().fullScreen, full);
    EXPECT_EQ(Own().mute, muted);
    EXPECT_EQ(tiru_testing::TraceDetails(QStringLiteral("messagewindow")),
              (std::vector<QString>{QStringLiteral("hidden"), QStringLiteral("shown")}));
    // The next one acts as it always did.
    Do({c.choosing ? QStringLiteral("key 2") : QStringLiteral("key Enter")});
    EXPECT_EQ(Commands(),
              std::vector<QString>{c.choosing ? QStringLiteral(":止まる") : QStringLiteral(":一行目")});
    f.tmrDemo.SetEnabled(false);
  }

  // Refused where the story does not stand still or another screen waits.
  const std::pair<const char*, std::function<void()>> refused[] = {
      {"quit overlay", [] { Player().blnExitMenu = true; }},
      {"transition", [] { Player().intGclsType = 12; }},
      {"map", [] { Player().screen = Screen::map; }},
      {"liner notes", [] { Player().screen = Screen::liner; }},
      {"ending finished", [] { Player().intLogoState = 2; }},
      {"history open", [] { Do({QStringLiteral("key PageUp")}); }},
  };
  for (const auto& [what, set] : refused) {
    for (const char* hide : {"key H", "click middle 320,60"}) {
      Start({QStringLiteral("一行目"), QStringLiteral("EXIT:")});
      Player().intTextPos = -1;
      f.PicText.SetVisible(true);
      set();
      ::testing::TraceLines().clear();
      Do({QLatin1String(hide)});
      EXPECT_FALSE(MessageWindowHidden()) << what << ", " << hide;
      EXPECT_TRUE(f.PicText.Visible()) << what << ", " << hide;
      if (HistoryOpen()) CloseHistory();
      Player().blnExitMenu = false;
      Player().intGclsType = 0;
      Player().intLogoState = 0;
      Player().screen = Screen::story;
    }
  }
}

// Tab held down: a message being typed appears whole at once and the story moves on every
// fast-forward step instead of at the demo timer's tick, up to what waits (a choice); let go,
// the story waits for the demo timer again.
TEST_F(RoutingTest, TabHeldDownFastForwardsUntilLetGo) {
  frmMain_t& f = frmMain();
  const QString longLine =
      QStringLiteral("坂の上から見る海は、夕日を映して金色に光っていた。遠くで汽笛が鳴った。");
  Start({longLine, longLine + QStringLiteral("二"), longLine + QStringLiteral("三"),
         QStringLiteral("SELECT1:はい|yes"), QStringLiteral("SELECT2:いいえ|no"),
         QStringLiteral("SELECT3:さあ|maybe"), QStringLiteral("*:yes"), QStringLiteral("後"),
         QStringLiteral("終わり"), QStringLiteral("*:no"), QStringLiteral("*:maybe"),
         QStringLiteral("EXIT:")});
  f.PicText.SetVisible(true);
  f.tmrDemo.SetEnabled(false);
  f.tmrDemo.SetInterval(2000);
  f.tmrDemo.SetEnabled(true);
  Player().intTextPos = -1;
  ReadNextLine();
  ASSERT_GT(Player().intTextPos, 0);
  ::testing::TraceLines().clear();

  Do({QStringLiteral("keydown Tab")});
  EXPECT_TRUE(FastForwarding());
  EXPECT_EQ(Player().intTextPos, -1) << "the message whole at once";
  EXPECT_TRUE(Commands().empty());
  // Each of the next two messages is read at one step and typed whole at the next (typing
  // alone takes 3 ms a character); then the choice, which waits.
  RunFor(kFastForwardMs * 5 + 10);
  EXPECT_EQ(Commands(),
            (std::vector<QString>{QStringLiteral(":") + longLine + QStringLiteral("二"),
                                  QStringLiteral(":") + longLine + QStringLiteral("三"),
                                  QStringLiteral("SELECT1:はい|yes"), QStringLiteral("SELECT2:いいえ|no"),
                                  QStringLiteral("SELECT3:さあ|maybe")}));
  RunFor(500);
  EXPECT_TRUE(Player().blnSelecting());
  EXPECT_EQ(Commands().size(), 5u);

  Do({QStringLiteral("key 1")});
  EXPECT_EQ(Commands().back(), QStringLiteral(":後"));
  Do({QStringLiteral("keyup Tab")});
  EXPECT_FALSE(FastForwarding());
  // Let go: the typing timer's pace and the demo timer's wait again (its 2 s run from its start).
  RunFor(900);
  EXPECT_EQ(Commands().back(), QStringLiteral(":後"));
  EXPECT_EQ(tiru_testing::TraceDetails(QStringLiteral("fastforward")),
            (std::vector<QString>{QStringLiteral("on"), QStringLiteral("off")}));
  f.tmrDemo.SetEnabled(false);
}

// A switch key held down switches once: the window system's repeats of it are dropped, and
// never reach the game either.
TEST_F(RoutingTest, AHeldSwitchKeySwitchesOnce) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* name;
  };
  const Case cases[] = {{Qt::Key_F11, Qt::NoModifier, "F11"},
                        {Qt::Key_Return, Qt::AltModifier, "Alt+Enter"},
                        {Qt::Key_M, Qt::NoModifier, "M"}};
  QWidget* view = MainQtWindowOnScreen()->View();
  for (const Case& c : cases) {
    Start({QStringLiteral("一行目"), QStringLiteral("EXIT:")});
    Player().intTextPos = 0;
    const bool full = CurrentDisplay().fullScreen;
    const bool muted = Own().mute;
    ::testing::TraceLines().clear();
    for (const bool repeat : {false, true, true, true}) {
      QKeyEvent press(QEvent::KeyPress, c.key, c.mods, QString(), repeat);
      QCoreApplication::sendEvent(view, &press);
    }
    EXPECT_EQ(CurrentDisplay().fullScreen != full, c.key != Qt::Key_M) << c.name;
    EXPECT_EQ(Own().mute != muted, c.key == Qt::Key_M) << c.name;
    EXPECT_TRUE(Commands().empty()) << c.name;
    if (CurrentDisplay().fullScreen != full) Do({QStringLiteral("key F11")});
    if (Own().mute != muted) Do({QStringLiteral("key M")});
  }
  // The game's own keys still repeat: a held Enter reads on at each repeat.
  Start({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("EXIT:")});
  Player().intTextPos = 0;
  ::testing::TraceLines().clear();
  QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
  QCoreApplication::sendEvent(view, &held);
  EXPECT_EQ(Commands(), std::vector<QString>{QStringLiteral(":一")});
}

TEST_F(RoutingTest, TheMenusFollowTheDisplayAsShown) {
  frmMain_t& f = frmMain();
  // The routes themselves: where the pointer lands in a covered screen is the window system's.
  const auto overGame = [&f] { f.MainPicture.MouseMove(0, 0, 320, 60); };
  // Chosen: a window; F11 covers the screen: the menus go, come at the top edge, and go again over
  // the game screen. Back in a window they stay.
  Start({QStringLiteral("一行目"), QStringLiteral("EXIT:")});
  Do({QStringLiteral("key F11")});
  EXPECT_FALSE(f.mnuSys.Visible);
  f.Client.MouseMove(0, 0, 10, 0);
  EXPECT_TRUE(f.mnuSys.Visible && f.mnuHelp.Visible);
  overGame();
  EXPECT_FALSE(f.mnuSys.Visible || f.mnuHelp.Visible);
  Do({QStringLiteral("key F11")});
  EXPECT_TRUE(f.mnuSys.Visible && f.mnuHelp.Visible);
  overGame();
  EXPECT_TRUE(f.mnuSys.Visible && f.mnuHelp.Visible);
  // Chosen: full screen; in a window after F11 the menus stay over the game screen too.
  Player().blnFullScreen = true;
  ASSERT_TRUE(ChangeDisplay(640, 480));
  f.mnuSys.Visible = f.mnuHelp.Visible = false;
  Do({QStringLiteral("key F11")});
  overGame();
  EXPECT_TRUE(f.mnuSys.Visible && f.mnuHelp.Visible);
  Do({QStringLiteral("key F11")});
  overGame();
  EXPECT_FALSE(f.mnuSys.Visible || f.mnuHelp.Visible);
  Player().blnFullScreen = false;
}

TEST_F(RoutingTest, AControllersStartShowsTheMenusInFullScreen) {
  frmMain_t& f = frmMain();
  Start({QStringLiteral("一行目"), QStringLiteral("EXIT:")});
  Do({QStringLiteral("key F11")});
  ASSERT_FALSE(f.mnuSys.Visible || f.mnuHelp.Visible);
  Do({QStringLiteral("pad Start")});
  EXPECT_TRUE(f.mnuSys.Visible && f.mnuHelp.Visible);
  EXPECT_TRUE(Commands().empty());
  Do({QStringLiteral("key F11")});
}

// The screens that take clicks alone, with a controller alone: on the bookmark screens the
// directions bring the pointer round the plates and the back label and A clicks there; on the
// liner notes Left and Right go through the entries and Up and Down scroll the text; B leaves both.
TEST_F(RoutingTest, AControllerWalksTheBookmarkScreensAndTheLinerNotes) {
  frmMain_t& f = frmMain();
  InitScreens();
  WritePicture(QStringLiteral("tirumap.bmp"), kSceneColour);
  WritePicture(QStringLiteral("title.bmp"), kTitleColour);
  for (const char* stem :
       {"staff_hoshino", "staff_piyo", "staff_tsuki", "staff_ren", "staff_sm", "staff_kaede"})
    WritePicture(QString::fromLatin1(stem) + QStringLiteral(".bmp"), kSceneColour);
  QString longText;
  for (int i = 0; i < 60; ++i) longText += QStringLiteral("行") + QString::number(i) + QStringLiteral("\r\n");
  {
    QFile liner(content_.filePath(QStringLiteral("liner.scn")));
    ASSERT_TRUE(liner.open(QIODevice::WriteOnly));
    QStringEncoder cp932("CP932");
    liner.write(cp932.encode(longText + QStringLiteral("*\r\n二人目\r\n*\r\n三人目\r\n")));
  }
  {
    QFile music(content_.filePath(QStringLiteral("kes.mid")));
    ASSERT_TRUE(music.open(QIODevice::WriteOnly));
    music.write("MThd");
  }
  Start({QStringLiteral("一行目"), QStringLiteral("EXIT:")});

  const auto centre = [](const forms::Control& c) {
    return std::optional<QPoint>(coreqt::ToQPoint(c.FrameRect().center()));
  };
  core::String none;
  RunCommand(u"SAVE", none);
  ASSERT_TRUE(Player().screen == Screen::bookmarks);
  struct Step {
    const char* pad;
    const forms::Control* at;
  };
  const Step steps[] = {{"pad Down", &f.picShiori[0]}, {"pad Down", &f.picShiori[1]},
                        {"pad Up", &f.picShiori[0]},   {"pad Up", &f.lblPrev[1]},
                        {"pad Down", &f.picShiori[0]}, {"pad Down", &f.picShiori[1]},
                        {"pad Down", &f.picShiori[2]}, {"pad Down", &f.lblPrev[1]}};
  for (const Step& s : steps) {
    Do({QString::fromLatin1(s.pad)});
    EXPECT_EQ(forms::PointerPos(), centre(*s.at)) << s.pad << " to " << s.at->Name.toUtf8();
  }
  Do({QStringLiteral("pad Down"), QStringLiteral("pad Down")});  // the second plate
  Settle();
  tiru_testing::AnswerMessageBoxes({forms::vbCancel});
  ::testing::TraceLines().clear();
  Do({QStringLiteral("pad A")});
  EXPECT_EQ(Boxes().size(), 1u) << "A clicks the plate under the pointer: the save asks first";
  EXPECT_TRUE(Player().screen == Screen::bookmarks);
  Do({QStringLiteral("pad B")});
  EXPECT_TRUE(Player().screen == Screen::story) << "B is the back label";

  RunCommand(u"LINER", none);
  ASSERT_TRUE(Player().screen == Screen::liner);
  ::testing::TraceLines().clear();
  ASSERT_EQ(f.cmbLiner.ListIndex(), 0);
  Do({QStringLiteral("pad Down"), QStringLiteral("pad Down")});
  EXPECT_EQ(f.txtLiner.TopLine(), 6);
  Do({QStringLiteral("pad Up")});
  EXPECT_EQ(f.txtLiner.TopLine(), 3);
  Do({QStringLiteral("pad Left")});
  EXPECT_EQ(f.cmbLiner.ListIndex(), 0) << "no entry before the first";
  Do({QStringLiteral("pad Right")});
  EXPECT_EQ(f.cmbLiner.ListIndex(), 1);
  EXPECT_EQ(coreqt::ToQString(f.txtLiner.Text()), QStringLiteral("二人目"));
  EXPECT_EQ(f.txtLiner.TopLine(), 0);
  Do({QStringLiteral("pad Right")});
  EXPECT_EQ(coreqt::ToQString(f.txtLiner.Text()), QStringLiteral("三人目"));
  for (int i = 0; i < 4; ++i) Do({QStringLiteral("pad Right")});
  EXPECT_EQ(f.cmbLiner.ListIndex(), f.cmbLiner.ListCount() - 1) << "none after the last";
  Do({QStringLiteral("pad B")});
  EXPECT_TRUE(Player().screen == Screen::story);
  EXPECT_TRUE(Commands().empty()) << "nothing of the story moved";
}

TEST_F(RoutingTest, MapKeysReachTheMapAndItsPointer) {
  Start({QStringLiteral("一行目"), QStringLiteral("EXIT:")});
  Player().screen = Screen::map;
  // Enter with no destination selected: the map keeps waiting, the story does not move on.
  Do({QStringLiteral("key Enter")});
  EXPECT_TRUE(Player().blnMapMode());
  EXPECT_TRUE(Commands().empty());
  const std::optional<QPoint> before = forms::PointerPos();
  Do({QStringLiteral("key Right")});
  EXPECT_NE(Player().bytKeySel, 0);
  EXPECT_NE(forms::PointerPos(), before) << "the selection moves the pointer onto its piece";
  EXPECT_TRUE(Commands().empty());
}

TEST_F(RoutingTest, AKeyArrivingWhileOneIsHandledIsDropped) {
  // The message operation lets a second Enter in, as long work that handles events would.
  static std::vector<QString> shown;
  shown.clear();
  engine::Ops().ShowMessage = [](const core::String& text) {
    shown.push_back(coreqt::ToQString(text));
    Do({QStringLiteral("key Enter")});
  };
  Start({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("EXIT:")});
  Do({QStringLiteral("key Enter")});
  EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("一")});
  Do({QStringLiteral("key Space")});
  EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("一"), QStringLiteral("二")}));
}

TEST_F(RoutingTest, TheFirstClickAfterAnEndingReturnsToTheTitleAndStartsAfresh) {
  WritePicture(QStringLiteral("title.bmp"), kTitleColour);
  WriteScenario(QStringLiteral("OPEN.SCN"), {QStringLiteral("DATEON:"), QStringLiteral("はじめから"),
                                             QStringLiteral("つぎ"), QStringLiteral("EXIT:")});
  Start({QStringLiteral("終わり"), QStringLiteral("EXIT:")});
  frmMain_t& f = frmMain();
  Player().bytFlag.fill(7);
  Player().intLogoState = 2;
  f.PicText.SetVisible(true);
  Do({QStringLiteral("click left ") + kOnScreen});
  EXPECT_EQ(Player().intLogoState, 0);
  EXPECT_EQ(Commands(), (std::vector<QString>{QStringLiteral("SCN:OPEN.SCN"), QStringLiteral("DATEON:"),
                                              QStringLiteral(":はじめから")}));
  for (int i = 0; i < 255; ++i) ASSERT_EQ(Player().bytFlag[i], 0) << "flag " << i;
  EXPECT_EQ(Player().bytFlag[255], 1) << "day 1";
  EXPECT_EQ(coreqt::ToQString(f.lblDate.Caption()), QStringLiteral(" 8月 1日"));
  EXPECT_EQ(f.MainPicture.Point(5, 5), RGB(0x20, 0x40, 0xA0)) << "the title, faded in";
  // Later clicks move the story on.
  Player().intTextPos = -1;
  Do({QStringLiteral("click left ") + kOnScreen});
  EXPECT_EQ(Commands().back(), QStringLiteral(":つぎ"));
}

TEST_F(RoutingTest, MovesOnTheGameScreenTurnTheHoverHighlightsWhite) {
  frmMain_t& f = frmMain();
  for (forms::Label* l : {&f.lblPrev[1], &f.lblExit[1], &f.lblSelect2[1]}) l->ForeColor = RGB(255, 128, 128);
  Do({QStringLiteral("move ") + kOnScreen});
  for (forms::Label* l : {&f.lblPrev[1], &f.lblExit[1], &f.lblSelect2[1]})
    EXPECT_EQ(l->ForeColor, forms::vbWhite) << l->Name.toUtf8();
  // On the map the game screen's moves are the map's: the labels keep their colours.
  f.lblPrev[1].ForeColor = RGB(255, 128, 128);
  Player().screen = Screen::map;
  Do({QStringLiteral("move 300,300")});
  EXPECT_EQ(f.lblPrev[1].ForeColor, RGB(255, 128, 128));
}

}  // namespace
}  // namespace play_test
