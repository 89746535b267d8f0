// Menu items: each opens a dialog, closes the main window or hands a document to the desktop.
#include "shell/app/Menus.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>

#include "engine/TextLoad.h"
#include "toolkit/frmMain.h"
#include "shell/app/Comforts.h"
#include "toolkit/qt/CoreQt.h"
#include "shell/app/Dialogs.h"
#include "shell/app/MainWindow.h"
#include "shell/app/Settings.h"
#include "shell/app/SettingsDialog.h"

#ifndef TIRU_HOME_PAGE
#define TIRU_HOME_PAGE ""
#endif

namespace {

// Ours, after the items the settings menu always had.
struct OwnMenuItems {
  forms::MenuItem separator{u"mnuSepOwn", u"-"};
  forms::MenuItem copyText{u"mnuCopyText", u"メッセージを自動でコピー"};
  forms::MenuItem settings{u"mnuSettings", u"詳細設定…"};
};

OwnMenuItems& OwnItems() {
  static OwnMenuItems items;
  return items;
}

}  // namespace

void SyncOwnMenuItems() { OwnItems().copyText.Checked = Own().copyText; }

void OpenDocument(const QString& url) {
  forms::Trace(QStringLiteral("open"), url);
  const QUrl address(url);
  // The desktop's opener starts even for a file that is not there and then fails where nobody
  // sees it, so a missing local file is told here, in headless runs too.
  bool opened = !address.isLocalFile() || QFileInfo(address.toLocalFile()).isFile();
  if (opened && !forms::App::Headless()) opened = QDesktopServices::openUrl(address);
  if (!opened) {
    const QString shown = address.isLocalFile() ? address.toLocalFile() : url;
    forms::MsgBox(QStringLiteral("文書を開けませんでした。") + QChar(10) + shown,
                  forms::vbOKOnly | forms::vbExclamation);
  }
}

QString HomePageFile(const QString& programDir) {
  const QDir dir(programDir);
  const QString beside = dir.filePath(QStringLiteral("guide.html"));
  if (QFileInfo(beside).isFile()) return beside;
  return QDir::cleanPath(dir.filePath(QStringLiteral("../share/doc/tiru-demo/guide.html")));
}

QString HomePageAddress() {
  const QString configured = QString::fromUtf8(TIRU_HOME_PAGE);
  if (!configured.isEmpty()) return configured;
  const QString dir =
      QCoreApplication::instance() != nullptr ? QCoreApplication::applicationDirPath() : QString();
  return QUrl::fromLocalFile(HomePageFile(dir)).toString();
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
    const core::String name = u"index.htm";
    if (!FileExists(name)) {
      forms::Trace(QStringLiteral("open"), QStringLiteral("index.htm missing"));
      return;
    }
    OpenDocument(
        QUrl::fromLocalFile(QFileInfo(coreqt::ToQString(ResolvePath(name))).absoluteFilePath()).toString());
  };
  OwnMenuItems& own = OwnItems();
  own.copyText.Checkable = true;
  own.copyText.Click = [] { SetCopyEachMessage(!Own().copyText); };
  own.settings.Click = [] { ShowSettingsDialog(); };
  SyncOwnMenuItems();
  std::vector<forms::MenuItem*>& items = f.mnuSys.Items;
  for (forms::MenuItem* item : {&own.separator, &own.copyText, &own.settings}) {
    if (std::find(items.begin(), items.end(), item) == items.end()) items.push_back(item);
  }
}
