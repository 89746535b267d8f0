// Device contexts and objects, pixels, boxes, window hooks, the clock and global memory.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "surface.h"

namespace {

using platform::SelectGuard;
using platform::UniqueDC;
using platform::UniqueGdiObject;
using platform::UniqueGlobal;
using platform::UniqueWindow;
using testing_platform::kBlack;
using testing_platform::Kind;
using testing_platform::kWhite;
using testing_platform::PlatformTest;
using testing_platform::Surface;

// Checks the platform calls from outside: each test makes handles, acts on them and reads back
// pixels, return values or counters. Most handles sit in owning wrappers, so scopes decide when a
// bitmap is deselected or an object freed; raw handles appear where a test deletes the object
// itself or uses it after its end. Window damage, clock and allocation tests compare state before
// and after a call. BitsPerPixel gives -1 when the bitmap query fails, so a bad handle cannot pass
// for a real depth.
int BitsPerPixel(HBITMAP b) {
  PlatformBitmapInfo info{};
  return PlatformGetBitmapInfo(b, &info) ? info.bitsPerPixel : -1;
}

// ---- device contexts and objects -----------------------------------------------------------------

TEST_F(PlatformTest, FreshMemoryDCIsOneBitUntilABitmapIsSelected) {
  UniqueDC dc(CreateCompatibleDC(nullptr));
  ASSERT_TRUE(dc);
  // Kept so that the end of the test can show the same bitmap coming back.
  HBITMAP stock = PlatformGetSelectedBitmap(dc.get());
  PlatformBitmapInfo info{};
  ASSERT_TRUE(PlatformGetBitmapInfo(stock, &info));
  EXPECT_EQ(info.width, 1);
  EXPECT_EQ(info.height, 1);
  EXPECT_EQ(info.bitsPerPixel, 1);
  EXPECT_EQ(GetBkColor(dc.get()), kWhite);
  EXPECT_EQ(GetTextColor(dc.get()), kBlack);
  EXPECT_EQ(GetDeviceCaps(dc.get(), BITSPIXEL), 32);

  // The classic trap: a bitmap compatible with a fresh memory DC is one-bit.
  UniqueGdiObject mono(CreateCompatibleBitmap(dc.get(), 4, 4));
  // Without a DC the bitmap takes the screen's depth, 32 bits, not the one bit of the fresh DC.
  UniqueGdiObject screen(CreateCompatibleBitmap(nullptr, 4, 4));
  EXPECT_EQ(BitsPerPixel(mono.get()), 1);
  EXPECT_EQ(BitsPerPixel(screen.get()), 32);
  {
    SelectGuard sel(dc.get(), screen.get());
    ASSERT_TRUE(sel.ok());
    EXPECT_EQ(sel.previous(), stock);
    // The same call as for `mono` now gives 32 bits, because the depth follows the bitmap selected
    // at that moment.
    UniqueGdiObject colour(CreateCompatibleBitmap(dc.get(), 4, 4));
    EXPECT_EQ(BitsPerPixel(colour.get()), 32);
    // The reported width follows the selected bitmap too: 4, not the stock bitmap's 1.
    EXPECT_EQ(GetDeviceCaps(dc.get(), HORZRES), 4);
  }
  // The guard has left its scope and put the stock bitmap back.
  EXPECT_EQ(PlatformGetSelectedBitmap(dc.get()), stock);
}

TEST_F(PlatformTest, SelectedObjectsCannotBeDeleted) {
  UniqueDC a(CreateCompatibleDC(nullptr)), b(CreateCompatibleDC(nullptr));
  // Raw handles, since the test decides itself when each deletion is tried and which of them has
  // to fail.
  HBITMAP bmp = CreateCompatibleBitmap(nullptr, 2, 2);
  HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
  HGDIOBJ oldBitmap = SelectObject(a.get(), bmp);
  HGDIOBJ oldBrush = SelectObject(a.get(), brush);
  ASSERT_NE(oldBitmap, nullptr);
  ASSERT_NE(oldBrush, nullptr);
  EXPECT_FALSE(DeleteObject(bmp));
  EXPECT_FALSE(DeleteObject(brush));
  // A bitmap lives in one DC at a time; a brush may be in several.
  EXPECT_EQ(SelectObject(b.get(), bmp), nullptr);
  HGDIOBJ bOldBrush = SelectObject(b.get(), brush);
  EXPECT_NE(bOldBrush, nullptr);
  // Puts the old brush back in `b`; while either DC still held the new brush, the deletion below
  // would be refused.
  SelectObject(b.get(), bOldBrush);
  // SelectObject returns what it replaces, so this both frees the brush from `a` and shows that it
  // was still selected there.
  EXPECT_EQ(SelectObject(a.get(), oldBrush), brush);
  EXPECT_TRUE(DeleteObject(brush));
  // Deleting the DC lets go of its bitmap.
  a.reset();
  EXPECT_TRUE(DeleteObject(bmp));
  // Stale handles fail instead of touching freed memory.
  EXPECT_FALSE(DeleteObject(bmp));
  EXPECT_EQ(SelectObject(b.get(), bmp), nullptr);
}

TEST_F(PlatformTest, StaleDCFails) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
  // BLACKNESS needs no source, so the null source DC is not what makes this fail; the stale
  // destination is.
  EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, nullptr, 0, 0, BLACKNESS));
}

TEST_F(PlatformTest, CreateBitmapTakesInitialBits) {
  // One bit per pixel, most significant bit leftmost, rows padded to 16 bits.
  const std::array<uint8_t, 4> monoBits = {0xA0, 0x40, 0xFF, 0xC0};
  // Ten pixels need two bytes a row. Row 0 is 0xA0 0x40, or 10100000 01, which sets x = 0, 2 and
  // 9; row 1 is 0xFF 0xC0, whose first ten bits are all set. The last six bits of each row are
  // padding.
  UniqueGdiObject mono(CreateBitmap(10, 2, 1, 1, monoBits.data()));
  const std::array<uint32_t, 2> colourBits = {0x00112233u, 0x00445566u};
  UniqueGdiObject colour(CreateBitmap(2, 1, 1, 32, colourBits.data()));
  ASSERT_TRUE(mono);
  ASSERT_TRUE(colour);
  UniqueDC dc(CreateCompatibleDC(nullptr));
  {
    // The inner scope deselects the one-bit bitmap before the colour one goes into the same DC.
    SelectGuard sel(dc.get(), mono.get());
    for (int x = 0; x < 10; ++x) {
      const bool set = x == 0 || x == 2 || x == 9;
      EXPECT_EQ(GetPixel(dc.get(), x, 0), set ? kWhite : kBlack) << x;
      EXPECT_EQ(GetPixel(dc.get(), x, 1), kWhite) << x;
    }
  }
  SelectGuard sel(dc.get(), colour.get());
  // The pixel word holds red in its high colour byte, but RGB() puts red in the lowest. 0x00112233
  // therefore reads back as the value 0x00332211, and a plain copy of the word would fail here.
  EXPECT_EQ(GetPixel(dc.get(), 0, 0), RGB(0x11, 0x22, 0x33));
  EXPECT_EQ(GetPixel(dc.get(), 1, 0), RGB(0x44, 0x55, 0x66));
  // Unsupported formats are refused.
  EXPECT_EQ(CreateBitmap(2, 2, 1, 8, nullptr), nullptr);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  // Starts as a non-null pointer, so the check for null below proves that the refused call cleared
  // it.
  void* bits = &info;
  EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  EXPECT_EQ(bits, nullptr);
}

TEST_F(PlatformTest, PixelsAndColours) {
  Surface colour(Kind::Colour, 3, 2), mono(Kind::Mono, 3, 2);
  // SetPixel returns the colour that landed, which on a 32-bit surface is the one asked for.
  EXPECT_EQ(SetPixel(colour.dc(), 2, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
  EXPECT_EQ(colour.at(2, 1), RGB(1, 2, 3));
  // Pixel memory is 0x00RRGGBB.
  EXPECT_EQ(static_cast<const uint32_t*>(colour.info().bits)[5], 0x00010203u);
  // One step outside each of the four edges of the 3x2 surface: reading and writing both have to
  // report failure.
  for (const auto& [x, y] : std::array<std::pair<int, int>, 4>{{{-1, 0}, {0, -1}, {3, 0}, {0, 2}}}) {
    EXPECT_EQ(GetPixel(colour.dc(), x, y), CLR_INVALID) << x << "," << y;
    EXPECT_EQ(SetPixel(colour.dc(), x, y, kWhite), CLR_INVALID) << x << "," << y;
  }
  // Only white lands as 1 on a one-bit bitmap.
  EXPECT_EQ(SetPixel(mono.dc(), 0, 0, RGB(250, 250, 250)), kBlack);
  EXPECT_EQ(SetPixel(mono.dc(), 1, 0, kWhite), kWhite);
  // The setters return the colour they replace, so the first calls also show the defaults: white
  // background, black text.
  EXPECT_EQ(SetBkColor(colour.dc(), RGB(9, 9, 9)), kWhite);
  EXPECT_EQ(SetBkColor(colour.dc(), kWhite), RGB(9, 9, 9));
  EXPECT_EQ(SetTextColor(colour.dc(), RGB(7, 7, 7)), kBlack);
  EXPECT_EQ(GetTextColor(colour.dc()), RGB(7, 7, 7));
}

// ---- boxes ---------------------------------------------------------------------------------------

TEST_F(PlatformTest, OutlinedBoxesCentreTheirLineOnTheEdges) {
  // The expected frame is the outer box less the inner one. Width 3 on the edge x = 2 covers
  // columns 1 to 3, and on x = 7 columns 6 to 8, evenly about the edge. Width 2 cannot be centred,
  // so its extra pixel goes to the left and top: columns 1 and 2, then 6 and 7.
  struct Case {
    const char* what;
    int left, top, right, bottom, width;
    int ox0, oy0, ox1, oy1;  // painted: inside this box (inclusive) ...
    int ix0, iy0, ix1, iy1;  // ... and not inside this one
  };
  // On a 10x8 surface.
  const std::array<Case, 6> cases = {{
      {"width 1", 2, 1, 7, 5, 1, 2, 1, 7, 5, 3, 2, 6, 4},
      {"width 1, corners given the other way round", 7, 5, 2, 1, 1, 2, 1, 7, 5, 3, 2, 6, 4},
      {"width 0 draws as 1", 2, 1, 7, 5, 0, 2, 1, 7, 5, 3, 2, 6, 4},
      {"width 2", 2, 1, 7, 5, 2, 1, 0, 7, 5, 3, 2, 5, 3},
      {"width 3", 2, 1, 7, 5, 3, 1, 0, 8, 6, 4, 3, 5, 3},
      {"width 2 to the last pixel", 2, 2, 9, 7, 2, 1, 1, 9, 7, 3, 3, 7, 5},
  }};
  for (const Case& c : cases) {
    // A new surface for each case, so that nothing painted by the case before counts as outline.
    Surface s(Kind::Colour, 10, 8);
    ASSERT_TRUE(PlatformDrawBox(s.dc(), c.left, c.top, c.right, c.bottom, RGB(255, 0, 0), c.width));
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 10; ++x) {
        const bool outer = x >= c.ox0 && x <= c.ox1 && y >= c.oy0 && y <= c.oy1;
        const bool inner = x >= c.ix0 && x <= c.ix1 && y >= c.iy0 && y <= c.iy1;
        // Every pixel is compared, so paint outside the frame or in its middle fails as surely as
        // a gap in the line.
        ASSERT_EQ(s.at(x, y), outer && !inner ? RGB(255, 0, 0) : kBlack) << c.what << " at " << x << "," << y;
      }
    }
  }
}

TEST_F(PlatformTest, FilledBoxesAndRoundRect) {
  Surface s(Kind::Colour, 10, 10);
  // The corners come in reverse order, and the box still covers columns 1 to 3 and rows 1 to 2.
  ASSERT_TRUE(PlatformFillBox(s.dc(), 3, 2, 1, 1, RGB(0, 0, 255)));  // both corners inclusive
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(s.at(x, y), x >= 1 && x <= 3 && y >= 1 && y <= 2 ? RGB(0, 0, 255) : kBlack) << x << "," << y;

  // Corner size 0: a plain rectangle, right and bottom exclusive, in the fill colour.
  Surface r(Kind::Colour, 6, 5);
  PlatformSetFillColor(r.dc(), RGB(15, 15, 15));
  // Covers the same six pixels as the box above, but here 4 and 3 lie one past the last column and
  // row.
  ASSERT_TRUE(RoundRect(r.dc(), 1, 1, 4, 3, 0, 0));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(r.at(x, y), x >= 1 && x < 4 && y >= 1 && y < 3 ? RGB(15, 15, 15) : kBlack) << x << "," << y;

  // Rounded: the corners stay, the shape is symmetric and the middle lines are whole.
  Surface round(Kind::Colour, 10, 10);
  PlatformSetFillColor(round.dc(), kWhite);
  // The box ends at 10 exclusive, so the last pixel is 9 and the mirror of x below is 9 - x.
  ASSERT_TRUE(RoundRect(round.dc(), 0, 0, 10, 10, 6, 6));
  EXPECT_EQ(round.at(0, 0), kBlack);
  EXPECT_EQ(round.at(9, 9), kBlack);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(round.at(i, 5), kWhite) << i;
    EXPECT_EQ(round.at(5, i), kWhite) << i;
  }
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      EXPECT_EQ(round.at(x, y), round.at(9 - x, y)) << x << "," << y;
      EXPECT_EQ(round.at(x, y), round.at(x, 9 - y)) << x << "," << y;
    }
}

// ---- windows -------------------------------------------------------------------------------------

struct HookLog {
  int calls = 0;
  bool whole = false;
  // Holds the rectangle of the latest partial repaint; a whole repaint leaves it as it was.
  RECT last{};
  // Makes the hook mark its own window dirty while it is being repainted.
  bool invalidateAgain = false;
};

void Hook(HWND hwnd, const RECT* dirty, void* context) {
  auto* log = static_cast<HookLog*>(context);
  ++log->calls;
  log->whole = dirty == nullptr;
  if (dirty) log->last = *dirty;
  // UpdateWindow has cleared the dirty marks by now, so this one stays for the next update.
  if (log->invalidateAgain) InvalidateRect(hwnd, nullptr, FALSE);
}

TEST_F(PlatformTest, UpdateWindowRepaintsOnlyWhatIsInvalid) {
  // Declared before the window, so it outlives the window that keeps a pointer to it.
  HookLog log;
  UniqueWindow wnd(PlatformCreateWindowHandle(Hook, &log));
  ASSERT_TRUE(wnd);
  // Updating a clean window succeeds without calling the hook.
  EXPECT_TRUE(UpdateWindow(wnd.get()));
  EXPECT_EQ(log.calls, 0);

  // They overlap only in part, so each gives some edges of the union: left 0 and bottom 60 come
  // from `b`, top 20 and right 30 from `a`.
  const RECT a{10, 20, 30, 40}, b{0, 25, 15, 60};
  InvalidateRect(wnd.get(), &a, FALSE);
  InvalidateRect(wnd.get(), &b, TRUE);
  EXPECT_EQ(log.calls, 0);  // nothing is painted until asked
  UpdateWindow(wnd.get());
  EXPECT_EQ(log.calls, 1);
  EXPECT_FALSE(log.whole);
  EXPECT_EQ(log.last.left, 0);
  EXPECT_EQ(log.last.top, 20);
  EXPECT_EQ(log.last.right, 30);
  EXPECT_EQ(log.last.bottom, 60);
  // The first update used up the damage, so the count stays at 1.
  UpdateWindow(wnd.get());
  EXPECT_EQ(log.calls, 1);

  // A hook that invalidates again is not re-entered; the next update paints once more.
  log.invalidateAgain = true;
  InvalidateRect(wnd.get(), nullptr, FALSE);
  UpdateWindow(wnd.get());
  EXPECT_EQ(log.calls, 2);
  EXPECT_TRUE(log.whole);
  // Switched off before the next update, or that repaint would leave the window dirty once more.
  log.invalidateAgain = false;
  // Nothing was invalidated from here: the third call comes from the mark the hook made during the
  // second.
  UpdateWindow(wnd.get());
  EXPECT_EQ(log.calls, 3);

  // The handle's value is kept past the window's end to show that both calls look it up and return
  // FALSE.
  HWND gone = wnd.get();
  wnd.reset();
  EXPECT_FALSE(InvalidateRect(gone, nullptr, FALSE));
  EXPECT_FALSE(UpdateWindow(gone));
}

// ---- clock ---------------------------------------------------------------------------------------

TEST_F(PlatformTest, VirtualClockMovesOnlyBySleepAndAdvance) {
  PlatformUseVirtualClock(TRUE, 1000);
  ASSERT_TRUE(PlatformIsVirtualClock());
  // The count runs on through the whole process and changing clocks does not reset it, so only
  // differences from this value are checked.
  const DWORD sleeps = PlatformSleepCount();
  EXPECT_EQ(timeGetTime(), 1000u);
  Sleep(30);
  EXPECT_EQ(timeGetTime(), 1030u);
  Sleep(0);  // a yield, not a wait
  EXPECT_EQ(timeGetTime(), 1030u);
  // Sleep(30) counted and Sleep(0) did not.
  EXPECT_EQ(PlatformSleepCount(), sleeps + 1);
  // Moves the time as a sleep would, but adds nothing to the sleep count.
  PlatformAdvanceClock(5);
  EXPECT_EQ(timeGetTime(), 1035u);
  EXPECT_EQ(PlatformSleepCount(), sleeps + 1);

  // Back to real time, where Sleep(2) really waits; on the virtual clock it would return at once.
  PlatformUseVirtualClock(FALSE, 0);
  EXPECT_FALSE(PlatformIsVirtualClock());
  const DWORD before = timeGetTime();
  Sleep(2);
  // A lower bound only, since a thread may wake late. Readings are rounded down to whole
  // milliseconds, yet a wait of at least 2 ms still moves them by 2 or more.
  EXPECT_GE(timeGetTime() - before, 2u);
  EXPECT_EQ(PlatformSleepCount(), sleeps + 2);
}

// ---- global memory and failure injection -----------------------------------------------------------

TEST_F(PlatformTest, GlobalBlocks) {
  // A starting count, because other blocks may be live already.
  const int live = PlatformLiveGlobalBlockCount();
  UniqueGlobal block(GlobalAlloc(GMEM_ZEROINIT, 44));
  ASSERT_TRUE(block);
  const auto* bytes = static_cast<const uint8_t*>(block.get());
  EXPECT_TRUE(std::all_of(bytes, bytes + 44, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(PlatformLiveGlobalBlockCount(), live + 1);
  // The wrapper gives up the block, so that the explicit GlobalFree is the only one.
  HGLOBAL raw = block.release();
  EXPECT_EQ(GlobalFree(raw), nullptr);
  int notOurs = 0;
  // The address of a local variable was never registered, so it comes back unchanged, which is how
  // GlobalFree reports failure.
  EXPECT_EQ(GlobalFree(&notOurs), &notOurs);
}

TEST_F(PlatformTest, TheNthAllocationFailsOnce) {
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  // The count spans different kinds of allocation: the bitmap is the first, the global block the
  // second and the DIB section the third, which fails. The fourth succeeds because the failure is
  // used up.
  PlatformFailAllocationAfter(3);
  UniqueGdiObject first(CreateBitmap(2, 2, 1, 1, nullptr));
  UniqueGlobal second(GlobalAlloc(GPTR, 8));
  UniqueGdiObject third(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  UniqueGdiObject fourth(CreateCompatibleBitmap(nullptr, 2, 2));
  EXPECT_TRUE(first);
  EXPECT_TRUE(second);
  EXPECT_FALSE(third);
  EXPECT_EQ(bits, nullptr);
  EXPECT_TRUE(fourth);
  for (int n = 1; n <= 2; ++n) {
    // An argument of 1 makes the very next allocation fail; 0 leaves none to fail, so the second
    // round succeeds.
    PlatformFailAllocationAfter(n == 1 ? 1 : 0);
    UniqueGlobal g(GlobalAlloc(GPTR, 8));
    EXPECT_EQ(static_cast<bool>(g), n != 1) << n;
  }
}

}  // namespace
