// Menu items: each opens a dialog, closes the main window or hands a document to the desktop.
#include "shell/app/Menus.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "engine/TextLoad.h"
#include "toolkit/frmMain.h"
#include "shell/app/Dialogs.h"
#include "shell/app/MainWindow.h"

#ifndef TIRU_HOME_PAGE
#define TIRU_HOME_PAGE ""
#endif

void OpenDocument(const QString& url) {
  forms::Trace(QStringLiteral("open"), url);
  if (forms::App::Headless()) return;
  QDesktopServices::openUrl(QUrl(url));  // the result is not examined, as before
}

QString HomePageAddress() {
  const QString configured = QString::fromUtf8(TIRU_HOME_PAGE);
  if (!configured.isEmpty()) return configured;
  const QString dir =
      QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath() : QString();
  return QUrl::fromLocalFile(QDir(dir).filePath(QStringLiteral("README.md"))).toString();
}

void WireMenus(frmMain_t& f) {
  f.mnuEnd.Click = [] { frmMain().Close(); };  // asks "終了しますか？" first
  f.mnuOption.Click = [] { ShowOptionsDialog(); };
  f.mnuFont.Click = [] {
    frmMainWindow* w = MainQtWindowOnScreen();
    if (w != nullptr) w->setCursor(Qt::WaitCursor);
    ShowFontDialog();
    if (w != nullptr) w->unsetCursor();
  };
  f.mnuAbout.Click = [] { ShowAboutBox(); };
  f.mnuWeb.Click = [] { OpenDocument(HomePageAddress()); };
  f.mnukaihatu.Click = [] {
    // A content name like any other: looked up in the content directory only; missing opens nothing.
    const QString name = QStringLiteral("index.htm");
    if (!FileExists(name)) {
      forms::Trace(QStringLiteral("open"), QStringLiteral("index.htm missing"));
      return;
    }
    OpenDocument(QUrl::fromLocalFile(QFileInfo(ResolvePath(name)).absoluteFilePath()).toString());
  };
}
