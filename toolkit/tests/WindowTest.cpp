// The Qt window: mouse and keys reach the right control with the right values; menus follow
// their items; the close box goes through Unload.
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include "toolkit/testing/TestMain.h"
#include "shell/app/MainWindow.h"
#include "toolkit/qt/CoreQt.h"

namespace {

// One recorded handler call. Keys put their code in button, and clicks leave all four numbers at
// 0, so a single vector comparison checks the order and the values of everything that arrived.
struct Event {
  QString what;
  int button, shift, x, y;
  bool operator==(const Event&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints as PicText
// down(1,1,84,18) and not as raw bytes.
void PrintTo(const Event& e, std::ostream* os) {
  *os << e.what.toStdString() << "(" << e.button << "," << e.shift << "," << e.x << "," << e.y << ")";
}

// Puts a real window on the form and records what its handlers receive. Tests send Qt events to
// view and then compare the whole of events, so an extra or misrouted call fails as surely as a
// missing one.
class WindowTest : public tiru_testing::MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    window = std::make_unique<frmMainWindow>(f());
    view = window->View();
    f().PicText.SetVisible(true);
    // The tests' expected numbers come from these positions: PicText starts at (16, 312), and the
    // label at (9, 9) inside it starts at 16 + 9 = 25 and 312 + 9 = 321 on the screen.
    f().PicText.Move(16, 312);
    f().lblAddText.Move(9, 9, 599, 111);
    for (forms::Control* c :
         {static_cast<forms::Control*>(&f().MainPicture), static_cast<forms::Control*>(&f().PicText),
          static_cast<forms::Control*>(&f().lblAddText)}) {
      // Captured by value below, because the handlers run long after this loop's variables are
      // gone.
      const QString name = coreqt::ToQString(c->Name);
      c->MouseDown = [this, name](int b, int s, int x, int y) {
        events.push_back({name + " down", b, s, x, y});
      };
      c->MouseUp = [this, name](int b, int s, int x, int y) { events.push_back({name + " up", b, s, x, y}); };
      c->MouseMove = [this, name](int b, int s, int x, int y) {
        events.push_back({name + " move", b, s, x, y});
      };
      c->Click = [this, name] { events.push_back({name + " click", 0, 0, 0, 0}); };
    }
    f().KeyDown = [this](int key, int shift) { events.push_back({QStringLiteral("key"), key, shift, 0, 0}); };
  }
  void TearDown() override {
    // Reverse of SetUp: the window was built on f(), so it goes before the base fixture cleans up.
    window.reset();
    MainWindowTest::TearDown();
  }

  // As in Qt, button is the one that changed and held those still down afterwards: a release
  // passes NoButton for held, a move passes NoButton for button. sendEvent delivers at once, so
  // events is complete on return.
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
             Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QMouseEvent e(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, held, mods);
    QApplication::sendEvent(view, &e);
  }
  // Goes straight to view whatever has the focus, so it tests the translation of keys and not
  // their routing.
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(view, &e);
  }

  std::unique_ptr<frmMainWindow> window;
  QWidget* view = nullptr;
  std::vector<Event> events;
};

TEST_F(WindowTest, TheGameScreenIsTheWholeClientArea) { EXPECT_EQ(view->size(), QSize(640, 480)); }

TEST_F(WindowTest, ALeftClickGoesDownUpAndClicksOnTheControlUnderIt) {
  // (100, 330) lies in PicText at (84, 18); the disabled lblAddText over it lets the click through.
  Mouse(QEvent::MouseButtonPress, {100, 330}, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  // Released a pixel away and without Shift, it still clicks. The up event carries its own values:
  // 101 - 16 = 85, 331 - 312 = 19, shift 0.
  Mouse(QEvent::MouseButtonRelease, {101, 331}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(events, (std::vector<Event>{{"PicText down", 1, 1, 84, 18},
                                        {"PicText up", 1, 0, 85, 19},
                                        {"PicText click", 0, 0, 0, 0}}));
}

TEST_F(WindowTest, OtherButtonsAndReleasesElsewhereDoNotClick) {
  // Right is button 2 and Ctrl is shift 2. Press and release hit the same control, yet only a left
  // button clicks.
  Mouse(QEvent::MouseButtonPress, {50, 50}, Qt::RightButton, Qt::RightButton, Qt::ControlModifier);
  Mouse(QEvent::MouseButtonRelease, {50, 50}, Qt::RightButton, Qt::NoButton);
  // Pressed on PicText, let go over MainPicture: the press holds the mouse, no click.
  Mouse(QEvent::MouseButtonPress, {100, 320}, Qt::LeftButton, Qt::LeftButton);
  // PicText still gets this move, in its own coordinates, which may turn negative outside it: 200
  // - 312 = -112.
  Mouse(QEvent::MouseMove, {100, 200}, Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, {100, 200}, Qt::LeftButton, Qt::NoButton);
  // The release ended the hold, so the same point now belongs to MainPicture, with button 0.
  Mouse(QEvent::MouseMove, {100, 200}, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(events, (std::vector<Event>{{"MainPicture down", 2, 2, 50, 50},
                                        {"MainPicture up", 2, 0, 50, 50},
                                        {"PicText down", 1, 0, 84, 8},
                                        {"PicText move", 1, 0, 84, -112},
                                        {"PicText up", 1, 0, 84, -112},
                                        {"MainPicture move", 0, 0, 100, 200}}));
}

TEST_F(WindowTest, AnEnabledLabelTakesTheClick) {
  // Enabled, the label no longer lets the mouse through: the point that was (84, 18) in PicText
  // arrives as 100 - 25 = 75 and 330 - 321 = 9.
  f().lblAddText.Enabled = true;  // at (25, 321) on the frame
  Mouse(QEvent::MouseButtonPress, {100, 330}, Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, {100, 330}, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(events, (std::vector<Event>{{"lblAddText down", 1, 0, 75, 9},
                                        {"lblAddText up", 1, 0, 75, 9},
                                        {"lblAddText click", 0, 0, 0, 0}}));
}

// Shift adds 1, Ctrl 2 and Alt 4, so Ctrl+Shift+T gives 3. The keypad's 3 has a code of its own
// (99), while both Enter keys give 13.
TEST_F(WindowTest, KeysArriveAsVirtualKeyCodesWithShiftAndCtrl) {
  struct Case {
    int qtKey;
    Qt::KeyboardModifiers mods;
    int key, shift;
  };
  const Case cases[] = {
      {Qt::Key_Return, Qt::NoModifier, 13, 0},
      {Qt::Key_Enter, Qt::KeypadModifier, 13, 0},
      {Qt::Key_Space, Qt::NoModifier, 32, 0},
      {Qt::Key_T, Qt::ControlModifier, 84, 2},
      {Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier, 84, 3},
      {Qt::Key_Up, Qt::NoModifier, 38, 0},
      {Qt::Key_Right, Qt::NoModifier, 39, 0},
      {Qt::Key_1, Qt::NoModifier, 49, 0},
      {Qt::Key_3, Qt::KeypadModifier, 99, 0},
      {Qt::Key_F4, Qt::AltModifier, 0x73, 4},
      {Qt::Key_Escape, Qt::NoModifier, 27, 0},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so the comparison also proves that one press raises exactly one
    // KeyDown.
    events.clear();
    Key(c.qtKey, c.mods);
    EXPECT_EQ(events, (std::vector<Event>{{"key", c.key, c.shift, 0, 0}})) << c.qtKey;
  }
}

TEST_F(WindowTest, MenusFollowTheirItems) {
  QMenuBar* bar = window->MenuBar();
  const QList<QAction*> tops = bar->actions();
  ASSERT_EQ(tops.size(), 4);
  EXPECT_EQ(tops[0]->text(), QStringLiteral("環境設定"));
  EXPECT_EQ(tops[1]->text(), QStringLiteral("ヘルプ"));
  EXPECT_TRUE(tops[0]->isVisible());
  EXPECT_FALSE(tops[2]->isVisible()) << "ロード is hidden at load";
  f().mnuLoad.Visible = true;
  f().mnuHelp.Enabled = false;
  // The top-level entries are compared again only after this call, which carries the changed items
  // over to Qt.
  window->SyncMenus();
  EXPECT_TRUE(tops[2]->isVisible());
  EXPECT_FALSE(tops[1]->isEnabled());

  int ends = 0;
  f().mnuEnd.Click = [&] { ++ends; };
  f().mnuTxtSpeed.Checked = true;
  QMenu* sys = tops[0]->menu();
  // Qt emits this just before a menu opens. Emitting it by hand refreshes the entries without
  // showing a popup.
  emit sys->aboutToShow();
  const QList<QAction*> items = sys->actions();
  ASSERT_EQ(items.size(), 5);
  EXPECT_EQ(items[0]->text(), QStringLiteral("文字表示を速くする"));
  // Hidden entries and the separator stay in the list, so the indexes are fixed, and an entry can
  // be hidden and checked at once.
  EXPECT_FALSE(items[0]->isVisible());
  EXPECT_TRUE(items[0]->isChecked());
  EXPECT_FALSE(items[2]->isEnabled()) << "オプション is disabled at load";
  EXPECT_TRUE(items[3]->isSeparator());
  EXPECT_EQ(items[4]->text(), QStringLiteral("終了"));
  items[4]->trigger();
  EXPECT_EQ(ends, 1);
}

TEST_F(WindowTest, TheCloseBoxGoesThroughUnload) {
  int unloads = 0;
  f().Unload = [&](bool& cancel) {
    ++unloads;
    // Cancelling must reach Qt as an event that is not accepted, otherwise the window would close.
    cancel = true;
  };
  QCloseEvent e;
  QApplication::sendEvent(window.get(), &e);
  EXPECT_EQ(unloads, 1);
  EXPECT_FALSE(e.isAccepted()) << "the window stays; the shutdown decides";
}

// After Escape closes a menu, the next key is the game's: Down at a choice moves the selection
// instead of opening the menu beside it.
TEST_F(WindowTest, ClosingAMenuWithEscapeGivesTheKeysBackToTheGame) {
  // Focus exists only in a shown, active window. The assertion on focusWidget stops the test early
  // where the platform grants none.
  window->show();
  window->activateWindow();
  view->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), view);
  QMenuBar* bar = window->MenuBar();
  QAction* help = bar->actions()[1];
  bar->setActiveAction(help);  // opens ヘルプ
  QApplication::processEvents();
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr) << "the menu did not open";
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(popup, &escape);
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
  // Only what arrives after the menu has closed counts.
  events.clear();
  // The window system hands a key to the focus widget.
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(focus, &down);
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "Down opened a menu";
  EXPECT_EQ(events, (std::vector<Event>{{"key", forms::vbKeyDown, 0, 0, 0}}));
  // The checks above do not stop the test, so a failed run gets here too and leaves no popup open
  // for later tests.
  if (QWidget* open = QApplication::activePopupWidget()) open->close();
}

}  // namespace
