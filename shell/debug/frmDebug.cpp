#include "shell/debug/frmDebug.h"

#include <QApplication>
#include <QListWidget>

#include <array>
#include <memory>

#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "toolkit/frmMain.h"

namespace {

std::unique_ptr<frmDebug>& Window() {
  static std::unique_ptr<frmDebug> window;
  return window;
}
bool g_hooked = false;
bool g_filled = false;  // the list shows g_shown
std::array<uint8_t, 5> g_shown{};

// A widget must not outlive the application object: drop the window when it goes away.
void DropWindow() {
  Window().reset();
  g_hooked = false;
  g_filled = false;
}

}  // namespace

frmDebug::frmDebug()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("frmDebug"));
  setWindowTitle(QStringLiteral("ﾃﾞﾊﾞｯｸ ﾓﾆﾀｰ"));
  // 2220 x 2445 twips at 15 twips per pixel.
  resize(2220 / forms::App::TwipsPerPixel(), 2445 / forms::App::TwipsPerPixel());
  lstDebug.setObjectName(QStringLiteral("lstDebug"));
  lstDebug.setGeometry(8, 8, 129, 139);
  lstDebug.setFont(forms::MakeQFont(forms::FontSpec{u"ＭＳ ゴシック", 11.25, false}));
  for (int row = 0; row < 7; ++row) lstDebug.addItem(QString());
}

frmDebug* DebugMonitor() { return Window().get(); }

void UnloadDebugMonitor() {
  Window().reset();
  g_filled = false;
}

void RefreshDebugMonitor() {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;  // no widgets without one
  std::unique_ptr<frmDebug>& window = Window();
  if (!window) {
    // Load: the main window's icon, then the list is filled below.
    window = std::make_unique<frmDebug>();
    g_filled = false;
    window->setWindowIcon(QApplication::windowIcon());
    if (!g_hooked) {
      qAddPostRoutine(DropWindow);
      g_hooked = true;
    }
  }
  const std::array<uint8_t, 256>& flag = Player().bytFlag;
  // The rows depend on five flags only; when none changed since the last refresh the list
  // already reads as a rewrite would leave it.
  const std::array<uint8_t, 5> shown{flag[255], flag[15], flag[16], flag[17], flag[18]};
  if (g_filled && shown == g_shown) return;
  g_filled = true;
  g_shown = shown;
  const std::array<QString, 7> rows{
      QStringLiteral("日　付　") + QString::number(flag[255]) + QStringLiteral("日"),
      QString(),
      QStringLiteral("＜らぶり～度＞"),
      QStringLiteral("ティル　") + QString::number(flag[15]),
      QStringLiteral("千　景　") + QString::number(flag[16]),
      QStringLiteral("葉　月　") + QString::number(flag[17]),
      QStringLiteral("しずく　") + QString::number(flag[18]),
  };
  // The seven rows are rewritten in place: the same list as clearing and adding them again.
  QListWidget& list = window->lstDebug;
  for (int row = 0; row < 7; ++row) list.item(row)->setText(rows[row]);
}
