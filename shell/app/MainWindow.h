// The Qt side of the main window: the game screen presented scaled (window scale and device-pixel
// ratio in a window, a whole factor or the full height centred on black in full screen), the menu
// bar built from the window's menu items, and mouse and keys routed to the controls in game-screen
// pixels.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

struct frmMain_t;
class QMenu;
class QMenuBar;
class QPainter;
class GameView;

// Where the 640x480 game screen stands in the view and how large its pixels are.
struct ViewGeometry {
  QRectF game;         // in the view's logical pixels
  double scale = 1.0;  // logical pixels per game pixel
  double dpr = 1.0;    // device pixels per logical pixel
  bool smooth = false;
};
// Window mode: at its natural size (or an empty `view`) the view is the game screen, `windowScale`
// logical pixels per game pixel (the device-pixel ratio scales it further by itself); resized, the
// game screen is centred at the largest whole factor that fits (any factor when smooth). Full screen: the
// view is the screen, the game screen centred at the largest whole factor of device pixels that fits (a
// fraction when the screen is smaller), or filling the height.
ViewGeometry ComputeViewGeometry(bool fullScreen, QSizeF view, double dpr, int windowScale, bool fillHeight,
                                 bool smooth);
// The one mapping both ways: a view point to the game pixel under it (outside the game screen
// when the point is in a margin), and a game pixel to the view point at its centre.
QPoint ViewToGamePixel(const ViewGeometry& g, QPointF viewPoint);
QPointF GamePixelToView(const ViewGeometry& g, QPoint pixel);

// Scales the `source` part of `frame` by the whole factor k into `out`, whose (0, 0) is the game
// screen's top-left: out pixel (x, y) is frame pixel (x / k, y / k).
void ScaleWhole(const QImage& frame, const QRect& source, int k, QImage& out);
// The `part` of `out` (device pixels of the game screen scaled by `factor`), each pixel the frame
// pixel under its centre.
void ScaleNearest(const QImage& frame, const QRect& part, double factor, QImage& out);

// Paints `area` of the view: black margins, the game screen's frame through the geometry (whole
// factors by ScaleWhole into `cache`, at device resolution).
void PaintGameScreen(QPainter& p, const QRect& area, const ViewGeometry& g, const QImage& frame,
                     QImage& cache);

class frmMainWindow : public QWidget {
 public:
  explicit frmMainWindow(frmMain_t& form);
  ~frmMainWindow() override;
  // Shows the changed part of the screen's frame at once.
  void Present(const QRect& changed);
  // Menu items are plain data: their state is copied to the Qt menus when they open and every
  // few milliseconds for the bar itself.
  void SyncMenus();
  // The one mapping between game-screen pixels and the desktop that the pointer and replayed input
  // use, wherever the game screen stands in the window.
  QPoint GameToGlobal(QPoint gamePixel) const;
  QPoint GlobalToGame(QPoint global) const;
  void SetPointerShape(int shape);  // forms::vbDefault or forms::vbHourglass
  // Window or full screen as the display state says; lays out bar and game screen again.
  void ApplyDisplay();
  // After a switch to full screen while shown: the window takes the whole screen itself, where no
  // window manager does it for the full-screen state (a bare X server).
  void CoverScreen();
  QWidget* View() const;
  QMenuBar* MenuBar() const;
  // Opens the first menu of the bar that shows one, for the keys (or a controller) to go on in.
  void OpenFirstMenu();
  // A short notice in the title bar, beside the caption (never on the game screen).
  void ShowNotice(const QString& text);
  QString Notice() const { return notice_; }
  ViewGeometry Geometry() const;
  // Once shown, with its frame known: a window opened at a stored size stays within the screen.
  void KeepStoredSizeOnScreen();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Relayout();
  // windowView_, cut to the screen's free area when it came from the stored size.
  QSize StoredViewOnScreen(int barHeight) const;
  frmMain_t& form_;
  QMenuBar* bar_ = nullptr;    // owned by this widget
  GameView* view_ = nullptr;   // owned by this widget
  std::vector<QMenu*> menus_;  // owned by the bar
  QTimer menuSync_;
  bool barShown_ = true;
  QSize windowView_;         // the game area of the window in window mode, logical pixels
  bool storedView_ = false;  // windowView_ is the stored WindowSize, not resized since
  QString notice_;           // shown after the caption in the title bar for a moment
  QTimer noticeTimer_;
  bool inRelayout_ = false;
};

// Creates and shows the window (not in headless runs); presents every frame from then on.
void ShowMainWindowOnScreen();
// Headless runs make the window too (on the offscreen platform) when input is to be replayed.
void ShowWindowWhenHeadless(bool on);
// Closes and deletes it (before the process exits).
void DestroyMainWindowOnScreen();
// Applies the display state (full screen, caption) to the shown window, if there is one.
void ApplyDisplayToWindow();
// CoverScreen on the shown window.
void CoverScreenWithWindow();
// The shown window (null headless and in tests).
frmMainWindow* MainQtWindowOnScreen();
// OpenFirstMenu on the shown window; nothing without one.
void OpenMenuOfWindow();
// ShowNotice on the shown window; nothing without one.
void ShowWindowNotice(const QString& text);
// The shown window's title and menus brought up to date at once (they follow every 50 ms anyway).
void RefreshWindowTitle();

// True while the key being handled is the window system's repeat of a key held down.
bool KeyEventRepeats();
// Who hears a key let go (its virtual-key code; not the window system's repeats); 0 when the
// window loses the keyboard, so that no key stays held down in the program's eyes.
void SetKeyUpHandler(std::function<void(int key)> handler);

// Windows virtual-key code of a Qt key event's key (0 when there is none).
int VirtualKeyOf(int qtKey, bool keypad);
