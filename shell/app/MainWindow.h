// The Qt side of the main window: a fixed 640x480 view presenting the composed game screen, the
// menu bar built from the window's menu items, and mouse and keys routed to the controls.
#pragma once

#include <QImage>
#include <QMainWindow>
#include <QTimer>

#include <memory>

struct frmMain_t;
class QMenu;
class GameView;

class frmMainWindow : public QMainWindow {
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

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  frmMain_t& form_;
  GameView* view_ = nullptr;   // owned by the window (central widget)
  std::vector<QMenu*> menus_;  // owned by the menu bar
  QTimer menuSync_;
};

// Creates and shows the window (not in headless runs); presents every frame from then on.
void ShowMainWindowOnScreen();
// Headless runs make the window too (on the offscreen platform) when input is to be replayed.
void ShowWindowWhenHeadless(bool on);
// Closes and deletes it (before the process exits).
void DestroyMainWindowOnScreen();

// Windows virtual-key code of a Qt key event's key (0 when there is none).
int VirtualKeyOf(int qtKey, bool keypad);
