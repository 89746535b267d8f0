// The map screen (MAP): three destinations lit under the mouse or chosen with the keys; a pick
// starts the destination's scenario.
//
// Settled choice: lighting a destination clears the other two hover flags, so a pointer that
// jumps from one rectangle straight into another (a fast move skips pixels) still lights it, and
// coming back lights the first again.
#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "engine/operations.h"
#include "toolkit/frmMain.h"
#include "toolkit/qt/CoreQt.h"
#include "screens/Screens.h"
#include "screens/ScreensInternal.h"
#include "toolkit/VexelDLL.h"

namespace {

bool& HoverFlag(size_t row) {
  switch (row) {
    case 0:
      return Player().blnTownHover;
    case 1:
      return Player().blnKaihinHover;
    default:
      return Player().blnCampusHover;
  }
}

// A missing or unreadable hover picture is skipped without a message: the box keeps its last one.
void LoadQuietly(forms::PictureBox& box, const char* stem) {
  const core::String name = AddBmpExt(core::String::fromLatin1(stem));
  if (FileExists(name)) box.LoadPicture(coreqt::ToQString(ResolvePath(name)));
}

void StartDestination(const char* scenario) {
  core::String argument = core::String::fromLatin1(scenario);
  RunCommand(u"SCN", argument);
}

void HideHover() {
  frmMain_t& f = frmMain();
  f.PicMapText.SetVisible(false);
  f.PicMapView.SetVisible(false);
}

}  // namespace

void ShowMap() {
  frmMain_t& f = frmMain();
  Player().intTextPos = 0;
  f.PicText.SetVisible(false);
  f.PicName.SetVisible(false);
  LoadContentPicture(f.Master, u"map");
  f.MainPicture.SetPictureFrom(f.Master);
  Player().bytKeySel = 0;
  MoveCursorTo(0, 0);
  Player().screen = Screen::map;
}

void MapHover(int x, int y) {
  frmMain_t& f = frmMain();
  size_t row = kDestinations.size();
  for (size_t i = 0; i < kDestinations.size(); ++i) {
    const Destination& d = kDestinations[i];
    if (x >= d.left && x <= d.right && y >= d.top && y <= d.bottom) row = i;
  }
  if (row == kDestinations.size()) {
    HideHover();
    Player().blnTownHover = Player().blnKaihinHover = Player().blnCampusHover = false;
    return;
  }
  if (HoverFlag(row)) return;  // already lit
  const Destination& d = kDestinations[row];
  LoadQuietly(f.PicMapView, d.view);
  LoadQuietly(f.PicMapText, d.caption);
  forms::PictureBox& text = f.PicMapText;
  // The caption's top-left colour lets the map show through around its lettering.
  VexelDLL::VxlTransBlt(text.hDC(), f.MainPicture.hDC(), text.Width(), text.Height(), text.Left, text.Top,
                        text.hDC(), text.Width(), text.Height());
  text.SetVisible(true);
  f.PicMapView.Move(d.viewLeft, d.viewTop);
  f.PicMapView.SetVisible(true);
  for (size_t i = 0; i < kDestinations.size(); ++i) HoverFlag(i) = i == row;
}

void MapKeyStep() {
  uint8_t next = 2;  // none or campus: the town
  switch (Player().bytKeySel) {
    case 2:
      next = 1;
      break;
    case 1:
      next = 3;
      break;
    default:
      break;
  }
  for (const Destination& d : kDestinations) {
    if (d.key != next) continue;
    MoveCursorTo(d.pointerX, d.pointerY);
    Player().bytKeySel = next;
    MapHover(0, 0);
    MapHover(d.pointerX, d.pointerY);
  }
}

void MapKeyPick() {
  HideHover();
  Player().Leave(Screen::map);
  for (const Destination& d : kDestinations) {
    if (d.key == Player().bytKeySel) return StartDestination(d.scenario);
  }
  Player().screen = Screen::map;  // nothing chosen yet: the map keeps waiting
}

namespace {
// The MouseDown of PicMapView: the lit piece is picked by where it stands.
void PickByMouse(int button) {
  frmMain_t& f = frmMain();
  if (button != forms::vbLeftButton || !Player().blnMapMode()) return;
  for (const Destination& d : kDestinations) {
    if (f.PicMapView.Left != d.viewLeft) continue;
    HideHover();
    Player().Leave(Screen::map);
    return StartDestination(d.scenario);
  }
}
}  // namespace

void WireMap() {
  frmMain().PicMapView.MouseDown = [](int button, int, int, int) { PickByMouse(button); };
}
