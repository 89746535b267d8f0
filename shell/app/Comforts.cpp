// Mute at a key press; the message window hidden with the story standing still; fast-forward;
// copying text.
#include "shell/app/Comforts.h"

#include <QClipboard>
#include <QGuiApplication>

#include <array>
#include <optional>
#include <memory>
#include <vector>

#include "engine/PlayerState.h"
#include "message/History.h"
#include "message/MessageWindow.h"
#include "shell/app/MainWindow.h"
#include "shell/app/Menus.h"
#include "shell/app/Settings.h"
#include "sound/Sound.h"
#include "toolkit/forms.h"
#include "toolkit/qt/CoreQt.h"
#include "toolkit/frmMain.h"

void ToggleMute() {
  const bool on = !Own().mute;
  SetOwnMute(on);
  SetSoundMute(on);
  forms::Trace(QStringLiteral("sound"), on ? QStringLiteral("muted") : QStringLiteral("unmuted"));
  // Muted, the title bar says so for as long as it lasts; the way back is told for a moment.
  if (on) {
    RefreshWindowTitle();
  } else {
    ShowWindowNotice(QStringLiteral("ミュート解除"));
  }
}

QString WindowTitle(const QString& caption, bool muted, const QString& notice) {
  QString title = caption;
  if (muted) title += QStringLiteral(" (ミュート)");
  if (!notice.isEmpty()) title += QStringLiteral(" — ") + notice;
  return title;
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

QString ShownText(const QString& message) {
  // The typing's rules: a "<" with a ">" after it is a mark and swallows all up to the ">"; the
  // character after the mark is drawn as it is.
  QString out;
  out.reserve(message.size());
  for (qsizetype i = 0; i < message.size(); ++i) {
    const QChar c = message[i];
    if (c == QLatin1Char(';')) {
      out += QLatin1Char('\n');
      continue;
    }
    if (c == QLatin1Char('<')) {
      const qsizetype close = message.indexOf(QLatin1Char('>'), i);
      if (close >= 0) {
        i = close + 1;
        if (i < message.size()) out += message[i];
        continue;
      }
    }
    out += c;
  }
  return out;
}

void CopyToClipboard(const QString& text) {
  if (text.isEmpty()) return;
  forms::Trace(QStringLiteral("clipboard"), text);
  if (forms::App::Headless()) return;
  if (QClipboard* board = QGuiApplication::clipboard()) board->setText(text);
}

void CopyCurrentMessage() {
  if (!frmMainExists()) return;
  frmMain_t& f = frmMain();
  if (!f.PicText.Visible()) return;
  if (f.mnuTxtSpeed.Checked) {
    CopyToClipboard(coreqt::ToQString(f.lblAddText.Caption()));
    return;
  }
  // A message that runs on below the window is typed where nobody sees it.
  const QString message = coreqt::ToQString(Player().strMessage);
  CopyToClipboard(ShownText(message.left(qsizetype(ShownLength(coreqt::View(message))))));
}

void CopyHistoryMessageUnderPointer() {
  const std::optional<QPoint> at = forms::PointerPos();
  if (!at) return;
  const int entry = HistoryEntryAt(at->x(), at->y());
  if (entry < 0 || size_t(entry) >= History().size()) return;
  CopyToClipboard(ShownText(coreqt::ToQString(History()[size_t(entry)].text)));
}

void SetCopyEachMessage(bool on) {
  SetOwnCopyText(on);
  SyncOwnMenuItems();
}

void InitCopying() {
  SetMessageShownHandler([] {
    if (Own().copyText) CopyCurrentMessage();
  });
}
