// Controllers in the program: a software controller's buttons and sticks through the poller to
// the routes' handler, a held direction repeating, the right stick moving the pointer, and the
// buttons becoming keys for an open menu or a dialog in front.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "platform/gamepad.h"
#include "toolkit/forms.h"
#include "toolkit/testing/TestMain.h"

namespace {

using forms::PadButton;

// Lets real time pass with the event loop running until `done`, at most `ms`.
bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
  const QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// Counts the left presses a widget gets.
class PressCounter : public QObject {
 public:
  PressCounter(QObject* parent, int* count) : QObject(parent), count_(count) {}
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::MouseButtonPress) ++*count_;
    return false;
  }

 private:
  int* count_;
};

class Controllers : public ::testing::Test {
 protected:
  void SetUp() override {
    presses_.clear();
    forms::SetPadHandler([this](PadButton b) { presses_.push_back(b); });
  }
  void TearDown() override {
    forms::StopGamepads();
    forms::SetPadHandler(nullptr);
    forms::ClearScreenWindow();
  }

  // A game screen of its own on the offscreen platform, for the pointer.
  void ShowScreen() {
    screen_ = std::make_unique<QWidget>();
    screen_->setFixedSize(640, 480);
    screen_->show();
    QWidget* w = screen_.get();
    forms::SetScreenWindow({[w](QPoint p) { return w->mapToGlobal(p); },
                            [w](QPoint g) { return w->mapFromGlobal(g); }, w, nullptr});
  }

  std::vector<PadButton> presses_;
  std::unique_ptr<QWidget> screen_;
};

TEST_F(Controllers, ButtonsAndSticksOfAnAttachedControllerReachTheRoutes) {
  ShowScreen();
  forms::StartGamepads();
  ASSERT_TRUE(pad::IsOpen());
  const int id = pad::AttachVirtual("test pad");
  ASSERT_GE(id, 0);
  ASSERT_TRUE(WaitFor([] { return pad::Attached() > 0; }));
  EXPECT_EQ(tiru_testing::TraceDetails(QStringLiteral("pad")),
            std::vector<QString>{QStringLiteral("attached test pad")});

  for (pad::Button b : {pad::Button::A, pad::Button::B, pad::Button::Start, pad::Button::Back}) {
    pad::SetVirtualButton(id, b, true);
    ASSERT_TRUE(WaitFor([&] { return !presses_.empty(); }));
    EXPECT_EQ(presses_, std::vector<PadButton>{static_cast<PadButton>(static_cast<int>(b))});
    pad::SetVirtualButton(id, b, false);
    presses_.clear();
  }

  // A direction held repeats; let go, it stops.
  pad::SetVirtualAxis(id, pad::Axis::LeftY, 1);
  ASSERT_TRUE(WaitFor([&] { return presses_.size() >= 3; })) << presses_.size();
  for (PadButton b : presses_) EXPECT_EQ(b, PadButton::Down);
  pad::SetVirtualAxis(id, pad::Axis::LeftY, 0);
  WaitFor([] { return false; }, 100);
  const size_t after = presses_.size();
  WaitFor([] { return false; }, 600);
  EXPECT_EQ(presses_.size(), after) << "no repeat once let go";

  // The right stick to the left and up: the pointer goes into the game screen and along.
  ASSERT_TRUE(forms::MovePointer(320, 240));
  pad::SetVirtualAxis(id, pad::Axis::RightX, -1);
  pad::SetVirtualAxis(id, pad::Axis::RightY, -0.6f);
  ASSERT_TRUE(WaitFor([] { return forms::PointerPos()->x() < 200; })) << forms::PointerPos()->x();
  // Half the lean past the dead zone is a quarter of the speed.
  const QPoint moved = QPoint(320, 240) - *forms::PointerPos();
  EXPECT_GT(moved.y(), 0);
  EXPECT_LT(moved.y(), moved.x() / 2) << "slower up than left";
  // It stops at the screen's edge.
  ASSERT_TRUE(WaitFor([] { return forms::PointerPos()->x() == 0; }));
  pad::SetVirtualAxis(id, pad::Axis::RightX, 0);
  pad::SetVirtualAxis(id, pad::Axis::RightY, 0);
  EXPECT_TRUE(presses_.size() == after) << "the right stick is no direction";

  pad::DetachVirtual(id);
  ASSERT_TRUE(WaitFor([] { return pad::Attached() == 0; }));
  EXPECT_EQ(tiru_testing::TraceDetails(QStringLiteral("pad")).back(), QStringLiteral("detached test pad"));
}

// The start waits for the first window on the screen, then the controllers work as ever; a stop
// before then means no start at all.
TEST_F(Controllers, TheStartOnceShownWaitsForTheFirstWindow) {
  forms::StartGamepadsOnceShown();
  forms::StopGamepads();
  ShowScreen();
  WaitFor([] { return false; }, 100);
  EXPECT_FALSE(pad::IsOpen()) << "stopped before any window";
  screen_.reset();

  forms::StartGamepadsOnceShown();
  WaitFor([] { return false; }, 100);
  EXPECT_FALSE(pad::IsOpen()) << "no window yet";
  ShowScreen();
  ASSERT_TRUE(WaitFor([] { return pad::IsOpen(); }));
  const int id = pad::AttachVirtual("test pad");
  ASSERT_GE(id, 0);
  ASSERT_TRUE(WaitFor([] { return pad::Attached() > 0; }));
  pad::SetVirtualButton(id, pad::Button::A, true);
  ASSERT_TRUE(WaitFor([&] { return !presses_.empty(); }));
  EXPECT_EQ(presses_, std::vector<PadButton>{PadButton::A});
  pad::DetachVirtual(id);
}

// A button whose action waits in a dialog of its own (a question before saving): the controller
// answers it too.
TEST_F(Controllers, ADialogOpenedByAButtonIsAnsweredWithTheController) {
  forms::StartGamepads();
  const int id = pad::AttachVirtual("test pad");
  ASSERT_TRUE(WaitFor([] { return pad::Attached() > 0; }));
  int answer = -1;
  forms::SetPadHandler([&](PadButton b) {
    if (b != PadButton::A) return;
    QDialog d;
    auto* ok = new QPushButton(QStringLiteral("OK"), &d);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    QTimer::singleShot(5000, &d, &QDialog::reject);  // never waits for ever
    answer = d.exec();
  });
  // The second press comes while the first one's dialog waits.
  for (const auto& [at, down] :
       std::vector<std::pair<int, bool>>{{0, true}, {100, false}, {600, true}, {700, false}})
    QTimer::singleShot(at, [id, down = down] { pad::SetVirtualButton(id, pad::Button::A, down); });
  ASSERT_TRUE(WaitFor([&] { return answer != -1; }, 8000));
  EXPECT_EQ(answer, QDialog::Accepted);
}

// A dialog in front takes the buttons as keys: A the default button, B the way out.
TEST_F(Controllers, ADialogInFrontTakesTheButtonsAsKeys) {
  for (const bool accept : {true, false}) {
    QDialog d;
    auto* layout = new QVBoxLayout(&d);
    auto* line = new QLineEdit(QStringLiteral("名前"));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setDefault(true);
    layout->addWidget(line);
    layout->addWidget(ok);
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    d.show();
    line->setFocus();
    QCoreApplication::processEvents();
    int result = -1;
    QObject::connect(&d, &QDialog::finished, [&](int r) { result = r; });
    forms::DeliverPad(PadButton::Up);  // a key for the line: nothing happens
    forms::DeliverPad(PadButton::Start);
    EXPECT_EQ(result, -1);
    forms::DeliverPad(accept ? PadButton::A : PadButton::B);
    EXPECT_EQ(result, accept ? QDialog::Accepted : QDialog::Rejected);
    EXPECT_TRUE(presses_.empty()) << "nothing reaches the routes behind it";
  }
  forms::DeliverPad(PadButton::A);
  EXPECT_EQ(presses_, std::vector<PadButton>{PadButton::A}) << "the dialog gone, the routes take it";
}

// A click at the pointer goes where the mouse's would: to the game screen, or to a real widget
// standing on it, here a list that opens and is then walked with the directions.
TEST_F(Controllers, AClickAtThePointerReachesTheWidgetUnderIt) {
  ShowScreen();
  int screenPresses = 0;
  auto* list = new QComboBox(screen_.get());
  list->addItems({QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三")});
  list->setGeometry(400, 100, 200, 30);
  list->show();
  screen_->installEventFilter(new PressCounter(screen_.get(), &screenPresses));
  ASSERT_TRUE(forms::MovePointer(100, 100));
  QCoreApplication::processEvents();
  EXPECT_TRUE(forms::ClickAtPointer(forms::vbLeftButton));
  EXPECT_EQ(screenPresses, 1);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

  ASSERT_TRUE(forms::MovePointer(450, 115));
  QCoreApplication::processEvents();
  EXPECT_TRUE(forms::ClickAtPointer(forms::vbLeftButton));
  EXPECT_EQ(screenPresses, 1) << "the list's click is not the screen's";
  ASSERT_TRUE(WaitFor([] { return QApplication::activePopupWidget() != nullptr; })) << "the list opens";
  forms::DeliverPad(PadButton::Down);
  forms::DeliverPad(PadButton::Down);
  forms::DeliverPad(PadButton::A);
  EXPECT_TRUE(WaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
  EXPECT_EQ(list->currentIndex(), 2);
  EXPECT_TRUE(presses_.empty());

  // Off the game screen: nothing.
  forms::ClearScreenWindow();
  EXPECT_FALSE(forms::ClickAtPointer(forms::vbLeftButton));
}

TEST_F(Controllers, AnOpenMenuIsWalkedWithTheDirectionsAndA) {
  ShowScreen();
  QMenu menu(screen_.get());
  QAction* first = menu.addAction(QStringLiteral("一"));
  QAction* second = menu.addAction(QStringLiteral("二"));
  QAction* picked = nullptr;
  QObject::connect(&menu, &QMenu::triggered, [&](QAction* a) { picked = a; });
  for (const auto& [downs, want] : std::vector<std::pair<int, QAction*>>{{1, first}, {2, second}}) {
    picked = nullptr;
    menu.popup(screen_->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(WaitFor([&] { return QApplication::activePopupWidget() == &menu; }));
    for (int i = 0; i < downs; ++i) forms::DeliverPad(PadButton::Down);
    forms::DeliverPad(PadButton::A);
    EXPECT_EQ(picked, want) << downs;
  }
  // B closes it without a pick.
  picked = nullptr;
  menu.popup(screen_->mapToGlobal(QPoint(10, 10)));
  ASSERT_TRUE(WaitFor([&] { return QApplication::activePopupWidget() == &menu; }));
  forms::DeliverPad(PadButton::B);
  EXPECT_TRUE(WaitFor([&] { return !menu.isVisible(); }));
  EXPECT_EQ(picked, nullptr);
  EXPECT_TRUE(presses_.empty());
}

}  // namespace
