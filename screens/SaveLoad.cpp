// The save and load screen (SAVE, LOAD) and the back label shared with the liner notes.
#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "engine/operations.h"
#include "toolkit/frmMain.h"
#include "screens/Bookmarks.h"
#include "screens/Screens.h"
#include "screens/ScreensInternal.h"
#include "toolkit/VexelDLL.h"
#include "toolkit/qt/CoreQt.h"
#include "sound/Sound.h"

namespace {

constexpr int32_t kDarken = 100;
constexpr uint32_t kFadeStepMs = 10;
constexpr int kPlateWidth = 600;

}  // namespace

void DrawPlateLayer(forms::PictureBox& plate, int slot,
                    const std::optional<std::chrono::sys_seconds>& datShioriTime, COLORREF colour,
                    int inset) {
  const int outset = 6 - inset;
  plate.ForeColor = colour;
  plate.DrawBox(inset, inset, plate.Width() - outset, plate.Height() - outset, colour, false);
  // Drawn straight over the last caption: only its colour changes.
  plate.CurrentX = 36 + inset;
  plate.CurrentY = 16 + inset;
  plate.Print(coreqt::ToQString(bookmarks::PlateCaption(slot, datShioriTime)));
}

void ShowBookmarkScreen() {
  frmMain_t& f = frmMain();
  Player().screen = Screen::bookmarks;
  f.PicDate.SetVisible(false);
  f.PicText.SetVisible(false);
  f.PicName.SetVisible(false);
  LoadContentPicture(f.Master, u"tirumap");
  forms::PictureBox& screen = f.MainPicture;
  const int w = screen.Width(), h = screen.Height();
  BitBlt(screen.hDC(), 0, 0, w, h, f.Master.hDC(), 0, 0, SRCCOPY);
  VexelDLL::VxlColorBlt(screen.hWnd(), screen.hDC(), w, h, kDarken);
  screen.Refresh();
  const core::String dir = bookmarks::SaveDirectory();
  for (int i = 0; i < bookmarks::kSlots; ++i) {
    forms::PictureBox& plate = f.picShiori[static_cast<size_t>(i)];
    plate.Resize(kPlateWidth, plate.Height());
    const std::optional<bookmarks::Time> datShioriTime = GetFileDate(dir + bookmarks::SlotFileName(i));
    // The plate's background is the darkened screen under it.
    BitBlt(plate.hDC(), 0, 0, plate.Width(), plate.Height(), screen.hDC(), plate.Left, plate.Top, SRCCOPY);
    DrawPlateLayer(plate, i, datShioriTime, forms::vbBlack, 4);
    DrawPlateLayer(plate, i, datShioriTime, forms::vbWhite, 2);
    plate.SetVisible(true);
    plate.Refresh();
  }
  if (!Player().blnLoadMode) {
    f.lblPrev[0].SetVisible(true);
    f.lblPrev[1].SetVisible(true);
  }
}

void PickBookmark(int index) {
  if (index < 0 || index >= bookmarks::kSlots) return;
  frmMain_t& f = frmMain();
  if (!Player().blnShioriMode()) return;
  const core::String name = bookmarks::SlotFileName(index);
  if (!Player().blnLoadMode) {
    if (forms::MsgBox(u"保存してよろしいですか？", forms::vbOKCancel) != forms::vbOK) return;
    Player().intSaveMark = 1;
    // A failed write has told the player why; the screen stays as it was.
    if (!WriteBookmark(name)) return;
    ShowBookmarkScreen();
    return;
  }
  if (forms::MsgBox(u"ロードしてよろしいですか？", forms::vbOKCancel) != forms::vbOK) return;
  // A slot that cannot be read leaves the flags and the screen as they are.
  if (!ReadBookmark(name)) return;
  Player().blnLoadMode = false;
  for (forms::PictureBox& plate : f.picShiori) plate.SetVisible(false);
  forms::PictureBox& screen = f.MainPicture;
  VexelDLL::VxlFeedOut(screen.hWnd(), screen.hDC(), screen.Width(), screen.Height(), kFadeStepMs, 1);
  Player().Leave(Screen::bookmarks);
  // Days 0 and 1 resume on day 1, any later day on itself, after the date step below.
  uint8_t& day = Player().bytFlag[255];
  if (day < 2) day = 1;
  --day;
  StepDate();
  core::String argument = u"morning.scn|load";
  RunCommand(u"SCN", argument);
}

void LeaveScreen() {
  frmMain_t& f = frmMain();
  for (forms::Control* c : std::initializer_list<forms::Control*>{&f.cmbLiner, &f.txtLiner, &f.imgStaff,
                                                                  &f.lblPrev[0], &f.lblPrev[1]}) {
    c->SetVisible(false);
  }
  for (forms::PictureBox& plate : f.picShiori) plate.SetVisible(false);
  forms::PictureBox& screen = f.MainPicture;
  VexelDLL::VxlFeedOut(screen.hWnd(), screen.hDC(), screen.Width(), screen.Height(), kFadeStepMs, 1);
  StopMusic();
  CloseMusic();
  Player().Leave(Screen::liner);
  Player().Leave(Screen::bookmarks);
}
