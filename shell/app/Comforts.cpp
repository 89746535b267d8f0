// Mute at a key press; the message window hidden with the story standing still.
#include "shell/app/Comforts.h"

#include <array>
#include <vector>

#include "message/History.h"
#include "shell/app/MainWindow.h"
#include "shell/app/Settings.h"
#include "sound/Sound.h"
#include "toolkit/forms.h"
#include "toolkit/frmMain.h"

void ToggleMute() {
  const bool on = !Own().mute;
  SetOwnMute(on);
  SetSoundMute(on);
  forms::Trace(QStringLiteral("sound"), on ? QStringLiteral("muted") : QStringLiteral("unmuted"));
  ShowWindowNotice(on ? QStringLiteral("ミュート") : QStringLiteral("ミュート解除"));
}

namespace {

struct Hiding {
  bool hidden = false;
  // The windows that were shown, to show again; the story's timers that were paused.
  std::vector<forms::Control*> shown;
  std::vector<forms::Timer*> paused;
};

Hiding& H() {
  static Hiding h;
  return h;
}

}  // namespace

// Where the history may open the story can stand still: nothing runs that a pause would not stop.
bool MessageWindowMayHide() { return !H().hidden && HistoryMayOpen(); }

bool MessageWindowHidden() { return H().hidden; }

void HideMessageWindow() {
  if (!MessageWindowMayHide()) return;
  frmMain_t& f = frmMain();
  Hiding& h = H();
  h.shown.clear();
  h.paused.clear();
  // The same timers the history pauses: typing, the page marker, transitions and the demo's.
  for (forms::Timer* t : {&f.tmrText, &f.tmrNext, &f.tmrGcls, &f.tmrDemo}) {
    if (t->Enabled() && !t->Paused()) {
      t->Pause();
      h.paused.push_back(t);
    }
  }
  for (forms::Control* c : std::array<forms::Control*, 4>{&f.PicText, &f.PicName, &f.PicSelect, &f.PicDate}) {
    if (!c->Visible()) continue;
    c->SetVisible(false);
    h.shown.push_back(c);
  }
  h.hidden = true;
  forms::Trace(QStringLiteral("messagewindow"), QStringLiteral("hidden"));
}

void ShowMessageWindowAgain() {
  Hiding& h = H();
  if (!h.hidden) return;
  h.hidden = false;
  for (forms::Control* c : h.shown) c->SetVisible(true);
  for (forms::Timer* t : h.paused) t->Resume();
  h.shown.clear();
  h.paused.clear();
  forms::Trace(QStringLiteral("messagewindow"), QStringLiteral("shown"));
}

void ResetMessageWindowHiding() { H() = Hiding{}; }
