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
  QString Caption;
  COLORREF BackColor = forms::vbBlack;
  int ClientWidth = 640, ClientHeight = 480;
  forms::FontSpec Font;  // "ＭＳ ゴシック" 18 pt
  COLORREF ForeColor = forms::vbWhite;
  bool Loaded = false;
  // Alt+Enter or F11 show the other display than the one chosen at start (blnFullScreen).
  bool DisplayToggled = false;

  // The client area: root of the composited game screen.
  struct ClientArea : forms::Control {
    ClientArea() : forms::Control(QStringLiteral("frmMain")) {}
    void Paint(QImage&, QPoint) const override {}
  } Client;

  // ---- surfaces (graphics) ----
  forms::PictureBox MainPicture{QStringLiteral("MainPicture"), 640, 480};
  forms::PictureBox Master{QStringLiteral("Master")};
  forms::PictureBox PicChr{QStringLiteral("PicChr")};
  forms::PictureBox Brush{QStringLiteral("Brush"), 8, 8};
  forms::PictureBox Pattern{QStringLiteral("Pattern"), 128, 16};
  forms::PictureBox Masking{QStringLiteral("Masking"), 128, 16};
  forms::PictureBox PicScroll{QStringLiteral("PicScroll")};
  forms::PictureBox PicEndBrush{QStringLiteral("PicEndBrush")};
  forms::PictureBox PicEndMask{QStringLiteral("PicEndMask")};

  // ---- children of MainPicture, bottom to top ----
  forms::PictureBox PicMapView{QStringLiteral("PicMapView")};
  forms::PictureBox PicMapText{QStringLiteral("PicMapText")};
  forms::ImageBox imgStaff{QStringLiteral("imgStaff")};
  std::array<forms::PictureBox, 3> picShiori{forms::PictureBox{QStringLiteral("picShiori(0)")},
                                             forms::PictureBox{QStringLiteral("picShiori(1)")},
                                             forms::PictureBox{QStringLiteral("picShiori(2)")}};
  forms::PictureBox PicDate{QStringLiteral("PicDate"), 110, 60};
  forms::Label lblDate{QStringLiteral("lblDate")};
  forms::Label lblYoubi{QStringLiteral("lblYoubi")};

  // Choice window with its own border strips (index 1) and the three label pairs.
  forms::PictureBox PicSelect{QStringLiteral("PicSelect"), 608, 120};
  std::array<forms::Label, 2> lblSelect1{forms::Label{QStringLiteral("lblSelect1(0)")},
                                         forms::Label{QStringLiteral("lblSelect1(1)")}};
  std::array<forms::Label, 2> lblSelect2{forms::Label{QStringLiteral("lblSelect2(0)")},
                                         forms::Label{QStringLiteral("lblSelect2(1)")}};
  std::array<forms::Label, 2> lblSelect3{forms::Label{QStringLiteral("lblSelect3(0)")},
                                         forms::Label{QStringLiteral("lblSelect3(1)")}};

  // Name plate.
  forms::PictureBox PicName{QStringLiteral("PicName"), 155, 35};
  std::array<forms::Label, 2> lblPicName{forms::Label{QStringLiteral("lblPicName(0)")},
                                         forms::Label{QStringLiteral("lblPicName(1)")}};

  // Message window with its border strips (index 0), the fast-text label and the page marker.
  forms::PictureBox PicText{QStringLiteral("PicText"), 608, 120};
  std::array<forms::PictureBox, 2> PicLeft{forms::PictureBox{QStringLiteral("PicLeft(0)")},
                                           forms::PictureBox{QStringLiteral("PicLeft(1)")}};
  std::array<forms::PictureBox, 2> PicRight{forms::PictureBox{QStringLiteral("PicRight(0)")},
                                            forms::PictureBox{QStringLiteral("PicRight(1)")}};
  std::array<forms::PictureBox, 2> PicTop{forms::PictureBox{QStringLiteral("PicTop(0)")},
                                          forms::PictureBox{QStringLiteral("PicTop(1)")}};
  std::array<forms::PictureBox, 2> PicUnder{forms::PictureBox{QStringLiteral("PicUnder(0)")},
                                            forms::PictureBox{QStringLiteral("PicUnder(1)")}};
  forms::Label lblAddText{QStringLiteral("lblAddText")};
  std::array<forms::Label, 2> lblNext{forms::Label{QStringLiteral("lblNext(0)")},
                                      forms::Label{QStringLiteral("lblNext(1)")}};

  // Liner notes: the entry list on the game screen, the text box on the client area (above it).
  forms::ComboBox cmbLiner{QStringLiteral("cmbLiner")};
  forms::TextBox txtLiner{QStringLiteral("txtLiner")};

  // Quit overlay and the back label of the screens.
  std::array<forms::Label, 2> lblExit{forms::Label{QStringLiteral("lblExit(0)")},
                                      forms::Label{QStringLiteral("lblExit(1)")}};
  std::array<forms::Label, 2> lblPrev{forms::Label{QStringLiteral("lblPrev(0)")},
                                      forms::Label{QStringLiteral("lblPrev(1)")}};

  // ---- timers ----
  forms::Timer tmrText{QStringLiteral("tmrText"), 3};
  forms::Timer tmrNext{QStringLiteral("tmrNext"), 300};
  forms::Timer tmrGcls{QStringLiteral("tmrGcls"), 40};
  forms::Timer tmrMidiChk{QStringLiteral("tmrMidiChk"), 1000};
  forms::Timer tmrLogo{QStringLiteral("tmrLogo"), 1};
  forms::Timer tmrDemo{QStringLiteral("tmrDemo"), 2000};

  // ---- menus ----
  forms::MenuItem mnuSys{QStringLiteral("mnuSys")};
  forms::MenuItem mnuSave{QStringLiteral("mnuSave")};
  forms::MenuItem mnuLoad{QStringLiteral("mnuLoad")};
  forms::MenuItem mnuOption{QStringLiteral("mnuOption")};
  forms::MenuItem mnuFont{QStringLiteral("mnuFont")};
  forms::MenuItem mnuTxtSpeed{QStringLiteral("mnuTxtSpeed"), QStringLiteral("文字表示を速くする")};
  forms::MenuItem mnuEnd{QStringLiteral("mnuEnd")};
  forms::MenuItem mnuHelp{QStringLiteral("mnuHelp")};
  forms::MenuItem mnuWeb{QStringLiteral("mnuWeb"), QStringLiteral("KES ﾎｰﾑﾍﾟｰｼﾞ")};
  forms::MenuItem mnukaihatu{QStringLiteral("mnukaihatu"), QStringLiteral("開発室より愛をこめて")};
  forms::MenuItem mnuAbout{QStringLiteral("mnuAbout")};
  forms::MenuItem mnuSep1{QStringLiteral("mnuSep1"), QStringLiteral("-")};
  forms::MenuItem mnuSep2{QStringLiteral("mnuSep2"), QStringLiteral("-")};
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
