// The main window's menu items and what they open.
#pragma once

#include <QString>

struct frmMain_t;

// Click handlers of the menu items: quit, the font and options dialogs, the about box, the home
// page and the local "index.htm".
void WireMenus(frmMain_t& f);

// Hands a document to the desktop's handler (in headless runs only the trace sees it).
void OpenDocument(const QString& url);
// The home page: the build's TIRU_HOME_PAGE, or by default the program's own README beside it.
QString HomePageAddress();
