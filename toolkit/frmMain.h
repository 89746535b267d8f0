// The main window: the game-screen controls, its timers and menus. Behaviour is filled in by the
// subsystems; this file only fixes names, kinds and parents. The player state lives in the engine
// (engine/PlayerState.h).
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "toolkit/NativeControls.h"
#include "toolkit/forms.h"

using int16 = int16_t;

class frmMainWindow;  // the Qt side (presenting widget, menus), shell only

struct frmMain_t {
  frmMain_t();
  ~frmMain_t();

  // ---- window properties ----
  core::String Caption;
  COLORREF BackColor = forms::vbBlack;
  int ClientWidth = 640, ClientHeight = 480;
  forms::FontSpec Font;  // "ＭＳ ゴシック" 18 pt
  COLORREF ForeColor = forms::vbWhite;
  bool Loaded = false;
  // Alt+Enter or F11 show the other display than the one chosen at start (blnFullScreen).
  bool DisplayToggled = false;

  // The client area: root of the composited game screen.
  struct ClientArea : forms::Control {
    ClientArea() : forms::Control(u"frmMain") {}
    void Paint(core::Picture&, core::Point) const override {}
  } Client;

  // ---- surfaces (graphics) ----
  forms::PictureBox MainPicture{u"MainPicture", 640, 480};
  forms::PictureBox Master{u"Master"};
  forms::PictureBox PicChr{u"PicChr"};
  forms::PictureBox Brush{u"Brush", 8, 8};
  forms::PictureBox Pattern{u"Pattern", 128, 16};
  forms::PictureBox Masking{u"Masking", 128, 16};
  forms::PictureBox PicScroll{u"PicScroll"};
  forms::PictureBox PicEndBrush{u"PicEndBrush"};
  forms::PictureBox PicEndMask{u"PicEndMask"};

  // ---- children of MainPicture, bottom to top ----
  forms::PictureBox PicMapView{u"PicMapView"};
  forms::PictureBox PicMapText{u"PicMapText"};
  forms::ImageBox imgStaff{u"imgStaff"};
  std::array<forms::PictureBox, 3> picShiori{forms::PictureBox{u"picShiori(0)"},
                                             forms::PictureBox{u"picShiori(1)"},
                                             forms::PictureBox{u"picShiori(2)"}};
  forms::PictureBox PicDate{u"PicDate", 110, 60};
  forms::Label lblDate{u"lblDate"};
  forms::Label lblYoubi{u"lblYoubi"};

  // Choice window with its own border strips (index 1) and the three label pairs.
  forms::PictureBox PicSelect{u"PicSelect", 608, 120};
  std::array<forms::Label, 2> lblSelect1{forms::Label{u"lblSelect1(0)"}, forms::Label{u"lblSelect1(1)"}};
  std::array<forms::Label, 2> lblSelect2{forms::Label{u"lblSelect2(0)"}, forms::Label{u"lblSelect2(1)"}};
  std::array<forms::Label, 2> lblSelect3{forms::Label{u"lblSelect3(0)"}, forms::Label{u"lblSelect3(1)"}};

  // Name plate.
  forms::PictureBox PicName{u"PicName", 155, 35};
  std::array<forms::Label, 2> lblPicName{forms::Label{u"lblPicName(0)"}, forms::Label{u"lblPicName(1)"}};

  // Message window with its border strips (index 0), the fast-text label and the page marker.
  forms::PictureBox PicText{u"PicText", 608, 120};
  std::array<forms::PictureBox, 2> PicLeft{forms::PictureBox{u"PicLeft(0)"},
                                           forms::PictureBox{u"PicLeft(1)"}};
  std::array<forms::PictureBox, 2> PicRight{forms::PictureBox{u"PicRight(0)"},
                                            forms::PictureBox{u"PicRight(1)"}};
  std::array<forms::PictureBox, 2> PicTop{forms::PictureBox{u"PicTop(0)"}, forms::PictureBox{u"PicTop(1)"}};
  std::array<forms::PictureBox, 2> PicUnder{forms::PictureBox{u"PicUnder(0)"},
                                            forms::PictureBox{u"PicUnder(1)"}};
  forms::Label lblAddText{u"lblAddText"};
  std::array<forms::Label, 2> lblNext{forms::Label{u"lblNext(0)"}, forms::Label{u"lblNext(1)"}};

  // Liner notes: the entry list on the game screen, the text box on the client area (above it).
  forms::ComboBox cmbLiner{u"cmbLiner"};
  forms::TextBox txtLiner{u"txtLiner"};

  // Quit overlay and the back label of the screens.
  std::array<forms::Label, 2> lblExit{forms::Label{u"lblExit(0)"}, forms::Label{u"lblExit(1)"}};
  std::array<forms::Label, 2> lblPrev{forms::Label{u"lblPrev(0)"}, forms::Label{u"lblPrev(1)"}};

  // ---- timers ----
  forms::Timer tmrText{u"tmrText", 3};
  forms::Timer tmrNext{u"tmrNext", 300};
  forms::Timer tmrGcls{u"tmrGcls", 40};
  forms::Timer tmrMidiChk{u"tmrMidiChk", 1000};
  forms::Timer tmrLogo{u"tmrLogo", 1};
  forms::Timer tmrDemo{u"tmrDemo", 2000};

  // ---- menus ----
  forms::MenuItem mnuSys{u"mnuSys"};
  forms::MenuItem mnuSave{u"mnuSave"};
  forms::MenuItem mnuLoad{u"mnuLoad"};
  forms::MenuItem mnuOption{u"mnuOption"};
  forms::MenuItem mnuFont{u"mnuFont"};
  forms::MenuItem mnuTxtSpeed{u"mnuTxtSpeed", u"文字表示を速くする"};
  forms::MenuItem mnuEnd{u"mnuEnd"};
  forms::MenuItem mnuHelp{u"mnuHelp"};
  forms::MenuItem mnuWeb{u"mnuWeb", u"KES ﾎｰﾑﾍﾟｰｼﾞ"};
  forms::MenuItem mnukaihatu{u"mnukaihatu", u"開発室より愛をこめて"};
  forms::MenuItem mnuAbout{u"mnuAbout"};
  forms::MenuItem mnuSep1{u"mnuSep1", u"-"};
  forms::MenuItem mnuSep2{u"mnuSep2", u"-"};
  // The menu bar's top-level entries, in order.
  std::array<forms::MenuItem*, 4> Menus{&mnuSys, &mnuHelp, &mnuLoad, &mnuSave};

  // ---- window events (set by the shell) ----
  std::function<void(int keyCode, int shift)> KeyDown;  // seen before the controls
  std::function<void(int notches)> MouseWheel;          // > 0 away from the user (up)
  std::function<void(bool& cancel)> Unload;

  // When true, closing the main window asks no question (the fatal reports and every forced way
  // out set it first).
  bool blnForceQuit = false;

  // Closes the main window: runs Unload (which may cancel) and, unless cancelled, the shutdown;
  // does not return when the program ends. `endCode` is the exit status the shutdown ends the
  // process with (a fatal report passes non-zero).
  void Close(int endCode = 0);
  int EndCode() const { return endCode_; }
  // A close is under way: the quit question is open, or the shutdown runs.
  bool Closing() const { return closing_; }

  // The Qt window presenting this one (windowed runs only; null headless and in tests).
  frmMainWindow* Window = nullptr;

 private:
  bool closing_ = false;
  int endCode_ = 0;
};

// The one main window of the program (created by the shell, or by a test fixture).
frmMain_t& frmMain();
bool frmMainExists();
void CreateMainWindow();   // builds the control tree and its default properties
void DestroyMainWindow();  // tests only

// Moves the mouse pointer to (x, y) of the game screen, wherever the screen stands in the window.
void MoveCursorTo(int x, int y);
