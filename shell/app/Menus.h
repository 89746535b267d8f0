// The main window's menu items and what they open.
#pragma once

#include <QString>

struct frmMain_t;

// Click handlers of the menu items: quit, the font and options dialogs, the about box, the home
// page and the local "index.htm"; and our own items after the settings menu's: copying each
// message (checked while on) and our settings dialog.
void WireMenus(frmMain_t& f);
// Our own items' state from our settings (the copy item's check mark).
void SyncOwnMenuItems();

// Hands a document to the desktop's handler (in headless runs only the trace sees it). A local
// file that is not there, or a document the desktop refuses, is reported in a message box.
void OpenDocument(const QString& url);
// The home page: the build's TIRU_HOME_PAGE, or by default the player's guide (guide.html).
QString HomePageAddress();
// The guide for a program in `programDir`: beside it (the build tree, an unpacked folder), else
// the one installed with the documentation, PREFIX/share/doc/tiru-demo for a program in PREFIX/bin.
QString HomePageFile(const QString& programDir);
