// Mute at a key press; the message window hidden with the story standing still.
#include "shell/app/Comforts.h"

#include <array>
#include <memory>
#include <vector>

#include "engine/PlayerState.h"
#include "message/History.h"
#include "message/MessageWindow.h"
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

namespace {

std::unique_ptr<forms::Timer>& FastTimer() {
  static std::unique_ptr<forms::Timer> timer;
  return timer;
}

void FastForwardStep() {
  frmMain_t& f = frmMain();
  const PlayerState& p = Player();
  if (HistoryOpen() || MessageWindowHidden() || p.blnExitMenu || forms::App::EventDepth() != 0 ||
      !f.tmrDemo.Enabled() || f.tmrDemo.Paused()) {
    return;
  }
  if (p.intTextPos > 0) {
    // What the typing timer would draw, all in this step.
    while (Player().intTextPos > 0) TypeNextChar();
    return;
  }
  if (f.tmrDemo.Tick) f.tmrDemo.Tick();
}

}  // namespace

bool FastForwarding() { return FastTimer() && FastTimer()->Enabled(); }

void StartFastForward() {
  if (FastForwarding()) return;
  std::unique_ptr<forms::Timer>& t = FastTimer();
  if (!t) {
    t = std::make_unique<forms::Timer>(u"fastforward", kFastForwardMs);
    t->Tick = FastForwardStep;
  }
  t->SetEnabled(true);
  forms::Trace(QStringLiteral("fastforward"), QStringLiteral("on"));
  FastForwardStep();
}

void StopFastForward() {
  if (!FastForwarding()) return;
  FastTimer()->SetEnabled(false);
  forms::Trace(QStringLiteral("fastforward"), QStringLiteral("off"));
}
