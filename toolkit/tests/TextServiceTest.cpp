// The text of the game screen goes through the text service whoever sets the program up installs
// (a web backend's, a test's): measured and drawn by it alone.
#include "toolkit/Text.h"

#include <QImage>

#include "toolkit/testing/TestMain.h"

namespace {

using forms::Label;
using forms::PictureBox;
using forms::Screen;

// Every character is a 6x10 cell with its baseline at 8; a drawn run is a solid block of its
// cells; a box's coverage is its row 1 from the left for as many pixels as the text has units.
class BlockText final : public forms::TextService {
 public:
  forms::TextMetrics Metrics(const forms::FontSpec&) override { return {8, 2, 10}; }
  double Width(core::StringView text, const forms::FontSpec& font) override {
    return 6.0 * double(text.size()) * (font.Bold ? 2 : 1);
  }
  void Draw(core::Picture& target, double x, double top, core::StringView text, const forms::FontSpec& font,
            core::Color colour) override {
    target.fill(core::Rect(int(x), int(top), int(Width(text, font)), 10), colour.rgb);
  }
  std::vector<uint8_t> Coverage(core::Size box, core::StringView text, const forms::FontSpec&,
                                forms::Alignment, bool) override {
    std::vector<uint8_t> mask(size_t(box.width) * size_t(box.height), 0);
    for (int x = 0; x < std::min<int>(box.width, int(text.size())); ++x)
      mask[size_t(box.width) + size_t(x)] = 1;
    return mask;
  }
};

struct Root : forms::Control {
  Root() : forms::Control(u"root") {}
  void Paint(core::Picture&, core::Point) const override {}
};

class TextServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DestroyMainWindow();
    forms::SetTextService(&text);
  }
  void TearDown() override {
    forms::SetTextService(nullptr);
    Screen::Instance().SetRoot(nullptr, 0, 0, forms::vbBlack);
  }
  BlockText text;
};

TEST_F(TextServiceTest, PictureBoxesPrintAndMeasureThroughIt) {
  PictureBox box(u"box", 40, 30);
  box.BackColor = RGB(0, 0, 255);
  box.ForeColor = RGB(255, 0, 0);
  box.Cls();
  box.Print(QStringLiteral("ab"));
  EXPECT_EQ(box.CurrentX, 12);
  box.Print(QStringLiteral("c"), true);
  EXPECT_EQ(box.CurrentX, 0);
  EXPECT_EQ(box.CurrentY, 10);
  box.DrawText(3, 20, QStringLiteral("d"), RGB(0, 255, 0));
  EXPECT_EQ(box.TextHeight(QStringLiteral("a\nb\nc")), 30);
  box.Font.Bold = true;
  EXPECT_EQ(box.TextWidth(QStringLiteral("xyz")), 36);

  struct Case {
    int x, y;
    COLORREF want;
  };
  for (const Case& c : {Case{0, 0, RGB(255, 0, 0)}, Case{17, 9, RGB(255, 0, 0)}, Case{18, 0, RGB(0, 0, 255)},
                        Case{0, 10, RGB(0, 0, 255)}, Case{3, 20, RGB(0, 255, 0)}, Case{8, 29, RGB(0, 255, 0)},
                        Case{9, 20, RGB(0, 0, 255)}, Case{2, 25, RGB(0, 0, 255)}}) {
    EXPECT_EQ(box.Point(c.x, c.y), c.want) << c.x << "," << c.y;
  }
}

TEST_F(TextServiceTest, LabelsSizeAndPaintThroughIt) {
  Root root;
  PictureBox back(u"back", 40, 30);
  Label label(u"label");
  root.AddChild(&back);
  back.AddChild(&label);
  back.BackColor = RGB(0, 0, 255);
  back.Cls();
  label.AutoSize = true;
  label.ForeColor = RGB(255, 255, 0);
  label.Move(5, 4);
  label.SetCaption(u"abc\nde");
  EXPECT_EQ(label.CaptionWidth(), 18);  // the wider line
  EXPECT_EQ(label.Width(), 18);
  EXPECT_EQ(label.Height(), 20);  // two lines
  Screen::Instance().SetRoot(&root, 40, 30, forms::vbBlack);
  const QImage frame = coreqt::ToQImage(Screen::Instance().Compose());
  // Row 1 of the label, as many pixels as the caption has units (6), in the fore colour.
  for (int x = 0; x < 40; ++x) {
    for (int y = 0; y < 30; ++y) {
      const bool ink = y == 5 && x >= 5 && x < 11;
      EXPECT_EQ(frame.pixel(x, y), ink ? qRgb(255, 255, 0) : qRgb(0, 0, 255)) << x << "," << y;
    }
  }
}

}  // namespace
