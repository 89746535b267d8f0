// The choice window: three rows prepared by SELECT1-3, shown by SELECT3, picked with the mouse or
// the keys; the pick jumps to the row's label and reads on.
#include "message/Choices.h"

#include <array>

#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "engine/operations.h"
#include "toolkit/qt/CoreQt.h"
#include "toolkit/frmMain.h"
#include "message/MessageWindow.h"

namespace {

constexpr int kRowHeight = 25;
// The pointer lands this far into a row's shadow label.
constexpr int kPointerInset = 19;

std::array<forms::Label, 2>& Row(int n) {
  frmMain_t& f = frmMain();
  return n == 1 ? f.lblSelect1 : n == 2 ? f.lblSelect2 : f.lblSelect3;
}

core::String& RowLabel(int n) {
  PlayerState& g = Player();
  return n == 1 ? g.strSelLabel1 : n == 2 ? g.strSelLabel2 : g.strSelLabel3;
}

// bytKeySel while choosing: 2 the first row, 3 the second, 1 the third.
int RowOfKeySel(uint8_t sel) { return sel == 2 ? 1 : sel == 3 ? 2 : sel == 1 ? 3 : 0; }
uint8_t KeySelOfRow(int row) { return static_cast<uint8_t>(row == 1 ? 2 : row == 2 ? 3 : 1); }

void SetFrontColour(forms::Label& front, COLORREF colour) {
  if (front.ForeColor == colour) return;
  front.ForeColor = colour;
  front.MarkDirty();
}

}  // namespace

void SetChoice(int index, const core::String& caption, const core::String& label) {
  if (index < 1 || index > 3) return;
  RowLabel(index) = label;
  for (forms::Label& l : Row(index)) l.SetCaption(caption);
}

void ShowChoices() {
  frmMain_t& f = frmMain();
  DrawFramedWindow(f.PicSelect);
  f.PicSelect.SetVisible(true);
  Player().screen = Screen::choosing;
  SyncChoiceWithCursor();
}

void SyncChoiceWithCursor() {
  const std::optional<QPoint> at = forms::PointerPos();
  if (!at) return;
  frmMain_t& f = frmMain();
  const forms::PictureBox& w = f.PicSelect;
  if (at->x() < w.Left || at->x() > w.Left + w.Width()) return;
  for (int row = 1; row <= 3; ++row) {
    const int top = w.Top + Row(row)[0].Top;
    if (at->y() >= top && at->y() <= top + kRowHeight) {
      Player().bytKeySel = KeySelOfRow(row);
      return;
    }
  }
}

void HighlightChoice(int row) {
  for (int n = 1; n <= 3; ++n) SetFrontColour(Row(n)[1], n == row ? kHighlightColour : forms::vbWhite);
}

void MoveCursorToChoice(int left, int top) {
  const forms::PictureBox& w = frmMain().PicSelect;
  MoveCursorTo(w.Left + left + kPointerInset, w.Top + top + kPointerInset);
}

void StepChoice(bool down) {
  const int row = RowOfKeySel(Player().bytKeySel);
  // Up: none or the second row -> first, third -> second, first -> third. Down: none or the
  // third -> first, first -> second, second -> third.
  int next = 0;
  if (down) {
    next = row == 0 || row == 3 ? 1 : row + 1;
  } else {
    next = row == 0 || row == 2 ? 1 : row == 3 ? 2 : 3;
  }
  Player().bytKeySel = KeySelOfRow(next);
  const forms::Label& shadow = Row(next)[0];
  MoveCursorToChoice(shadow.Left, shadow.Top);
}

void TakeSelectedChoice() {
  const int row = RowOfKeySel(Player().bytKeySel);
  if (row != 0) TakeChoice(row);
}

void TakeChoice(int n) {
  if (n < 1 || n > 3) return;
  frmMain_t& f = frmMain();
  FindLabel(RowLabel(n));
  Player().Leave(Screen::choosing);
  f.PicSelect.SetVisible(false);
  ReadNextLine();
}

void WireChoices() {
  for (int n = 1; n <= 3; ++n) {
    for (forms::Label& l : Row(n)) {
      l.Click = [n] { TakeChoice(n); };
      l.MouseMove = [n](int, int, int, int) { HighlightChoice(n); };
    }
  }
}
