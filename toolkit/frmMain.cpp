// The main window's control tree and default properties.
#include "toolkit/frmMain.h"

#include <memory>

namespace {

std::unique_ptr<frmMain_t>& MainWindowSlot() {
  static std::unique_ptr<frmMain_t> window;
  return window;
}

void Pair(std::array<forms::Label, 2>& pair, core::StringView caption) {
  pair[0].ForeColor = forms::vbBlack;  // the shadow
  pair[1].ForeColor = forms::vbWhite;  // the front copy
  for (forms::Label& l : pair) l.SetCaption(caption);
}

}  // namespace

frmMain_t::frmMain_t() {
  Caption = u"tiru";

  // ---- the tree on the screen, bottom to top ----
  Client.AddChild(&MainPicture);
  for (forms::Control* c : std::initializer_list<forms::Control*>{&PicMapView, &PicMapText, &imgStaff}) {
    MainPicture.AddChild(c);
  }
  for (forms::PictureBox& p : picShiori) MainPicture.AddChild(&p);
  MainPicture.AddChild(&PicDate);
  PicDate.AddChild(&lblDate);
  PicDate.AddChild(&lblYoubi);
  MainPicture.AddChild(&PicSelect);
  // The rows reach under the border strips (they are as wide as the window): the strips lie above
  // them, so a long caption ends under the frame and a click on the frame picks no row.
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &lblSelect1[0], &lblSelect1[1], &lblSelect2[0], &lblSelect2[1], &lblSelect3[0], &lblSelect3[1],
           &PicLeft[1], &PicRight[1], &PicTop[1], &PicUnder[1]}) {
    PicSelect.AddChild(c);
  }
  MainPicture.AddChild(&PicName);
  PicName.AddChild(&lblPicName[0]);
  PicName.AddChild(&lblPicName[1]);
  MainPicture.AddChild(&PicText);
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &PicLeft[0], &PicRight[0], &PicTop[0], &PicUnder[0], &lblAddText, &lblNext[0], &lblNext[1]}) {
    PicText.AddChild(c);
  }
  MainPicture.AddChild(&cmbLiner);
  for (forms::Control* c :
       std::initializer_list<forms::Control*>{&lblExit[0], &lblExit[1], &lblPrev[0], &lblPrev[1]}) {
    MainPicture.AddChild(c);
  }
  Client.AddChild(&txtLiner);  // on the client area, above the game screen

  // ---- surfaces that are never on the screen ----
  for (forms::PictureBox* p :
       {&Master, &PicChr, &Brush, &Pattern, &Masking, &PicScroll, &PicEndBrush, &PicEndMask}) {
    p->SetVisible(false);
  }
  Master.AutoSize = PicChr.AutoSize = PicScroll.AutoSize = true;
  PicEndMask.BackColor = forms::vbWindowBackground;

  // ---- the game screen's windows, all hidden at start ----
  MainPicture.BackColor = forms::vbWhite;
  MainPicture.Font = Font;
  MainPicture.ForeColor = forms::vbWhite;
  for (forms::Control* c : std::initializer_list<forms::Control*>{
           &PicMapView, &PicMapText, &imgStaff, &picShiori[0], &picShiori[1], &picShiori[2], &PicDate,
           &PicSelect, &PicName, &PicText, &cmbLiner, &txtLiner}) {
    c->SetVisible(false);
  }
  PicMapView.AutoSize = PicMapText.AutoSize = true;
  for (forms::PictureBox& p : picShiori) {
    p.DrawWidth = 2;
    p.Font = forms::FontSpec{u"ＭＳ ゴシック", 18.0, false};
  }

  // Border strips: the same places in the message window and the choice window.
  for (int i = 0; i < 2; ++i) {
    PicLeft[i].Move(0, 0, 8, 119);
    PicRight[i].Move(600, 0, 8, 119);
    PicTop[i].Move(8, 0, 600, 8);
    PicUnder[i].Move(8, 111, 600, 8);
  }

  // Message window.
  PicText.Resize(608, 120);
  PicText.ForeColor = forms::vbWhite;
  lblAddText.ForeColor = forms::vbWhite;
  lblAddText.Enabled = false;  // click-through except in fast-text mode
  lblAddText.WordWrap = true;
  const forms::FontSpec marker{u"ＭＳ Ｐゴシック", 18.0, false};
  Pair(lblNext, u"▼");
  lblNext[0].Move(576, 88, 25, 25);
  lblNext[1].Move(574, 86, 25, 25);
  for (forms::Label& l : lblNext) {
    l.Font = marker;
    l.SetVisible(false);
  }

  // Name plate and choices.
  PicName.Resize(155, 35);
  Pair(lblPicName, {});
  Pair(lblSelect1, {});
  Pair(lblSelect2, {});
  Pair(lblSelect3, {});
  PicSelect.Resize(608, 120);

  // Date plate.
  PicDate.Resize(110, 60);
  const forms::FontSpec dateFont{u"ＭＳ ゴシック", 20.25, false};
  for (forms::Label* l : {&lblDate, &lblYoubi}) {
    l->Font = dateFont;
    l->ForeColor = forms::vbHighlightText;
  }
  lblDate.Move(-5, 4, 110, 60);
  lblDate.Align = forms::Alignment::Left;
  lblYoubi.Move(-5, 29, 110, 27);
  lblYoubi.Align = forms::Alignment::Right;

  // Quit overlay and the back label.
  for (forms::Label& l : lblExit) l.AutoSize = true;
  Pair(lblExit, u"ゲームを終了する");
  Pair(lblPrev, u"もどる");
  lblPrev[1].Move(16, 398, 81, 33);
  lblPrev[0].Move(18, 400, 81, 33);
  for (auto* pair : {&lblExit, &lblPrev}) {
    for (forms::Label& l : *pair) l.SetVisible(false);
  }

  // ---- timers as the window loads ----
  tmrText.SetEnabled(true);
  tmrNext.SetEnabled(true);

  // ---- menus ----
  mnuSys.Caption = u"環境設定";
  mnuFont.Caption = u"フォントの変更";
  mnuOption.Caption = u"オプション";
  mnuEnd.Caption = u"終了";
  mnuHelp.Caption = u"ヘルプ";
  mnuAbout.Caption = u"バージョン情報";
  mnuLoad.Caption = u"ロード";
  mnuSave.Caption = u"セーブ";
  mnuSys.Items = {&mnuTxtSpeed, &mnuFont, &mnuOption, &mnuSep1, &mnuEnd};
  mnuHelp.Items = {&mnukaihatu, &mnuWeb, &mnuSep2, &mnuAbout};
  mnuTxtSpeed.Visible = false;
  mnuFont.Visible = false;
  mnuOption.Enabled = false;
  mnukaihatu.Visible = false;
  mnuLoad.Visible = false;
  mnuSave.Visible = false;

  forms::Screen::Instance().SetRoot(&Client, ClientWidth, ClientHeight, BackColor);
}

frmMain_t::~frmMain_t() {
  if (forms::Screen::Instance().Root() == &Client)
    forms::Screen::Instance().SetRoot(nullptr, 0, 0, forms::vbBlack);
}

void frmMain_t::Close(int endCode) {
  if (closing_) return;  // a second close while the question is open
  closing_ = true;
  endCode_ = endCode;
  bool cancel = false;
  try {
    if (Unload) Unload(cancel);
  } catch (...) {
    closing_ = false;
    throw;
  }
  closing_ = false;
  if (!cancel) forms::App::EndProcess(endCode);
}

frmMain_t& frmMain() { return *MainWindowSlot(); }

bool frmMainExists() { return MainWindowSlot() != nullptr; }

void CreateMainWindow() {
  MainWindowSlot().reset();
  MainWindowSlot() = std::make_unique<frmMain_t>();
}

void DestroyMainWindow() { MainWindowSlot().reset(); }

void MoveCursorTo(int x, int y) { forms::MovePointer(x, y); }
