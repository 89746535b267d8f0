// The list and the text box in the composed frame: the frame shows them at the game screen's own
// size whatever the view that hosts the real widgets does with it, and a person's scrolling of
// the real widget reaches the frame.
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWidget>

#include <string>

#include "toolkit/NativeControls.h"
#include "toolkit/testing/TestMain.h"
#include "toolkit/qt/CoreQt.h"

namespace {

using forms::ComboBox;
using forms::NativeControl;
using forms::PictureBox;
using forms::Screen;
using forms::TextBox;

struct Root : forms::Control {
  Root() : Control(u"root") {}
  void Paint(core::Picture&, core::Point) const override {}
};

// A dark game screen with the liner notes' two controls where that screen has them.
class NativeControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DestroyMainWindow();
    root.AddChild(&screen);
    screen.BackColor = RGB(20, 20, 20);
    screen.Cls();
    screen.AddChild(&list);
    root.AddChild(&text);
    Screen::Instance().SetRoot(&root, 640, 480, forms::vbBlack);
    const forms::FontSpec font{u"ＭＳ ゴシック", 14.25, false};
    list.SetFont(font);
    text.SetFont(font);
    list.Move(328, 8);
    list.Resize(283, 0);
    text.Move(16, 8, 297, 377);
    for (const char* entry : {"first", "second", "third"}) list.AddItem(core::String::fromLatin1(entry));
    QString lines;
    for (int i = 1; i <= 60; ++i) lines += QStringLiteral("line %1\r\n").arg(i);
    text.SetText(coreqt::View(lines));
  }
  void TearDown() override {
    Screen::Instance().ClearPresenters();
    Screen::Instance().SetRoot(nullptr, 0, 0, forms::vbBlack);
  }

  Root root;
  PictureBox screen{u"MainPicture", 640, 480};
  ComboBox list{u"cmbLiner"};
  TextBox text{u"txtLiner"};
};

// The real widgets on `view` for as long as this lives; the view deletes its children when it
// goes, and these are the controls' own.
struct Hosted {
  explicit Hosted(QWidget& view) { NativeControl::SetHost(&view); }
  ~Hosted() {
    NativeControl::SetHost(nullptr);
    NativeControl::SetHostPlacement(QPointF(), 1.0);
  }
  Hosted(const Hosted&) = delete;
  Hosted& operator=(const Hosted&) = delete;
};

// Where the two controls stand in the frame.
QImage ControlsOf(const QImage& frame) {
  QImage out(frame.size(), QImage::Format_RGB32);
  out.fill(Qt::black);
  for (const QRect part : {QRect(16, 8, 297, 377), QRect(328, 8, 283, 40)}) {
    for (int y = part.top(); y <= part.bottom(); ++y)
      for (int x = part.left(); x <= part.right(); ++x) out.setPixel(x, y, frame.pixel(x, y));
  }
  return out;
}

// Empty when the two frames are alike, else the first pixel where they differ.
std::string Difference(const QImage& got, const QImage& want) {
  if (got.size() != want.size()) return "sizes differ";
  for (int y = 0; y < want.height(); ++y) {
    for (int x = 0; x < want.width(); ++x) {
      if (got.pixel(x, y) == want.pixel(x, y)) continue;
      return QStringLiteral("at (%1, %2): #%3, wanted #%4")
          .arg(x)
          .arg(y)
          .arg(got.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
          .arg(want.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
          .toStdString();
    }
  }
  return {};
}

TEST_F(NativeControlsTest, TheFrameShowsTheControlsAtTheGameScreensSizeWhateverTheViewsScale) {
  list.SetListIndex(1);
  text.ScrollLines(5);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&list, &text}) c->SetVisible(true);
  // Without a view (a headless run) the frame is all there is of them.
  const QImage alone = coreqt::ToQImage(Screen::Instance().Compose());
  // They are there at all: the text box's white page and the list's light face over the dark screen.
  ASSERT_EQ(alone.pixel(160, 370), qRgb(255, 255, 255));
  ASSERT_GT(qGray(alone.pixel(450, 20)), 200);
  ASSERT_EQ(alone.pixel(600, 300), qRgb(20, 20, 20));

  // On a view at the game's own size the frame draws the very widgets the view shows: that is
  // what a scaled view's frames must hold too.
  QWidget view;
  view.resize(1920, 1440);
  view.show();
  const Hosted hosted(view);
  const QImage shown = coreqt::ToQImage(Screen::Instance().Compose());
  struct Case {
    const char* name;
    QPointF origin;
    double scale;
  };
  const Case cases[] = {
      {"a window twice as large", {0, 0}, 2.0},
      {"full screen, whole factor, centred", {320, 60}, 2.0},
      {"full screen, the full height", {240, 0}, 2.25},
      {"a window three times as large", {0, 0}, 3.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NativeControl::SetHostPlacement(c.origin, c.scale);
    const QImage frame = coreqt::ToQImage(Screen::Instance().Compose());
    ASSERT_EQ(frame.size(), QSize(640, 480));
    EXPECT_EQ(Difference(ControlsOf(frame), ControlsOf(shown)), "");
    EXPECT_EQ(Difference(frame, shown), "") << "nothing else of the frame changes";
  }
}

TEST_F(NativeControlsTest, APersonScrollingTheShownTextBoxPresentsTheScrolledText) {
  text.SetVisible(true);
  QWidget view;
  view.resize(1920, 1440);
  view.show();
  const Hosted hosted(view);
  std::vector<QImage> presented;
  Screen::Instance().AddPresenter(
      [&](const core::Picture& frame) { presented.push_back(coreqt::ToQImage(frame)); });
  struct Case {
    const char* name;
    double scale;
  };
  for (const Case& c : {Case{"at the game's size", 1.0}, Case{"twice as large", 2.0}}) {
    SCOPED_TRACE(c.name);
    NativeControl::SetHostPlacement(QPointF(), c.scale);
    // What the frame must show after one line down and after three more: the program's own
    // scrolling, composed.
    text.ScrollLines(1);
    const QImage oneDown = coreqt::ToQImage(Screen::Instance().Compose());
    text.ScrollLines(3);
    const QImage fourDown = coreqt::ToQImage(Screen::Instance().Compose());
    text.ScrollLines(-4);
    ASSERT_EQ(text.TopLine(), 0);
    ASSERT_NE(Difference(oneDown, fourDown), "");
    Screen::Instance().Present();
    presented.clear();
    // The scroll bar's arrow, clicked: the widget scrolls itself, the program is not asked.
    auto* edit = view.findChild<QPlainTextEdit*>();
    ASSERT_NE(edit, nullptr);
    QScrollBar* bar = edit->verticalScrollBar();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(text.TopLine(), 1);
    QCoreApplication::processEvents();
    ASSERT_EQ(presented.size(), 1u) << "the scrolled text box was not presented once";
    EXPECT_EQ(Difference(presented.back(), oneDown), "");
    // Dragged further in one go: the frame shows where it stopped.
    bar->setValue(4);
    QCoreApplication::processEvents();
    ASSERT_EQ(presented.size(), 2u);
    EXPECT_EQ(Difference(presented.back(), fourDown), "");
    text.ScrollLines(-4);
  }
}

}  // namespace
