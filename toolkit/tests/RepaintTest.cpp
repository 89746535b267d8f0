// Repainting one window: only its part of the persistent frame is composed again, pending changes
// elsewhere wait for the next whole present, hidden windows paint nothing.
#include <optional>

#include "toolkit/testing/TestMain.h"

namespace {

using forms::Control;
using forms::Label;
using forms::PictureBox;
using forms::Screen;

struct Root : Control {
  Root() : Control(u"root") {}
  void Paint(core::Picture&, core::Point) const override {}
};

QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                   kCyan = RGB(0, 255, 255), kYellow = RGB(255, 255, 0), kWhite = RGB(255, 255, 255);

void Fill(PictureBox& box, COLORREF colour) {
  box.BackColor = colour;
  box.Cls();
}

// Raw drawing, as the effect library does it: nothing is marked for repainting.
void RawFill(PictureBox& box, COLORREF colour) {
  for (int y = 0; y < box.Height(); ++y)
    for (int x = 0; x < box.Width(); ++x) SetPixel(box.hDC(), x, y, colour);
}

struct Shown {
  QImage frame;  // kept as handed over (shared), so a later present must not change it
  QRect changed;
};

// A 40x30 screen, bottom to top:
//   G, the game screen: red 40x30 at (0,0), straight on the root;
//   V cyan 10x10 at (15,15) in G;
//   W blue 10x10 at (5,5) in G, above V, with its child K green 8x8 at (6,6): K reaches past
//     W's corner into V's area (frame 15..18), where W's rectangle cuts it away, so K shows only
//     at frame 11..14;
//   N an opaque yellow label 10x5 at (28,2) in G.
class RepaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DestroyMainWindow();
    root.AddChild(&G);
    G.AddChild(&V);
    G.AddChild(&W);
    W.AddChild(&K);
    G.AddChild(&N);
    V.Move(15, 15);
    W.Move(5, 5);
    K.Move(6, 6);
    N.Move(28, 2, 10, 5);
    N.BackTransparent = false;
    N.BackColor = kYellow;
    Fill(G, kRed);
    Fill(V, kCyan);
    Fill(W, kBlue);
    Fill(K, kGreen);
    Screen::Instance().SetRoot(&root, 40, 30, forms::vbBlack);
    Screen::Instance().AddPresenter([this](const core::Picture& frame, const core::Rect& changed) {
      shown.push_back({coreqt::ToQImage(frame), coreqt::ToQRect(changed)});
    });
    Screen::Instance().Present();
    shown.clear();
  }
  void TearDown() override {
    Screen::Instance().ClearPresenters();
    Screen::Instance().SetRoot(nullptr, 0, 0, forms::vbBlack);
  }

  // The screen as composed by hand from the layout above.
  static QRgb Expected(int x, int y) {
    auto in = [x, y](int left, int top, int w, int h) {
      return x >= left && x < left + w && y >= top && y < top + h;
    };
    if (in(28, 2, 10, 5)) return Rgb(kYellow);
    if (in(11, 11, 4, 4)) return Rgb(kGreen);
    if (in(5, 5, 10, 10)) return Rgb(kBlue);
    if (in(15, 15, 10, 10)) return Rgb(kCyan);
    return Rgb(kRed);
  }

  Root root;
  PictureBox G{u"G", 40, 30};
  PictureBox V{u"V", 10, 10};
  PictureBox W{u"W", 10, 10};
  PictureBox K{u"K", 8, 8};
  Label N{u"N"};
  std::vector<Shown> shown;
};

TEST_F(RepaintTest, UpdateWindowComposesOnlyTheWindowsDirtyPart) {
  struct Case {
    const char* why;
    std::optional<RECT> dirty;  // in W's coordinates; none: the whole window
    QRect changed;              // in the frame
  };
  const Case cases[] = {
      {"the whole window", std::nullopt, QRect(5, 5, 10, 10)},
      {"a dirty corner", RECT{0, 0, 3, 3}, QRect(5, 5, 3, 3)},
      {"a dirty part reaching outside the window", RECT{-4, 8, 30, 30}, QRect(5, 13, 10, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    shown.clear();
    RawFill(W, kWhite);                 // K, above W, stays green where it shows
    SetPixel(G.hDC(), 30, 25, kWhite);  // outside W: must not show yet
    InvalidateRect(W.hWnd(), c.dirty ? &*c.dirty : nullptr, FALSE);
    UpdateWindow(W.hWnd());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].changed, c.changed);
    const QImage& frame = shown[0].frame;
    int wrong = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        QRgb want = Expected(x, y);
        if (c.changed.contains(x, y) && want == Rgb(kBlue)) want = Rgb(kWhite);
        if (frame.pixel(x, y) != want && ++wrong <= 5) ADD_FAILURE() << "pixel " << x << "," << y;
      }
    }
    EXPECT_EQ(wrong, 0);
    // Put the scene back for the next case.
    RawFill(W, kBlue);
    SetPixel(G.hDC(), 30, 25, kRed);
    Screen::Instance().Present();
  }
}

TEST_F(RepaintTest, ChangesElsewhereWaitForTheNextWholePresent) {
  N.Move(28, 20);                     // pending: the label moves down
  SetPixel(G.hDC(), 30, 25, kWhite);  // raw drawing outside W
  RawFill(W, kWhite);
  W.Refresh();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].changed, QRect(5, 5, 10, 10));
  EXPECT_EQ(shown[0].frame.pixel(6, 6), Rgb(kWhite)) << "the window shows its drawing";
  EXPECT_EQ(shown[0].frame.pixel(30, 3), Rgb(kYellow)) << "the label is still seen where it was";
  EXPECT_EQ(shown[0].frame.pixel(30, 22), Rgb(kRed)) << "and not yet where it goes";
  EXPECT_EQ(shown[0].frame.pixel(30, 25), Rgb(kRed));
  EXPECT_TRUE(Screen::Instance().Dirty()) << "the label's move is still to be shown";

  Screen::Instance().PresentIfDirty();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[1].changed, QRect(0, 0, 40, 30));
  EXPECT_EQ(shown[1].frame.pixel(30, 3), Rgb(kRed));
  EXPECT_EQ(shown[1].frame.pixel(30, 22), Rgb(kYellow));
  EXPECT_EQ(shown[1].frame.pixel(30, 25), Rgb(kWhite));
  EXPECT_EQ(shown[1].frame.pixel(6, 6), Rgb(kWhite));
  EXPECT_FALSE(Screen::Instance().Dirty());
  // A presenter that kept the earlier frame still has it as it was shown.
  EXPECT_EQ(shown[0].frame.pixel(30, 3), Rgb(kYellow));
  EXPECT_EQ(shown[0].frame.pixel(30, 22), Rgb(kRed));
}

TEST_F(RepaintTest, AHiddenWindowPaintsNothing) {
  struct Case {
    const char* why;
    PictureBox* hide;
    PictureBox* repaint;
  };
  const Case cases[] = {
      {"hidden itself", &W, &W},
      {"in a hidden parent", &W, &K},
      {"under a hidden game screen", &G, &W},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    c.hide->SetVisible(false);
    Screen::Instance().Present();
    shown.clear();
    RawFill(*c.repaint, kWhite);
    InvalidateRect(c.repaint->hWnd(), nullptr, FALSE);
    UpdateWindow(c.repaint->hWnd());
    c.repaint->Refresh();
    EXPECT_TRUE(shown.empty());
    c.hide->SetVisible(true);
  }
}

TEST_F(RepaintTest, AChildStaysClippedToItsParentInAPartialRepaint) {
  // V's area holds the part of K that W cuts away; repainting V alone must not bring it back.
  SetPixel(V.hDC(), 5, 5, kWhite);
  V.Refresh();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].changed, QRect(15, 15, 10, 10));
  const QImage& frame = shown[0].frame;
  EXPECT_EQ(frame.pixel(20, 20), Rgb(kWhite)) << "V's drawing shows";
  for (int y = 15; y < 25; ++y) {
    for (int x = 15; x < 25; ++x) {
      if (x != 20 || y != 20) {
        EXPECT_EQ(frame.pixel(x, y), Rgb(kCyan)) << x << "," << y;
      }
    }
  }
}

TEST_F(RepaintTest, TheGameScreensRefreshPresentsEverything) {
  N.Move(28, 20);  // pending elsewhere
  RawFill(W, kWhite);
  G.Refresh();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].changed, QRect(0, 0, 40, 30));
  EXPECT_FALSE(Screen::Instance().Dirty());
  EXPECT_EQ(shown[0].frame.pixel(30, 3), Rgb(kRed));
  EXPECT_EQ(shown[0].frame.pixel(30, 22), Rgb(kYellow));
  EXPECT_EQ(shown[0].frame.pixel(6, 6), Rgb(kWhite));
}

TEST_F(RepaintTest, TheBackgroundShowsWhereTheGameScreenDoesNotCover) {
  struct Case {
    const char* why;
    bool visible;
    QPoint at;
    QPoint background, screen;  // a pixel of each (screen: the game screen's own red)
  };
  const Case cases[] = {
      {"moved right", true, QPoint(10, 0), QPoint(5, 2), QPoint(12, 2)},
      {"moved down", true, QPoint(0, 10), QPoint(2, 5), QPoint(2, 12)},
      {"hidden", false, QPoint(0, 0), QPoint(2, 2), QPoint(-1, -1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    G.Move(c.at.x(), c.at.y());
    G.SetVisible(c.visible);
    Screen::Instance().Present();
    ASSERT_FALSE(shown.empty());
    const QImage& frame = shown.back().frame;
    EXPECT_EQ(frame.pixel(c.background), Rgb(forms::vbBlack));
    if (c.screen.x() >= 0) {
      EXPECT_EQ(frame.pixel(c.screen), Rgb(kRed));
    }
    G.Move(0, 0);
    G.SetVisible(true);
  }
}

}  // namespace
