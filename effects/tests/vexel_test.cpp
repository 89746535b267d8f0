// The effect library called directly: fade arithmetic, grey, darkening, the keyed blit, step
// floors under the virtual clock, failed allocations and leaks.
#include "Vexel32.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "surface.h"

namespace {

using testing_platform::Kind;
using testing_platform::kWhite;
using testing_platform::Surface;

using Image = std::vector<COLORREF>;

Image Snapshot(const Surface& s) {
  Image img;
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) img.push_back(s.at(x, y));
  return img;
}

// A 32-bit screen surface with a window whose repaint hook records every shown step.
class EffectTest : public testing_platform::PlatformTest {
 public:
  struct Shown {
    DWORD time;
    bool whole;
    RECT rect;
    Image image;
  };

  void SetUp() override {
    PlatformTest::SetUp();
    PlatformUseVirtualClock(TRUE, 5000);
  }
  void TearDown() override {
    window_.reset();
    screen_.reset();
    PlatformUseVirtualClock(FALSE, 0);
    PlatformTest::TearDown();
  }

  Surface& MakeScreen(int w, int h, Kind kind = Kind::Colour) {
    screen_ = std::make_unique<Surface>(kind, w, h);
    window_.reset(PlatformCreateWindowHandle(&EffectTest::Hook, this));
    return *screen_;
  }
  HWND wnd() const { return window_.get(); }
  Surface* screenOf() const { return screen_.get(); }
  HDC dc() const { return screen_->dc(); }
  void SetPixels(const std::vector<COLORREF>& px) const {
    for (size_t i = 0; i < px.size(); ++i)
      screen_->set(static_cast<int>(i) % screen_->w, static_cast<int>(i) / screen_->w, px[i]);
  }

  std::vector<Shown> shown;
  std::function<void()> onShow;  // runs inside the hook, e.g. to make a step slow

 private:
  static void Hook(HWND, const RECT* dirty, void* self) {
    auto* t = static_cast<EffectTest*>(self);
    t->shown.push_back({timeGetTime(), dirty == nullptr, dirty ? *dirty : RECT{}, Snapshot(*t->screen_)});
    if (t->onShow) t->onShow();
  }
  std::unique_ptr<Surface> screen_;
  platform::UniqueWindow window_;
};

// ---- fades ---------------------------------------------------------------------------------------

TEST_F(EffectTest, FeedOutStepsBy15AndEndsFlat) {
  struct Case {
    bool toBlack;
    Image firstStep;
    COLORREF end;
  };
  const Image start = {RGB(14, 15, 240), RGB(241, 0, 255), RGB(100, 1, 16)};
  const std::array<Case, 2> cases = {{
      {true, {RGB(0, 0, 225), RGB(226, 0, 240), RGB(85, 0, 1)}, RGB(0, 0, 0)},
      {false, {RGB(29, 30, 255), RGB(255, 15, 255), RGB(115, 16, 31)}, kWhite},
  }};
  for (const Case& c : cases) {
    MakeScreen(3, 1);
    SetPixels(start);
    shown.clear();
    EXPECT_EQ(VxlFeedOut(wnd(), dc(), 3, 1, 0, c.toBlack ? 1 : 0), 0);
    ASSERT_EQ(shown.size(), 18u);
    EXPECT_EQ(shown[0].image, c.firstStep) << "toBlack=" << c.toBlack;
    EXPECT_EQ(shown[17].image, Image(3, c.end));
    for (int x = 0; x < 3; ++x) EXPECT_EQ(GetPixel(dc(), x, 0), c.end);
    // Each step is shown over the whole work rectangle.
    EXPECT_FALSE(shown[0].whole);
    EXPECT_EQ(shown[0].rect.right, 3);
    EXPECT_EQ(shown[0].rect.bottom, 1);
  }
}

TEST_F(EffectTest, FeedInRisesFromTheLevelToTheGoal) {
  struct Case {
    bool fromBlack;
    Image goal, step0, step1;
  };
  const std::array<Case, 2> cases = {{
      // From black: level 15 i, a channel shows once it is below level + 15.
      {true,
       {RGB(14, 15, 20), RGB(30, 255, 0)},
       {RGB(14, 0, 0), RGB(0, 0, 0)},
       {RGB(14, 15, 20), RGB(15, 15, 0)}},
      // From white: level 255 - 15 i, a channel shows once it is above level - 15.
      {false,
       {RGB(241, 240, 230), RGB(225, 0, 255)},
       {RGB(241, 255, 255), RGB(255, 255, 255)},
       {RGB(241, 240, 230), RGB(240, 240, 255)}},
  }};
  for (const Case& c : cases) {
    MakeScreen(2, 1);
    SetPixels(c.goal);
    shown.clear();
    VxlFeedIn(wnd(), dc(), 2, 1, 0, c.fromBlack ? 1 : 0);
    ASSERT_EQ(shown.size(), 18u);
    EXPECT_EQ(shown[0].image, c.step0) << "fromBlack=" << c.fromBlack;
    EXPECT_EQ(shown[1].image, c.step1) << "fromBlack=" << c.fromBlack;
    EXPECT_EQ(shown[17].image, c.goal) << "fromBlack=" << c.fromBlack;
    EXPECT_EQ(Snapshot(*screenOf()), c.goal);
  }
}

// The middle steps, where a clamp that is off by one shows: each channel of one pixel is one case.
// FeedOut steps by 15 and floors at 0 (ceils at 255); FeedIn shows a channel only once the level
// has come within 15 of it, so a goal of 255 from black (0 from white) waits for the last step.
TEST_F(EffectTest, FadesHoldTheirClampsInTheMiddleSteps) {
  struct Case {
    const char* what;
    bool in;     // VxlFeedIn, else VxlFeedOut
    bool black;  // to or from black
    COLORREF start;
    std::vector<std::pair<int, COLORREF>> steps;  // shown step (0-based) and the pixel then
  };
  const Case cases[] = {
      {"out to black",
       false,
       true,
       RGB(20, 128, 255),
       {{0, RGB(5, 113, 240)},
        {1, RGB(0, 98, 225)},
        {7, RGB(0, 8, 135)},
        {8, RGB(0, 0, 120)},
        {15, RGB(0, 0, 15)},
        {16, RGB(0, 0, 0)}}},
      {"out to white",
       false,
       false,
       RGB(235, 128, 0),
       {{0, RGB(250, 143, 15)},
        {1, RGB(255, 158, 30)},
        {7, RGB(255, 248, 120)},
        {8, RGB(255, 255, 135)},
        {15, RGB(255, 255, 240)},
        {16, RGB(255, 255, 255)}}},
      {"in from black",
       true,
       true,
       RGB(255, 130, 0),
       {{6, RGB(90, 90, 0)},
        {7, RGB(105, 105, 0)},
        {8, RGB(120, 130, 0)},
        {15, RGB(225, 130, 0)},
        {16, RGB(240, 130, 0)},
        {17, RGB(255, 130, 0)}}},
      {"in from white",
       true,
       false,
       RGB(0, 125, 255),
       {{6, RGB(165, 165, 255)},
        {7, RGB(150, 150, 255)},
        {8, RGB(135, 125, 255)},
        {16, RGB(15, 125, 255)},
        {17, RGB(0, 125, 255)}}},
  };
  for (const Case& c : cases) {
    MakeScreen(1, 1);
    SetPixels({c.start});
    shown.clear();
    if (c.in) {
      VxlFeedIn(wnd(), dc(), 1, 1, 0, c.black ? 1 : 0);
    } else {
      VxlFeedOut(wnd(), dc(), 1, 1, 0, c.black ? 1 : 0);
    }
    ASSERT_EQ(shown.size(), 18u) << c.what;
    for (const auto& [step, pixel] : c.steps) {
      const COLORREF got = shown[static_cast<size_t>(step)].image.at(0);
      EXPECT_EQ(got, pixel) << c.what << ", step " << step << ": got " << GetRValue(got) << ","
                            << GetGValue(got) << "," << GetBValue(got);
    }
  }
}

// ---- step floors ---------------------------------------------------------------------------------

TEST_F(EffectTest, StepTimeIsAFloorNotAPeriod) {
  struct Case {
    const char* what;
    DWORD stepMs;
    DWORD workMs;  // time each shown step takes by itself
    DWORD sleeps;  // waits expected over the 18 steps
    DWORD period;  // time between shown steps
  };
  const std::array<Case, 4> cases = {{
      {"instant steps wait the whole step time", 50, 0, 18, 50},
      {"slow steps wait the rest", 50, 30, 18, 50},
      {"steps longer than the step time do not wait", 50, 70, 0, 70},
      {"step time 0 never sleeps", 0, 0, 0, 0},
  }};
  for (const Case& c : cases) {
    for (const bool in : {false, true}) {
      MakeScreen(4, 2);
      shown.clear();
      onShow = [&] { PlatformAdvanceClock(c.workMs); };
      const DWORD sleeps = PlatformSleepCount();
      const DWORD start = timeGetTime();
      if (in) {
        VxlFeedIn(wnd(), dc(), 4, 2, c.stepMs, 1);
      } else {
        VxlFeedOut(wnd(), dc(), 4, 2, c.stepMs, 1);
      }
      ASSERT_EQ(shown.size(), 18u) << c.what;
      EXPECT_EQ(PlatformSleepCount() - sleeps, c.sleeps) << c.what;
      for (size_t k = 1; k < shown.size(); ++k)
        EXPECT_EQ(shown[k].time - shown[k - 1].time, c.period) << c.what;
      EXPECT_EQ(timeGetTime() - start, 18 * c.period) << c.what;
    }
  }
  onShow = nullptr;
}

// ---- one-pass effects ----------------------------------------------------------------------------

TEST_F(EffectTest, ColorBltDarkensByTheLowByteOfTheAmount) {
  struct Case {
    int32_t amount;
    Image after;
  };
  const Image start = {RGB(99, 255, 100), RGB(101, 0, 7)};
  const std::array<Case, 5> cases = {{
      {100, {RGB(0, 155, 0), RGB(1, 0, 0)}},
      {356, {RGB(0, 155, 0), RGB(1, 0, 0)}},
      {-156, {RGB(0, 155, 0), RGB(1, 0, 0)}},
      {256, start},
      {0, start},
  }};
  for (const Case& c : cases) {
    MakeScreen(2, 1);
    SetPixels(start);
    shown.clear();
    VxlColorBlt(wnd(), dc(), 2, 1, c.amount);
    EXPECT_EQ(Snapshot(*screenOf()), c.after) << c.amount;
    EXPECT_EQ(shown.size(), 1u) << "shown even when nothing changes, amount " << c.amount;
  }
}

TEST_F(EffectTest, MonoTruncatesTheWeightedSum) {
  MakeScreen(7, 1);
  SetPixels({RGB(255, 255, 255), RGB(200, 200, 200), RGB(128, 128, 128), RGB(1, 1, 1), RGB(255, 0, 0),
             RGB(0, 255, 0), RGB(0, 0, 255)});
  VxlMono(wnd(), dc(), 7, 1);
  // 0.30 R + 0.59 G + 0.11 B: 76.5, 150.45 and 28.05 for the primaries.
  const Image want = {RGB(255, 255, 255), RGB(200, 200, 200), RGB(127, 127, 127), RGB(0, 0, 0),
                      RGB(76, 76, 76),    RGB(150, 150, 150), RGB(28, 28, 28)};
  EXPECT_EQ(Snapshot(*screenOf()), want);
  EXPECT_EQ(shown.size(), 1u);
}

// Rows of 3 and 5 pixels end in fill bytes; the caller's own surface is a DIB section here, so
// the fill bytes of its real memory show whether anything wrote past the pixels.
TEST_F(EffectTest, OddWidthsChangeEveryPixelAndNoFillByte) {
  for (const int w : {3, 5}) {
    Surface& s = MakeScreen(w, 2, Kind::Dib24);
    auto* bytes = static_cast<uint8_t*>(s.dibBits);
    const int stride = (3 * w + 3) & ~3;
    for (int i = 0; i < stride * 2; ++i) bytes[i] = 0xAB;
    s.fill([](int x, int y) { return RGB(200 + x, 150 + y, 120); });
    auto fillBytesIntact = [&] {
      for (int i = 0; i < stride * 2; ++i) {
        if (i % stride >= 3 * w && bytes[i] != 0xAB) return false;
      }
      return true;
    };
    ASSERT_TRUE(fillBytesIntact());

    VxlColorBlt(wnd(), dc(), w, 2, 100);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < w; ++x)
        EXPECT_EQ(s.at(x, y), RGB(100 + x, 50 + y, 20)) << w << ": " << x << "," << y;
    VxlFeedIn(wnd(), dc(), w, 2, 0, 0);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < w; ++x)
        EXPECT_EQ(s.at(x, y), RGB(100 + x, 50 + y, 20)) << w << ": " << x << "," << y;
    VxlFeedOut(wnd(), dc(), w, 2, 0, 0);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < w; ++x) EXPECT_EQ(s.at(x, y), kWhite) << w << ": " << x << "," << y;
    EXPECT_TRUE(fillBytesIntact()) << "width " << w;
  }
}

// ---- the keyed blit ------------------------------------------------------------------------------

TEST_F(EffectTest, TransBltLaysThePictureOverTheBackgroundPatch) {
  const COLORREF key = RGB(0, 255, 0);
  const COLORREF a = RGB(200, 0, 0), b = RGB(0, 0, 200);
  // Picture 4x2 with the key at (0,0) and once more inside.
  const std::array<COLORREF, 8> picture = {key, a, b, key, a, key, b, a};
  auto bg = [](int x, int y) { return RGB(10 * x, 10 * y, 77); };
  struct Case {
    const char* what;
    bool intoPicture;  // destination is the picture's own dc
    int w, h, x, y;
  };
  const std::array<Case, 3> cases = {{
      {"into the picture itself", true, 4, 2, 2, 3},
      {"patch larger than the picture", false, 6, 3, 1, 2},
      {"patch at the background's corner", false, 4, 2, 0, 0},
  }};
  for (const Case& c : cases) {
    Surface background(Kind::Colour, 8, 6), pic(Kind::Colour, 4, 2), other(Kind::Colour, 6, 3);
    background.fill(bg);
    pic.fill([&](int x, int y) { return picture[static_cast<size_t>(y * 4 + x)]; });
    SetBkColor(pic.dc(), RGB(1, 2, 3));
    const Surface& dest = c.intoPicture ? pic : other;
    VxlTransBlt(dest.dc(), background.dc(), c.w, c.h, c.x, c.y, pic.dc(), 4, 2);
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        const bool onPicture = x < 4 && y < 2;
        const COLORREF p = onPicture ? picture[static_cast<size_t>(y * 4 + x)] : key;
        EXPECT_EQ(dest.at(x, y), p == key ? bg(x + c.x, y + c.y) : p) << c.what << " at " << x << "," << y;
      }
    }
    EXPECT_EQ(GetBkColor(pic.dc()), RGB(1, 2, 3)) << c.what;
  }
}

// ---- failures and leaks ----------------------------------------------------------------------------

TEST_F(EffectTest, FailedAllocationLeavesTheImageAlone) {
  struct Case {
    const char* what;
    int allocations;  // made by the routine before it draws anything
    std::function<void(EffectTest&, HDC background)> call;
  };
  const std::array<Case, 5> cases = {{
      {"VxlFeedOut", 2, [](EffectTest& t, HDC) { VxlFeedOut(t.wnd(), t.dc(), 3, 2, 0, 1); }},
      {"VxlFeedIn", 3, [](EffectTest& t, HDC) { VxlFeedIn(t.wnd(), t.dc(), 3, 2, 0, 0); }},
      {"VxlMono", 2, [](EffectTest& t, HDC) { VxlMono(t.wnd(), t.dc(), 3, 2); }},
      {"VxlColorBlt", 2, [](EffectTest& t, HDC) { VxlColorBlt(t.wnd(), t.dc(), 3, 2, 100); }},
      {"VxlTransBlt", 4,
       [](EffectTest& t, HDC background) { VxlTransBlt(t.dc(), background, 3, 2, 0, 0, t.dc(), 3, 2); }},
  }};
  for (const Case& c : cases) {
    for (int n = 1; n <= c.allocations + 1; ++n) {
      MakeScreen(3, 2);
      screenOf()->fill([](int x, int y) { return RGB(120 + x, 130 + y, 140); });
      screenOf()->set(0, 0, RGB(9, 9, 9));  // the key for the keyed blit
      const Image before = Snapshot(*screenOf());
      Surface background(Kind::Colour, 3, 2);
      background.fill([](int, int) { return RGB(1, 1, 1); });
      const int objects = PlatformLiveObjectCount(), dcs = PlatformLiveDCCount(),
                blocks = PlatformLiveGlobalBlockCount();
      shown.clear();
      PlatformFailAllocationAfter(n);
      c.call(*this, background.dc());
      PlatformFailAllocationAfter(0);
      const bool failed = n <= c.allocations;
      if (failed) {
        EXPECT_EQ(Snapshot(*screenOf()), before) << c.what << " failing allocation " << n;
        EXPECT_TRUE(shown.empty()) << c.what << " failing allocation " << n;
      } else {
        // The fade in ends on the picture it started from, but it has shown its steps.
        EXPECT_TRUE(Snapshot(*screenOf()) != before || !shown.empty()) << c.what << " with no failure";
      }
      EXPECT_EQ(PlatformLiveObjectCount(), objects) << c.what << " " << n;
      EXPECT_EQ(PlatformLiveDCCount(), dcs) << c.what << " " << n;
      EXPECT_EQ(PlatformLiveGlobalBlockCount(), blocks) << c.what << " " << n;
    }
  }
}

}  // namespace
