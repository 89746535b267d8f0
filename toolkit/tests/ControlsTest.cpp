// Compositing, hit-testing, text into picture boxes, fonts, persistent images.
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>

#include <cmath>
#include <set>

#include "toolkit/testing/TestMain.h"
#include "toolkit/qt/CoreQt.h"

namespace {

using forms::Control;
using forms::Label;
using forms::PictureBox;
using forms::Screen;

// Paints nothing itself, so wherever no box covers the screen the colour given to SetRoot shows
// through; the vbBlack probes rely on that.
struct Root : Control {
  Root() : Control(u"root") {}
  void Paint(core::Picture&, core::Point) const override {}
};

// BackColor has to be set before Cls, which clears the image to the colour in force at that
// moment. Setting BackColor alone leaves the pixels already there as they are, as the resize test
// below shows.
void Fill(PictureBox& box, COLORREF colour) {
  box.BackColor = colour;
  box.Cls();
}

// A COLORREF keeps red in its low byte (0x00BBGGRR), a QRgb keeps it above green and blue
// (0xAARRGGBB), so the two can't be compared directly. kRed, 0x000000FF, becomes 0xFFFF0000; qRgb
// also sets the alpha to opaque, as in the pixels read from a frame.
QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                   kYellow = RGB(255, 255, 0);

// A 40x30 screen:
//   A red 20x20 at (0,0), with child C green 10x10 at (15,-5) (reaches past A's right edge);
//   B blue 20x20 at (10,10), added after A (so above it), holding a transparent label L over all of it;
//   H a hidden box at (30,0) whose visible child H2 is yellow.
class TreeTest : public ::testing::Test {
 protected:
  // The order of the AddChild calls is the z-order: A, then B above it, then H. Positions are
  // relative to the parent, so L at (0,0) inside B covers 10..29 of the screen in both directions.
  void SetUp() override {
    DestroyMainWindow();
    root.AddChild(&A);
    A.AddChild(&C);
    root.AddChild(&B);
    B.AddChild(&L);
    root.AddChild(&H);
    H.AddChild(&H2);
    A.Move(0, 0);
    C.Move(15, -5);
    B.Move(10, 10);
    L.Move(0, 0, 20, 20);
    H.Move(30, 0);
    Fill(A, kRed);
    Fill(C, kGreen);
    Fill(B, kBlue);
    Fill(H, forms::vbWhite);
    Fill(H2, kYellow);
    // Only H is hidden; H2 keeps its own visible flag, so the tests show that a parent's state
    // decides for its children.
    H.SetVisible(false);
    Screen::Instance().SetRoot(&root, 40, 30, forms::vbBlack);
  }
  // The Screen is shared by all tests and would keep pointing at this fixture's root. Taking the
  // root away here comes before the members are destroyed.
  void TearDown() override { Screen::Instance().SetRoot(nullptr, 0, 0, forms::vbBlack); }

  // The fixture owns the controls and the tree only gets their addresses. Members are destroyed in
  // reverse order, so children go before their parents and the root goes last; keep that order
  // when adding one.
  Root root;
  PictureBox A{u"A", 20, 20};
  PictureBox C{u"C", 10, 10};
  PictureBox B{u"B", 20, 20};
  Label L{u"L"};
  PictureBox H{u"H", 10, 10};
  PictureBox H2{u"H2", 5, 5};
};

TEST_F(TreeTest, ComposesInZOrderWithChildrenClippedToTheirParent) {
  const QImage frame = coreqt::ToQImage(Screen::Instance().Compose());
  // Fatal on a mismatch, because the probes below read pixels by coordinates that must lie inside
  // the frame.
  ASSERT_EQ(frame.size(), QSize(40, 30));
  struct Probe {
    int x, y;
    COLORREF colour;
    const char* why;
  };
  // C covers x 15..24 and y -5..4, while A ends at x 19. So (17,2) lies in both and shows C, and
  // (22,2) lies in C only and falls back to the background. H would cover x 30..39 and y 0..9,
  // which puts (32,2) inside it and (35,25) outside every box.
  const Probe probes[] = {
      {5, 5, kRed, "A alone"},
      {17, 2, kGreen, "C inside A"},
      {22, 2, forms::vbBlack, "C beyond A's right edge is cut away"},
      {12, 12, kBlue, "B is above A"},
      {17, 17, kBlue, "B is above A's child too"},
      {32, 2, forms::vbBlack, "a hidden parent hides its visible child"},
      {35, 25, forms::vbBlack, "the background"},
  };
  for (const Probe& p : probes) EXPECT_EQ(frame.pixel(p.x, p.y), Rgb(p.colour)) << p.why;
}

TEST_F(TreeTest, HitTestFindsTheTopmostShownEnabledControl) {
  // L lies over the whole of B, so while it is enabled no point could ever give B. It starts
  // disabled here and is switched back on after the probes.
  L.Enabled = false;
  struct Probe {
    int x, y;
    const Control* expected;
    const char* why;
  };
  // The point (12,12) lies in L, B and A at once, which makes it the one to watch as controls are
  // switched off: B now, L once it is enabled, A once B is disabled. The last probe, x 45, is past
  // the 40 pixel width.
  const Probe probes[] = {
      {5, 5, &A, "A alone"},
      {17, 2, &C, "the child above its parent"},
      {22, 2, nullptr, "the part of C outside A takes no clicks"},
      {12, 12, &B, "a disabled label lets the click through"},
      {32, 2, nullptr, "a hidden box and its children take no clicks"},
      {45, 5, nullptr, "outside the screen"},
  };
  for (const Probe& p : probes) EXPECT_EQ(Screen::Instance().HitTest({p.x, p.y}), p.expected) << p.why;

  L.Enabled = true;  // a label without handlers still catches the click
  EXPECT_EQ(Screen::Instance().HitTest({12, 12}), &L);
  B.Enabled = false;  // a disabled box takes its children with it
  EXPECT_EQ(Screen::Instance().HitTest({12, 12}), &A);
}

TEST_F(TreeTest, ChangesMarkTheScreenDirtyOnlyWhenTheyShow) {
  // Building the tree may have left the screen dirty. Presenting first gives a clean start, and
  // the assertion makes sure the later checks measure only what follows them.
  Screen::Instance().Present();
  ASSERT_FALSE(Screen::Instance().Dirty());
  H2.Move(1, 1);  // inside a hidden parent
  // The pixels of H2 do change here, from yellow to red, but none of them can reach a frame while
  // H is hidden.
  Fill(H2, kRed);
  EXPECT_FALSE(Screen::Instance().Dirty());
  L.SetVisible(true);  // no change
  EXPECT_FALSE(Screen::Instance().Dirty());
  B.SetVisible(false);
  EXPECT_TRUE(Screen::Instance().Dirty());
}

TEST_F(TreeTest, RefreshAndUpdateWindowPresentRawDrawingAtOnce) {
  std::vector<QImage> frames;
  // Each presented frame is converted and stored, so the size of `frames` counts the presentations
  // and its entries show what each one contained.
  Screen::Instance().AddPresenter([&](const core::Picture& f) { frames.push_back(coreqt::ToQImage(f)); });
  // Presenting once clears any dirty mark left from SetUp; otherwise PresentIfDirty below would
  // deliver a frame for that reason and hide what is tested. The frame it produces is then
  // dropped.
  Screen::Instance().Present();
  frames.clear();

  // Raw drawing into the image does not mark anything: it shows on the next refresh.
  SetPixel(A.hDC(), 3, 4, kGreen);
  Screen::Instance().PresentIfDirty();
  EXPECT_TRUE(frames.empty());
  A.Refresh();
  // Fatal on a mismatch, since the next line indexes the vector.
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].pixel(3, 4), Rgb(kGreen));

  SetPixel(A.hDC(), 5, 4, kYellow);
  // The Win32 pair does in two steps what Refresh does in one: InvalidateRect with a null
  // rectangle marks the whole window, and UpdateWindow delivers the frame without waiting for the
  // event loop.
  InvalidateRect(A.hWnd(), nullptr, FALSE);
  UpdateWindow(A.hWnd());
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[1].pixel(5, 4), Rgb(kYellow));

  H.Refresh();  // not on the screen: nothing to show
  EXPECT_EQ(frames.size(), 2u);
  // The presenter holds a reference to the local `frames`, so it must not stay registered once
  // this function has returned.
  Screen::Instance().ClearPresenters();
}

// ---- text ----------------------------------------------------------------------------------------

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override { DestroyMainWindow(); }
};

TEST_F(TextTest, ClassicFaceNamesMapToTheIpaFacesAtNinetySixDpi) {
  struct Case {
    QString face;
    double points;
    QString family;
    int pixels;
  };
  // Pixels are points times 96/72: 9.75 pt gives 13 px and 20.25 pt gives 27 px. The classic names
  // come both in full-width Japanese and in plain Latin spelling.
  const Case cases[] = {
      {QStringLiteral("ＭＳ ゴシック"), 18.0, QStringLiteral("IPAGothic"), 24},
      {QStringLiteral("ＭＳ Ｐゴシック"), 9.75, QStringLiteral("IPAPGothic"), 13},
      {QStringLiteral("ＭＳ 明朝"), 20.25, QStringLiteral("IPAMincho"), 27},
      {QStringLiteral("MS Gothic"), 12.0, QStringLiteral("IPAGothic"), 16},
      {QStringLiteral("MS PGothic"), 18.0, QStringLiteral("IPAPGothic"), 24},
      {QStringLiteral("MS Mincho"), 18.0, QStringLiteral("IPAMincho"), 24},
  };
  for (const Case& c : cases) {
    const QFont font = forms::MakeQFont({coreqt::ToCore(c.face), c.points, false});
    // QFontInfo reports the face that was really matched. QFont::family would only repeat the name
    // asked for, even if that face were missing.
    EXPECT_EQ(QFontInfo(font).family(), c.family) << c.face.toStdString();
    EXPECT_EQ(font.pixelSize(), c.pixels) << c.face.toStdString();
  }
}

TEST_F(TextTest, BoldClassicFacesTakeTheNotoFacesRealBoldWhenInstalled) {
  const QString mono = QStringLiteral("Noto Sans Mono CJK JP"), sans = QStringLiteral("Noto Sans CJK JP"),
                serif = QStringLiteral("Noto Serif CJK JP");
  struct Case {
    QString face;
    QString withNoto;  // the bold face when the Noto faces are installed; without them `face`
  };
  const Case cases[] = {
      {QStringLiteral("ＭＳ ゴシック"), mono},
      {QStringLiteral("ＭＳ Ｐゴシック"), sans},
      {QStringLiteral("ＭＳ 明朝"), serif},
      {QStringLiteral("MS Gothic"), mono},
      {QStringLiteral("ms pgothic"), sans},
      {QStringLiteral("MS Mincho"), serif},
      {QStringLiteral("IPAGothic"), QStringLiteral("IPAGothic")},      // a face of this machine: as it is
      {QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("ＭＳ Ｐ明朝")},  // not one of the classic three
  };
  // BoldFace asks this predicate whether a face exists, so both outcomes can be checked on any
  // machine, whatever fonts it has.
  const auto installed = [](core::StringView) { return true; };
  const auto missing = [](core::StringView) { return false; };
  for (const Case& c : cases) {
    EXPECT_EQ(coreqt::ToQString(forms::BoldFace(coreqt::View(c.face), installed)), c.withNoto)
        << c.face.toStdString();
    // With no Noto face to turn to, the name must come back exactly as given, including the lower
    // case of "ms pgothic", which the lookup above still matches.
    EXPECT_EQ(coreqt::ToQString(forms::BoldFace(coreqt::View(c.face), missing)), c.face)
        << c.face.toStdString();
  }
}

// On this machine: bold text of the classic faces is drawn in a face that has a bold style of its
// own, regular text stays on the IPA faces.
TEST_F(TextTest, BoldLabelsOfTheClassicFacesDrawARealBold) {
  if (!QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK JP"))) {
    GTEST_SKIP() << "fonts-noto-cjk is not installed (scripts/install-deps.sh installs it)";
  }
  struct Case {
    QString face;
    double points;
    QString bold;
    QString regular;
  };
  const Case cases[] = {
      {QStringLiteral("ＭＳ Ｐゴシック"), 9.75, QStringLiteral("Noto Sans CJK JP"),
       QStringLiteral("IPAPGothic")},
      {QStringLiteral("ＭＳ ゴシック"), 12.0, QStringLiteral("Noto Sans Mono CJK JP"),
       QStringLiteral("IPAGothic")},
      {QStringLiteral("ＭＳ 明朝"), 18.0, QStringLiteral("Noto Serif CJK JP"), QStringLiteral("IPAMincho")},
  };
  for (const Case& c : cases) {
    const QFontInfo bold(forms::MakeQFont({coreqt::ToCore(c.face), c.points, true}));
    EXPECT_EQ(bold.family(), c.bold) << c.face.toStdString();
    // The style name belongs to the matched face, so "Bold" means the face has its own bold style
    // and not a regular one thickened while drawing.
    EXPECT_EQ(bold.styleName(), QStringLiteral("Bold")) << c.face.toStdString();
    EXPECT_EQ(QFontInfo(forms::MakeQFont({coreqt::ToCore(c.face), c.points, false})).family(), c.regular)
        << c.face.toStdString();
  }
}

// IPAGothic is fixed pitch: at 18 pt (24 px) a half-width letter advances 12 px, a full-width one 24.
TEST_F(TextTest, PrintMovesThePenByTheTextAndKeepsTheBackground) {
  PictureBox box(u"box", 100, 40);
  Fill(box, kBlue);
  box.ForeColor = forms::vbWhite;
  box.Font = {u"ＭＳ ゴシック", 18.0, false};
  // The pen starts at 2: two half-width letters add 24 and give 26, then one full-width character
  // adds 24 and gives 50. Print without its second argument stays on the line, so CurrentY does
  // not move.
  box.CurrentX = 2;
  box.Print(QStringLiteral("ab"));
  EXPECT_DOUBLE_EQ(box.CurrentX, 26.0);
  box.Print(QStringLiteral("全"));
  EXPECT_DOUBLE_EQ(box.CurrentX, 50.0);
  EXPECT_DOUBLE_EQ(box.CurrentY, 0.0);

  PlatformBitmapInfo info{};
  ASSERT_TRUE(PlatformGetBitmapInfo(box.hBitmap(), &info));
  // The loop reads each pixel as one uint32_t, which holds only for 32 bits per pixel.
  ASSERT_EQ(info.bitsPerPixel, 32);
  int white = 0;
  for (int y = 0; y < 40; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const char*>(info.bits) + y * info.stride);
    for (int x = 0; x < 100; ++x) {
      // Bitmap pixels stay 0x00RRGGBB: text drawing must not leave Qt's alpha byte behind.
      ASSERT_EQ(row[x] & 0xFF000000u, 0u) << x << "," << y;
      // This is the bitmap's 0x00RRGGBB order, not a COLORREF: blue is 0x0000FF here, while kBlue
      // is 0x00FF0000. The constants above therefore can't be used for the comparison.
      const uint32_t rgb = row[x];
      ASSERT_TRUE(rgb == 0x0000FFu || rgb == 0xFFFFFFu) << "no blended pixel at " << x << "," << y;
      if (rgb == 0xFFFFFFu) {
        ++white;
        EXPECT_GE(x, 2);
        EXPECT_LT(x, 50) << "ink beyond the printed text";
      }
    }
  }
  // Without a minimum of ink the loop would also pass on a box where nothing was drawn.
  EXPECT_GT(white, 20);

  const double lineHeight = box.TextHeight();
  EXPECT_GT(lineHeight, 20.0);
  // The second argument ends the line after the text: the pen returns to 0, not to the 2 it
  // started from, and goes down by one line height.
  box.Print(QStringLiteral("x"), true);
  EXPECT_DOUBLE_EQ(box.CurrentX, 0.0);
  EXPECT_DOUBLE_EQ(box.CurrentY, lineHeight);
}

TEST_F(TextTest, LabelsDrawOnlyTheirGlyphsWhereTheyAreAligned) {
  Root root;
  PictureBox back(u"back", 60, 30);
  Label label(u"label");
  root.AddChild(&back);
  back.AddChild(&label);
  Fill(back, kBlue);
  label.Move(0, 0, 60, 30);
  label.ForeColor = kYellow;
  label.Font = {u"ＭＳ ゴシック", 18.0, false};
  label.SetCaption(u"A");
  Screen::Instance().SetRoot(&root, 60, 30, forms::vbBlack);

  struct Case {
    forms::Alignment align;
    int from, to;  // where the 12 px wide letter must lie
  };
  // In a label 60 px wide a 12 px letter leaves 48 px over: all of it to the left when
  // right-aligned, half of it, 24, when centred.
  for (const Case& c : {Case{forms::Alignment::Left, 0, 12}, Case{forms::Alignment::Right, 48, 60},
                        Case{forms::Alignment::Center, 24, 36}}) {
    label.Align = c.align;
    const QImage frame = coreqt::ToQImage(Screen::Instance().Compose());
    int ink = 0;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 60; ++x) {
        const QRgb p = frame.pixel(x, y);
        // Only the two pure colours may occur: a label that painted its own background or blended
        // its edges would bring in a third.
        ASSERT_TRUE(p == Rgb(kBlue) || p == Rgb(kYellow)) << x << "," << y;
        if (p == Rgb(kYellow)) {
          ++ink;
          EXPECT_GE(x, c.from);
          EXPECT_LT(x, c.to);
        }
      }
    }
    EXPECT_GT(ink, 10);
  }
  // A new caption and colour show on the next frame: the second letter lands in 12..23.
  label.Align = forms::Alignment::Left;
  label.SetCaption(u"AA");
  label.ForeColor = kRed;
  const QImage frame = coreqt::ToQImage(Screen::Instance().Compose());
  int second = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 12; x < 24; ++x) second += frame.pixel(x, y) == Rgb(kRed) ? 1 : 0;
  }
  EXPECT_GT(second, 10);
  // The tree lives on this function's stack, so the shared screen has to let go of it before the
  // locals are destroyed.
  Screen::Instance().SetRoot(nullptr, 0, 0, forms::vbBlack);
}

// A wrapping label breaks between words, and inside a run with no break point too: every glyph of
// a long word or an address shows, on as many lines as it takes, none past the right edge.
TEST_F(TextTest, AWrappingLabelBreaksInsideRunsWithoutBreakPoints) {
  Root root;
  // The box is twice as wide as the 100 px label tested below, so ink running past the label's
  // right edge would not be cut off by the parent and could be seen.
  PictureBox back(u"back", 200, 200);
  Label label(u"label");
  root.AddChild(&back);
  back.AddChild(&label);
  Fill(back, kBlue);
  label.ForeColor = kYellow;
  label.Font = {u"ＭＳ ゴシック", 18.0, false};
  label.WordWrap = true;
  Screen::Instance().SetRoot(&root, 200, 200, forms::vbBlack);
  // Counts the yellow pixels in rows fromY up to, but not including, toY, over the full width of
  // the frame.
  const auto ink = [](const QImage& frame, int fromY, int toY) {
    int n = 0;
    for (int y = fromY; y < toY; ++y)
      for (int x = 0; x < frame.width(); ++x) n += frame.pixel(x, y) == Rgb(kYellow) ? 1 : 0;
    return n;
  };
  // One letter's ink, where nothing can wrap.
  label.Move(0, 0, 200, 200);
  label.SetCaption(u"W");
  // The ink of a single "W" becomes the unit of measure. With no blended pixels each further "W"
  // adds exactly the same number, so a count tells how many letters were drawn.
  const int one = ink(coreqt::ToQImage(Screen::Instance().Compose()), 0, 200);
  ASSERT_GT(one, 10);

  struct Case {
    const char* what;
    QString caption;
    int letters;  // of the width of "W" each (12 px at 24 px)
    int lines;    // 100 px hold 8 of them per line
  };
  // Eight letters take 96 of the 100 px. Twenty split into 8, 8 and 4; the address has 15
  // characters, 8 and 7, of which 12 are letters. In the last case the break at the space comes
  // first, so the lines hold 2, 8 and 3.
  const Case cases[] = {
      {"one long word", QString(20, u'W'), 20, 3},
      {"an address", QStringLiteral("WWW/WWW/WWW/WWW"), 12, 2},
      {"words, then a long one", QStringLiteral("WW WWWWWWWWWWW"), 13, 3},
  };
  for (const Case& c : cases) {
    label.Move(0, 0, 100, 200);
    label.SetCaption(coreqt::View(c.caption));
    const QImage frame = coreqt::ToQImage(Screen::Instance().Compose());
    for (int y = 0; y < 200; ++y) {
      for (int x = 100; x < 200; ++x) {
        ASSERT_NE(frame.pixel(x, y), Rgb(kYellow)) << c.what;
      }
    }
    // The ink of a slash is not measured, so a caption with slashes only gets the lower bound
    // further down, while the others must match to the pixel.
    const int slashes = static_cast<int>(c.caption.count(u'/'));
    if (slashes == 0) {
      EXPECT_EQ(ink(frame, 0, 200), c.letters * one) << c.what;
    }
    EXPECT_GE(ink(frame, 0, 200), c.letters * one) << c.what << ": every letter shows";
    // The last line of the text has ink; the line after it has none.
    const int lineHeight =
        static_cast<int>(std::ceil(QFontMetricsF(forms::MakeQFont(label.Font)).lineSpacing()));
    EXPECT_GT(ink(frame, (c.lines - 1) * lineHeight, c.lines * lineHeight), 0) << c.what;
    // Together with the check before it this fixes the number of lines: with 3 expected, the third
    // has ink and everything below it is empty.
    EXPECT_EQ(ink(frame, c.lines * lineHeight, 200), 0) << c.what;
  }
  Screen::Instance().SetRoot(nullptr, 0, 0, forms::vbBlack);
}

// ---- persistent images -----------------------------------------------------------------------------

TEST_F(TextTest, ResizeKeepsTheTopLeftOfTheImage) {
  PictureBox box(u"box", 4, 4);
  Fill(box, forms::vbWhite);
  SetPixel(box.hDC(), 1, 1, kRed);
  SetPixel(box.hDC(), 3, 3, kRed);
  box.Resize(2, 2);
  // No Cls follows on purpose: the new colour may appear only in the area the next Resize adds.
  // The pixel at (1,1) survives the 2x2 size and stays red, while (3,3) was dropped and comes back
  // green.
  box.BackColor = kGreen;
  box.Resize(6, 5);
  EXPECT_EQ(box.Width(), 6);
  EXPECT_EQ(box.Height(), 5);
  EXPECT_EQ(box.Point(1, 1), kRed);
  EXPECT_EQ(box.Point(3, 3), kGreen) << "cut away by the smaller size";
  EXPECT_EQ(box.Point(5, 4), kGreen);
  // Valid columns are 0 to 5 at a width of 6, so 6 is the first one outside and is answered with
  // CLR_INVALID.
  EXPECT_EQ(box.Point(6, 0), CLR_INVALID);
  const HDC dc = box.hDC();
  box.Resize(8, 8);
  EXPECT_EQ(box.hDC(), dc) << "the device context outlives resizing";
  EXPECT_EQ(GetPixel(box.hDC(), 1, 1), kRed);
}

TEST_F(TextTest, APictureReplacesTheImageAndAutoSizeTakesItsSize) {
  QImage picture(3, 2, QImage::Format_RGB32);
  picture.fill(qRgb(1, 2, 3));
  PictureBox fixed(u"fixed", 5, 5);
  fixed.BackColor = kRed;
  // The 3x2 picture covers x 0..2 and y 0..1. The box keeps its 5x5 size, and what the picture
  // doesn't reach shows BackColor, hence red at (3,1) and (0,2).
  fixed.SetPicture(picture);
  EXPECT_EQ(fixed.Width(), 5);
  EXPECT_EQ(fixed.Point(2, 1), RGB(1, 2, 3));
  EXPECT_EQ(fixed.Point(3, 1), kRed);
  EXPECT_EQ(fixed.Point(0, 2), kRed);

  PictureBox grows(u"grows", 5, 5);
  grows.AutoSize = true;
  grows.SetPicture(picture);
  EXPECT_EQ(grows.Width(), 3);
  EXPECT_EQ(grows.Height(), 2);

  PictureBox copy(u"copy", 1, 1);
  copy.AutoSize = true;
  // What is copied is the whole 5x5 image of `fixed`, its red margin included, and not just the
  // 3x2 picture set on it; AutoSize then grows the copy from 1x1 to that size.
  copy.SetPictureFrom(fixed);
  EXPECT_EQ(copy.Width(), 5);
  EXPECT_EQ(copy.Point(1, 1), RGB(1, 2, 3));
  EXPECT_EQ(copy.Point(4, 4), kRed);
}

// ---- the main window's tree ----------------------------------------------------------------------

using MainTreeTest = tiru_testing::MainWindowTest;

TEST_F(MainTreeTest, ControlsHangUnderTheirParentsInZOrder) {
  frmMain_t& m = f();
  EXPECT_EQ(Screen::Instance().Root(), &m.Client);
  EXPECT_EQ(m.MainPicture.Parent(), &m.Client);
  const std::vector<Control*> screen{&m.PicMapView,   &m.PicMapText,   &m.imgStaff,  &m.picShiori[0],
                                     &m.picShiori[1], &m.picShiori[2], &m.PicDate,   &m.PicSelect,
                                     &m.PicName,      &m.PicText,      &m.cmbLiner,  &m.lblExit[0],
                                     &m.lblExit[1],   &m.lblPrev[0],   &m.lblPrev[1]};
  // The comparison covers order as well as membership: a later child lies above an earlier one, so
  // moving an AddChild call changes what covers what and fails here.
  EXPECT_EQ(m.MainPicture.Children(), screen);
  // The liner notes' text box stands on the client area, above the game screen.
  EXPECT_EQ(m.Client.Children(), (std::vector<Control*>{&m.MainPicture, &m.txtLiner}));
  EXPECT_EQ(m.PicDate.Children(), (std::vector<Control*>{&m.lblDate, &m.lblYoubi}));
  EXPECT_EQ(m.PicName.Children(), (std::vector<Control*>{&m.lblPicName[0], &m.lblPicName[1]}));
  // The choice window's strips above its rows, which reach under them.
  EXPECT_EQ(m.PicSelect.Children(),
            (std::vector<Control*>{&m.lblSelect1[0], &m.lblSelect1[1], &m.lblSelect2[0], &m.lblSelect2[1],
                                   &m.lblSelect3[0], &m.lblSelect3[1], &m.PicLeft[1], &m.PicRight[1],
                                   &m.PicTop[1], &m.PicUnder[1]}));
  EXPECT_EQ(m.PicText.Children(),
            (std::vector<Control*>{&m.PicLeft[0], &m.PicRight[0], &m.PicTop[0], &m.PicUnder[0], &m.lblAddText,
                                   &m.lblNext[0], &m.lblNext[1]}));
  // These boxes have no parent, so they never take part in composing the screen, although they are
  // picture boxes like the rest.
  for (PictureBox* p : {&m.Master, &m.PicChr, &m.Brush, &m.Pattern, &m.Masking, &m.PicScroll, &m.PicEndBrush,
                        &m.PicEndMask}) {
    EXPECT_EQ(p->Parent(), nullptr) << p->Name.toUtf8();
    EXPECT_FALSE(p->ShownOnScreen()) << p->Name.toUtf8();
  }
}

TEST_F(MainTreeTest, StartsWithOnlyTheGameScreenShown) {
  frmMain_t& m = f();
  EXPECT_TRUE(m.MainPicture.ShownOnScreen());
  // Visible is the control's own flag, whereas ShownOnScreen also depends on its parents.
  for (Control* c : m.MainPicture.Children()) EXPECT_FALSE(c->Visible()) << c->Name.toUtf8();
  for (int i = 0; i < 2; ++i) {
    // Index 0 belongs to PicText and index 1 to PicSelect. Both parents start hidden but the
    // strips' own flags are on, so showing the parent is enough to bring its strips along.
    for (PictureBox* strip : {&m.PicLeft[i], &m.PicRight[i], &m.PicTop[i], &m.PicUnder[i]}) {
      EXPECT_TRUE(strip->Visible()) << strip->Name.toUtf8();
    }
  }
  // A disabled label lets clicks through to what lies under it, as the hit-test above shows.
  EXPECT_FALSE(m.lblAddText.Enabled);
  EXPECT_TRUE(m.tmrText.Enabled());
  EXPECT_TRUE(m.tmrNext.Enabled());
  for (forms::Timer* t : {&m.tmrGcls, &m.tmrMidiChk, &m.tmrLogo, &m.tmrDemo}) EXPECT_FALSE(t->Enabled());
  EXPECT_EQ(coreqt::ToQString(m.lblNext[1].Caption()), QStringLiteral("▼"));
  EXPECT_EQ(coreqt::ToQString(m.lblExit[0].Caption()), QStringLiteral("ゲームを終了する"));
  EXPECT_EQ(coreqt::ToQString(m.lblPrev[1].Caption()), QStringLiteral("もどる"));
  EXPECT_EQ(m.lblNext[0].ForeColor, forms::vbBlack);
  EXPECT_EQ(m.lblNext[1].ForeColor, forms::vbWhite);
  EXPECT_FALSE(m.mnuTxtSpeed.Visible);
  // Being invisible does not take the entry out of the menu: it still holds the first place in
  // Items.
  EXPECT_EQ(m.mnuSys.Items.front(), &m.mnuTxtSpeed);
  // The screen is black around nothing: MainPicture's white fills all of it.
  const QImage frame = coreqt::ToQImage(Screen::Instance().Compose());
  EXPECT_EQ(frame.pixel(0, 0), qRgb(255, 255, 255));
  // The last pixel of a 640x480 screen; with (0,0) it checks two opposite corners.
  EXPECT_EQ(frame.pixel(639, 479), qRgb(255, 255, 255));
}

}  // namespace
