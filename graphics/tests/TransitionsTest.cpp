// GCLS and the tmrGcls state machine: frames, tick counts and what each mode leaves alone.
#include "engine/PlayerState.h"
#include "engine/operations.h"
#include "graphics/Surfaces.h"
#include "graphics/tests/GraphicsFixture.h"

namespace gfxtest {
namespace {

// Blue stays within 0x40 to 0x43 here and is 0x07 in New, so the two pictures differ at every
// pixel. Old(1, 1) is 0x0A0541.
Rgb Old(int x, int y) { return 0x0A0000u * (x % 13) + 0x0500u * (y % 31) + 0x40u + (x & 3); }
Rgb New(int x, int y) { return 0xFF0000u - 0x010000u * (x % 97) + 0x0300u * (y % 17) + 0x07u; }
// Subtracts from each channel separately and stops at 0, so nothing borrows from the next channel:
// 0x0A0541 darkened by 60 is 0x000005.
Rgb Darker(Rgb c, int by) {
  Rgb out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int v = static_cast<int>((c >> shift) & 0xFF) - by;
    out |= static_cast<Rgb>(v > 0 ? v : 0) << shift;
  }
  return out;
}

class TransitionsTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    AddPicture("new16.bmp", 16, 16, New);
    AddPicture("new640.bmp", 640, 4, New);
    AddPicture("old16.bmp", 16, 16, Old);
  }
  // Drives tmrGcls through the scheduler in virtual time until the transition has ended.
  int RunTransition() {
    // Swaps in a Tick handler that counts and then calls the real one. Time moves 1 ms per round,
    // so a frame's time is exact to the millisecond, and the 10000 rounds bound a transition that
    // never ends.
    int ticks = 0;
    const std::function<void()> tick = f().tmrGcls.Tick;
    f().tmrGcls.Tick = [&] {
      ++ticks;
      tick();
    };
    for (int ms = 0; ms < 10000 && (Player().intGclsType != 0 || f().tmrGcls.Enabled()); ++ms) {
      PlatformAdvanceClock(1);
      forms::App::DoEvents();
    }
    // The counting handler refers to locals of this function, so the real one has to be back
    // before returning.
    f().tmrGcls.Tick = tick;
    return ticks;
  }
  // Calls the Timer event directly until the transition has ended.
  int TickToEnd() {
    int ticks = 0;
    // Both conditions are needed: the transition is over only when the type is 0 and the timer is
    // off. The cap keeps a stuck one from hanging the test.
    while ((Player().intGclsType != 0 || f().tmrGcls.Enabled()) && ticks < 1000) {
      f().tmrGcls.Tick();
      ++ticks;
    }
    return ticks;
  }
};

TEST_F(TransitionsTest, DitherDissolveShowsEveryOtherPatternThenTheExactPicture) {
  f().PicText.SetVisible(true);
  f().PicSelect.SetVisible(true);
  UseScreen(16, 16, Old);
  const DWORD start = timeGetTime();
  GclsCommand("4", "new16");
  EXPECT_EQ(Player().intGclsType, 9);
  EXPECT_TRUE(f().tmrGcls.Enabled());
  // The command itself has already copied the old screen to the back buffer, before any tick.
  EXPECT_EQ(0, Mismatches(BackBuffer(), Old, "saved screen"));

  EXPECT_EQ(RunTransition(), 10);
  ASSERT_EQ(frames_.size(), 10u);
  EXPECT_EQ(0, Mismatches(frames_[0].screen, Old, "first tick"));
  // Frames 1 to 8 use patterns 0, 2, up to 14. Pattern 14 still has 4 white pixels in each 8x8
  // cell, so a tenth tick is needed to show the whole picture.
  for (int j = 1; j <= 8; ++j) {
    const int c = 2 * (j - 1);
    SCOPED_TRACE("pattern " + std::to_string(c));
    EXPECT_EQ(0, Mismatches(frames_[j].screen,
                            [c](int x, int y) { return PatternBlack(c, x, y) ? New(x, y) : Old(x, y); }));
  }
  EXPECT_EQ(0, Mismatches(frames_[9].screen, New, "last tick"));
  // The first frame comes one 40 ms interval after the command, the tenth at 400 ms.
  for (size_t j = 0; j < frames_.size(); ++j) EXPECT_EQ(frames_[j].at - start, 40 * (j + 1));
  EXPECT_EQ(Player().intGclsType, 0);
  EXPECT_FALSE(f().PicText.Visible());
  EXPECT_FALSE(f().PicSelect.Visible());
}

TEST_F(TransitionsTest, StripWipeCoversInterleavedBandsFromBothSidesIn66Ticks) {
  UseScreen(640, 4, Old);
  GclsCommand("5", "new640");
  EXPECT_EQ(Player().intGclsType, 10);
  for (int i = 0; i < 33; ++i) f().tmrGcls.Tick();  // the first tick and 32 frames
  // Left strips cover [10k, 10k + 5) for k < 32, right ones [10k + 5, 10k + 10) for k >= 32.
  EXPECT_EQ(0, Mismatches(ScreenImage(), [](int x, int y) {
              // Halfway, x = 319 (k 31, right half) and x = 324 (k 32, left half) are still old,
              // while x = 314 and x = 325 are already new.
              const int k = x / 10;
              const bool left = x % 10 < 5;
              return (left && k < 32) || (!left && k >= 32) ? New(x, y) : Old(x, y);
            }));
  // Ticks 34 to 65 bring the other 32 frames; with the closing tick that makes the 66 frames
  // counted below.
  for (int i = 33; i < 65; ++i) f().tmrGcls.Tick();
  EXPECT_EQ(0, Mismatches(ScreenImage(), New, "after 64 frames"));
  EXPECT_EQ(Player().intGclsType, 20);  // one more tick ends it
  EXPECT_EQ(TickToEnd(), 1);
  EXPECT_EQ(Player().intGclsType, 0);
  EXPECT_FALSE(f().tmrGcls.Enabled());
  EXPECT_EQ(frames_.size(), 66u);
}

TEST_F(TransitionsTest, BlindsWipeRevealsOneColumnPerCellInEightFrames) {
  UseScreen(640, 4, Old);
  f().PicText.SetVisible(true);
  f().PicName.SetVisible(true);
  GclsCommand("6", "new640");
  // No tick is driven here: all eight frames are presented before the command returns.
  ASSERT_EQ(frames_.size(), 8u);
  for (int i = 1; i <= 8; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    // Frame 3 shows columns 0 to 2, 8 to 10 and so on; frame 8 has every column.
    EXPECT_EQ(0, Mismatches(frames_[i - 1].screen,
                            [i](int x, int y) { return x % 8 < i ? New(x, y) : Old(x, y); }));
  }
  EXPECT_FALSE(f().PicText.Visible());
  EXPECT_FALSE(f().PicName.Visible());
  EXPECT_EQ(Player().intGclsType, 0);
  EXPECT_FALSE(f().tmrGcls.Enabled());
}

// Fades run inside one tick after the first; modes 0, 1 and 3 never look at the picture.
TEST_F(TransitionsTest, ClearsAndFadesEndOnTheirColourAndLeaveMasterAloneUnlessTheyLoadIt) {
  struct Row {
    const char* mode;
    const char* picture;
    int ticks;
    bool showsNew;  // ends on the new picture, else on `colour`
    Rgb colour;
  };
  // No picture called "absent" is ever written, so those rows would show it if the mode depended
  // on loading one. Mode 0 takes 0 ticks because it finishes inside the command.
  const std::array<Row, 5> rows = {{
      {"0", "absent", 0, false, 0xFFFFFF},
      {"1", "absent", 2, false, 0x000000},
      {"3", "absent", 2, false, 0xFFFFFF},
      {"3", "", 2, false, 0xFFFFFF},
      {"2", "new16", 2, true, 0},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("GCLS ") + row.mode + "|" + row.picture);
    UseScreen(16, 16, Old);
    // Reloaded for each row, so that a Master still equal to Old proves the mode did not touch it.
    f().Master.LoadPicture(content_.filePath("old16.bmp"));
    GclsCommand(row.mode, row.picture);
    EXPECT_EQ(TickToEnd(), row.ticks);
    EXPECT_EQ(
        0, Mismatches(ScreenImage(), [&row](int x, int y) { return row.showsNew ? New(x, y) : row.colour; }));
    EXPECT_EQ(0, Mismatches(coreqt::ToQImage(f().Master.ImageView()), row.showsNew ? New : Old, "Master"));
  }
}

TEST_F(TransitionsTest, ModesOtherThanTheSevenDigitsDoNothing) {
  UseScreen(16, 16, Old);
  f().Master.LoadPicture(content_.filePath("old16.bmp"));
  // Near misses of valid modes: spaces around a digit, a leading zero, and a full-width zero that
  // is a digit but not the ASCII one.
  for (const char* mode : {"7", "1 ", "", " 1", "01", "０"}) {
    SCOPED_TRACE(std::string("mode '") + mode + "'");
    GclsCommand(core::String::fromUtf8(mode), "new16");
    EXPECT_EQ(Player().intGclsType, 0);
    EXPECT_FALSE(f().tmrGcls.Enabled());
    // UseScreen emptied the list, so any frame here would come from the command.
    EXPECT_TRUE(frames_.empty());
    EXPECT_EQ(0, Mismatches(ScreenImage(), Old));
    EXPECT_EQ(0, Mismatches(coreqt::ToQImage(f().Master.ImageView()), Old, "Master"));
  }
}

TEST_F(TransitionsTest, QuitOverlayDarkensBySixtyAndClosesWithOneLightenedFrame) {
  UseScreen(16, 16, Old);
  frmMain_t& w = f();
  BitBlt(Player().hBackDC, 0, 0, 16, 16, w.MainPicture.hDC(), 0, 0, SRCCOPY);  // as the right click does
  w.PicDate.SetVisible(true);
  w.lblExit[0].SetVisible(false);
  w.lblExit[1].SetVisible(false);
  Player().blnExitMenu = true;
  w.tmrGcls.SetEnabled(true);
  // The overlay is started by setting the state directly, with the timer enabled and the back
  // buffer already filled.
  Player().intGclsType = 7;
  EXPECT_EQ(TickToEnd(), 2);
  EXPECT_EQ(0, Mismatches(
                   ScreenImage(), [](int x, int y) { return Darker(Old(x, y), 60); }, "opened"));
  EXPECT_FALSE(w.PicDate.Visible());
  EXPECT_TRUE(w.lblExit[0].Visible());
  EXPECT_TRUE(w.lblExit[1].Visible());

  // The saved flags differ from what is visible now: PicText is showing but saved as hidden, and
  // PicDate was hidden by the opening but saved as visible. Closing must therefore follow the
  // flags.
  Player().blnSavedNameVisible = true;
  Player().blnSavedTextVisible = false;
  Player().blnSavedSelectVisible = true;
  Player().blnSavedDateVisible = true;
  w.PicText.SetVisible(true);
  frames_.clear();
  w.tmrGcls.SetEnabled(true);
  Player().intGclsType = 6;
  EXPECT_EQ(TickToEnd(), 3);
  ASSERT_EQ(frames_.size(), 3u);
  // The middle frame sets the low four bits of every channel, so 0x000040 at (0, 0) shows as
  // 0x0F0F4F.
  EXPECT_EQ(0, Mismatches(
                   frames_[1].screen, [](int x, int y) { return Old(x, y) | 0x0F0F0Fu; }, "flash"));
  // Darkening clamps at 0, so adding 60 back could not restore Old; the picture has to come from a
  // saved copy.
  EXPECT_EQ(0, Mismatches(ScreenImage(), Old, "closed"));
  EXPECT_FALSE(Player().blnExitMenu);
  EXPECT_TRUE(w.PicName.Visible());
  EXPECT_FALSE(w.PicText.Visible());
  EXPECT_TRUE(w.PicSelect.Visible());
  EXPECT_TRUE(w.PicDate.Visible());
  EXPECT_EQ(w.Brush.Width(), 16);

  // Brush keeps the screen size; pattern brushes still come from its top-left 8x8 pixels.
  frames_.clear();
  // The first tick shows the old screen and the second lays on pattern 0, which lets 4 new pixels
  // through in each 8x8 cell. A brush made from all 16x16 pixels would break that tiling.
  GclsCommand("4", "new16");
  w.tmrGcls.Tick();
  w.tmrGcls.Tick();
  EXPECT_EQ(0, Mismatches(
                   ScreenImage(), [](int x, int y) { return PatternBlack(0, x, y) ? New(x, y) : Old(x, y); },
                   "dissolve after the overlay"));
}

}  // namespace
}  // namespace gfxtest
