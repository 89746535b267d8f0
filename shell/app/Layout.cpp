// The start-up layout of the game screen's controls.
#include "shell/app/Startup.h"

#include "toolkit/frmMain.h"

void LayoutMainWindow() {
  frmMain_t& f = frmMain();

  // MainPicture fills the client area; everything below measures from it.
  f.MainPicture.Move(0, 0, f.ClientWidth, f.ClientHeight);
  const int W = f.MainPicture.Width();
  const int H = f.MainPicture.Height();

  f.Brush.Resize(8, 8);
  f.PicText.Move((W - 608) / 2, 312, 608, 120);
  f.PicSelect.Move((W - 608) / 2, 105, 608, 120);
  f.PicMapText.Move(W - 210, H - 127);  // its size comes from its picture
  f.PicName.Move(f.PicText.Left, 270, 155, 35);

  const int row = f.PicText.Width();
  f.lblSelect1[0].Move(9, 16, row, 25);
  f.lblSelect1[1].Move(7, 14, row, 25);
  f.lblSelect2[0].Move(9, 48, row, 25);
  f.lblSelect2[1].Move(7, 46, row, 25);
  f.lblSelect3[0].Move(9, 80, row, 25);
  f.lblSelect3[1].Move(7, 78, row, 25);

  f.lblAddText.Move(9, 9, f.PicText.Width() - 9, f.PicText.Height() - 9);
  f.lblPicName[1].Move(3, 3, f.PicName.Width() - 3, f.PicName.Height() - 3);
  f.lblPicName[0].Move(5, 5, f.PicName.Width() - 3, f.PicName.Height() - 3);

  // The quit label is as wide as its caption and 25 high, centred; the front copy 2 up and left.
  forms::Label& shadow = f.lblExit[0];
  shadow.Resize(shadow.CaptionWidth(), 25);
  shadow.Move((W - shadow.Width()) / 2, (H - 25) / 2);
  forms::Label& front = f.lblExit[1];
  front.Move(shadow.Left - 2, shadow.Top - 2, front.CaptionWidth(), 25);

  f.PicDate.Move(W - f.PicDate.Width() - 10, 10);
}
