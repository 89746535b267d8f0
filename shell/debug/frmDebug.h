// The debug monitor: a small window whose list shows the calendar day and the four affection
// levels (flags 255 and 15 to 18). It is created hidden at the first refresh and never shown;
// the list is kept current all the same.
#pragma once

#include <QListWidget>
#include <QWidget>

class frmDebug : public QWidget {
 public:
  frmDebug();
  QListWidget lstDebug{this};
};

// The window, or nullptr before the first refresh (and after UnloadDebugMonitor).
frmDebug* DebugMonitor();
// Closes the window at shutdown (also done when the application object goes away).
void UnloadDebugMonitor();
