// The program's dialogs: the name dialog (the first window), the display-mode dialog, the options
// and font dialogs, the about box. Each is a real Qt dialog for a person, or is answered from the
// scripted answers (headless runs, tests, --answers); the trace shows each one and its answer.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// frmName: asks for the name. OK writes it, then runs the main window's start-up (`startGame`)
// while the dialog shows its busy title, and closes; "終　了" ends the program, writing nothing.
void RunNameDialog(void (*startGame)());

// frmDChange: notes the desktop size (lngOldWidth, lngOldHeight), preselects from "Screen" and
// sets blnFullScreen on OK. False for "終　了" (the caller ends the program).
bool RunDisplayModeDialog();

// frmOption: the name and the two sound switches; OK acts on them at once.
void ShowOptionsDialog();

// frmFont: the message text's face. OK sets strFontName and runs ApplyFont; Cancel only hides
// the dialog, so the next opening shows the same list and selection.
void ShowFontDialog();
void ForgetFontDialog();  // tests: the next opening builds afresh
// The faces the dialog offers: the installed faces but the vertical ones ("@"), and the classic
// names the program maps onto installed faces; sorted.
QStringList FontDialogFaces();

// frmVer, modal, until "なるほど".
void ShowAboutBox();

// Closes every dialog still open, the most recent first (shutdown).
void CloseOpenDialogs();
// A dialog counts as open, for CloseOpenDialogs, as long as its mark lives.
class OpenDialogMark {
 public:
  explicit OpenDialogMark(QWidget* dialog);
  ~OpenDialogMark();
  OpenDialogMark(const OpenDialogMark&) = delete;
  OpenDialogMark& operator=(const OpenDialogMark&) = delete;

 private:
  QWidget* dialog_;
};
