// The screens' controls: their places and their own events.
#include <array>

#include "toolkit/frmMain.h"
#include "screens/Screens.h"
#include "screens/ScreensInternal.h"

namespace {

// Indexed by slot without a bounds check, so it needs an entry for every picShiori element. Plates
// are 97 high: the first spans 24 to 121, leaving 31 free before the second at 152.
constexpr std::array<int, 3> kPlateTops{24, 152, 288};

void SetFrontColour(forms::Label& label, COLORREF colour) {
  // Mouse moves keep asking for the same colour; only a real change marks the label dirty.
  if (label.ForeColor == colour) return;
  label.ForeColor = colour;
  label.MarkDirty();
}

}  // namespace

void InitScreens() {
  frmMain_t& f = frmMain();
  for (size_t i = 0; i < f.picShiori.size(); ++i) {
    forms::PictureBox& plate = f.picShiori[i];
    plate.Move(16, kPlateTops[i], 600, 97);
    // Captured by value, since the handlers run long after this loop's index is gone.
    const int slot = static_cast<int>(i);
    plate.Click = [slot] { PickBookmark(slot); };
    plate.MouseMove = [slot](int, int, int, int) { DrawBookmarkPlate(slot, kHighlight); };
  }
  for (forms::Label& l : f.lblPrev) {
    l.Font = forms::FontSpec{u"ＭＳ ゴシック", 18.0, false};
    l.Click = [] { LeaveScreen(); };
    l.MouseMove = [](int, int, int, int) { SetFrontColour(frmMain().lblPrev[1], kHighlight); };
  }

  const forms::FontSpec linerFont{u"ＭＳ ゴシック", 14.25, false};
  f.txtLiner.SetFont(linerFont);
  f.txtLiner.Move(16, 8, 297, 377);
  f.cmbLiner.SetFont(linerFont);
  f.cmbLiner.Move(328, 8, 283, 0);
  f.cmbLiner.Click = [] { ShowLinerEntry(); };
  f.imgStaff.Move(328, 40);
  // Undoes the highlight that lblPrev's own MouseMove sets, once the pointer is over the liner
  // text or picture.
  const auto backLabelWhite = [](int, int, int, int) {
    SetFrontColour(frmMain().lblPrev[1], forms::vbWhite);
  };
  f.txtLiner.MouseMove = backLabelWhite;
  f.imgStaff.MouseMove = backLabelWhite;

  WireMap();
}
