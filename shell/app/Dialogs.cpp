// The program's dialogs, for a person (Qt) or for a script (the same steps without widgets).
#include "shell/app/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QValidator>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/PlayerState.h"
#include "toolkit/frmMain.h"
#include "toolkit/qt/CoreQt.h"
#include "shell/app/Settings.h"
#include "sound/Sound.h"
#include "toolkit/qt/CoreQt.h"

namespace {

// Runs the program's modal dialogs twice over: as Qt widgets for a person, or as loops over
// scripted answer words that reach the same state changes and write trace lines of the same form.
// The runner functions ask forms::AnswersScripted() to choose the path, and choices end up in
// Player(), the settings or the sound switches. Two function-local statics are shared: the list of
// open dialogs, kept by OpenDialogMark objects, and the font dialog's list, selection and widget,
// which outlive a cancelled opening. A new dialog needs both paths and a mark declared after the
// widget it points to.
const Qt::WindowFlags kFixedDialog =
    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

QFont FontOf(const char16_t* face, double points, bool bold = false) {
  return forms::MakeQFont(forms::FontSpec{face, points, bold});
}

// Both paths report through here, so the same choice leaves the same line whether a person or a
// script made it, such as "frmDChange -> Window".
void TraceDialog(const char* name, const QString& detail) {
  forms::Trace(QStringLiteral("dialog"), QLatin1String(name) + QStringLiteral(" -> ") + detail);
}

// A capitalised word without a value stands alone, as "Cancel"; anything else shows its value even
// when that is empty, so the word "name" with no value gives "name=". The word must have at least
// one character, since its first one is read.
QString Describe(const forms::ScriptedAnswer& a) {
  return coreqt::ToQString(a.value.isEmpty() && QChar(a.word.at(0)).isUpper() ? a.word
                                                                              : a.word + u'=' + a.value);
}

// The answer has already been taken from the script by now. The callers' loops just go on to the
// next one, so a misplaced answer costs a trace line and does not stop the run.
void TraceIgnored(const char* name, const forms::ScriptedAnswer& a) {
  forms::Trace(QStringLiteral("dialog"), QLatin1String(name) + QStringLiteral(" ignores ") + Describe(a) +
                                             QStringLiteral(" (does not fit)"));
}

// Open dialogs, oldest first: shutdown closes them from the newest.
std::vector<QWidget*>& OpenDialogs() {
  // Plain pointers that own nothing: each is put in and taken out by an OpenDialogMark.
  static std::vector<QWidget*> open;
  return open;
}

using OpenMark = OpenDialogMark;

// Auto-default is switched off because Qt gives it to every push button in a dialog, and Enter
// would then press whichever button has the focus or comes next. Without it Enter goes to the
// button marked by setDefault. A null font leaves the inherited one.
QPushButton* Button(QWidget* parent, const QString& text, QRect geometry, const QFont* font = nullptr) {
  auto* b = new QPushButton(text, parent);  // owned by its parent widget
  b->setGeometry(geometry);
  if (font != nullptr) b->setFont(*font);
  b->setAutoDefault(false);
  return b;
}

// Free width and height halved, remainder dropped.
void CentreOnScreen(QWidget& w) {
  const QScreen* screen = w.screen() != nullptr ? w.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect free = screen->geometry();
  w.move(free.left() + (free.width() - w.width()) / 2, free.top() + (free.height() - w.height()) / 2);
}

// A name box takes only what the settings file can hold, and shows it as it will be kept.
class StorableText : public QValidator {
 public:
  using QValidator::QValidator;
  // Changes the input in place and accepts it, so a keystroke is not refused: the line edit takes
  // over the corrected text at once. The cursor position goes along to StorableSetting because the
  // text under it may change.
  State validate(QString& input, int& pos) const override {
    input = StorableSetting(input, &pos);
    return Acceptable;
  }
};

// ---- name dialog ----------------------------------------------------------------------------

class NameDialog : public QDialog {
  // Used for the box and for the label above it, so that both move together when it changes.
  static constexpr int kNameBoxTop = 56;

 public:
  explicit NameDialog(const QString& name) : QDialog(nullptr, kFixedDialog) {
    setWindowTitle(QStringLiteral("名前を入力してくださーいっ"));
    setFixedSize(312, 160);
    auto* label = new QLabel(QStringLiteral("あなたの名前を教えてねッ！デフォルトは「健太」です。"), this);
    label->setGeometry(56, 16, 217, 41);
    label->setFont(FontOf(u"ＭＳ Ｐゴシック", 12, true));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    // Two lines of the face the dialog was laid out for fit above the name box; the faces that
    // stand in for it have taller lines, so the label grows upwards by what they need and the box
    // no longer covers the second line.
    const int needed = label->heightForWidth(label->width());
    // The label starts at 16, which leaves 40 pixels above the box. If it needs 48, its top moves
    // to 56 - 48 = 8 and its lower edge meets the box at 56; the top is held at 0 at the least.
    if (needed > kNameBoxTop - label->y()) {
      label->setGeometry(label->x(), std::max(0, kNameBoxTop - needed), label->width(), needed);
    }
    // Filtered by hand, because the validator is attached only on the next line.
    text = new QLineEdit(StorableSetting(name), this);
    text->setValidator(new StorableText(text));
    text->setGeometry(24, kNameBoxTop, 265, 25);
    text->setFont(FontOf(u"ＭＳ ゴシック", 12));
    const QFont buttons = FontOf(u"ＭＳ ゴシック", 12, true);
    // Neither button is connected here: RunNameDialog does that, as its handlers need its local
    // event loop and flag.
    ok = Button(this, QStringLiteral("Ｏ　Ｋ"), {48, 96, 81, 33}, &buttons);
    ok->setDefault(true);
    end = Button(this, QStringLiteral("終　了"), {176, 96, 81, 33}, &buttons);
    text->setFocus();
  }
  QLineEdit* text;
  QPushButton* ok;
  QPushButton* end;
  // Tells a closed window apart from a finished OK; RunNameDialog reads it once its loop has
  // ended.
  bool closedByPerson = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    // Filled boxes 3 rows high every 2 rows, blue 80 upwards: row r ends up blue 80 + r / 2.
    QPainter p(this);
    // Whole-number halving gives rows 0 and 1 the blue 80, rows 2 and 3 the blue 81, and the last
    // row, 159, the blue 159. The cap keeps the colour valid should the dialog ever be made taller
    // than 351 rows.
    for (int y = 0; y < height(); ++y) p.fillRect(0, y, width(), 1, QColor(0, 0, std::min(255, 80 + y / 2)));
  }
  void reject() override {}  // Escape: the dialog has no cancel
  // QDialog's own handler goes through reject(), which does nothing here, and would then refuse to
  // close. So the event is accepted directly, and done(0) sends the finished signal that ends
  // RunNameDialog's loop.
  void closeEvent(QCloseEvent* e) override {
    closedByPerson = true;
    e->accept();
    done(0);
  }
};

// ---- display-mode dialog -------------------------------------------------------------------

class DisplayDialog : public QDialog {
 public:
  explicit DisplayDialog(bool fullScreen) : QDialog(nullptr, kFixedDialog) {
    setWindowTitle(frmMainExists() ? coreqt::ToQString(frmMain().Caption) : QStringLiteral("ScreenChange"));
    setFixedSize(257, 142);
    auto* frame = new QGroupBox(this);
    frame->setGeometry(32, 8, 193, 81);
    const QFont options = FontOf(u"ＭＳ Ｐゴシック", 12);
    // Both options share the group box as parent, which makes Qt treat them as exclusive. Reading
    // optFullScreen alone is therefore enough to know the choice.
    optWindow = new QRadioButton(QStringLiteral("ウィンドウ表示"), frame);
    optWindow->setGeometry(16, 16, 153, 25);
    optWindow->setFont(options);
    optFullScreen = new QRadioButton(QStringLiteral("フルスクリーン表示"), frame);
    optFullScreen->setGeometry(16, 48, 169, 25);
    optFullScreen->setFont(options);
    (fullScreen ? optFullScreen : optWindow)->setChecked(true);
    const QFont buttons = FontOf(u"ＭＳ ゴシック", 12, true);
    auto* ok = Button(this, QStringLiteral("Ｏ　Ｋ"), {40, 96, 81, 33}, &buttons);
    ok->setDefault(true);
    auto* end = Button(this, QStringLiteral("終　了"), {136, 96, 81, 33}, &buttons);
    // These codes come back from exec() and are the same 1 and 2 that RunDisplayModeDialog keeps
    // in its choice variable.
    QObject::connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    QObject::connect(end, &QPushButton::clicked, this, [this] { done(2); });
    ok->setFocus();
  }
  QRadioButton* optWindow;
  QRadioButton* optFullScreen;

 protected:
  void reject() override {}  // no close box, no cancel
};

// ---- options dialog ------------------------------------------------------------------------

struct OptionValues {
  // Carries a set of choices from the widgets or the script to ApplyOptions; Player() keeps its
  // old values until an OK is accepted.
  QString name;
  bool bgm = false;
  bool wave = false;
};

// OK: false (and the box shown) when the name is empty; the dialog then stays.
bool ApplyOptions(const OptionValues& v) {
  // Checked before anything is changed, so a refused OK leaves the name, the sound and the
  // switches as they were.
  if (v.name.isEmpty()) {
    forms::MsgBox(QStringLiteral("名前を入力して下さい。"), forms::vbOKOnly | forms::vbCritical);
    return false;
  }
  PlayerState& g = Player();
  g.strPlayerName = coreqt::ToCore(v.name);
  // Sound first: it starts the music on from where it stood, or stops it, with the loop check.
  ApplySoundSwitches(v.bgm, v.wave);
  g.blnMidiOn = v.bgm;
  g.blnWaveOn = v.wave;
  return true;
}

// The three values go in by a single arg() call, which replaces all places in one pass. A name
// that itself contains "%2" is thus printed as typed, where chained calls would put the switch's
// word into it.
QString DescribeOptions(const OptionValues& v) {
  return QStringLiteral("OK name=%1 bgm=%2 wave=%3")
      .arg(v.name, v.bgm ? QStringLiteral("on") : QStringLiteral("off"),
           v.wave ? QStringLiteral("on") : QStringLiteral("off"));
}

// Unlike the other dialogs here it has a close button and keeps QDialog's reject(), so Escape, the
// close button and ｷｬﾝｾﾙ all end as a rejection. The widgets hold the edits until OK, so a
// rejection has nothing to undo.
class OptionsDialog : public QDialog {
 public:
  explicit OptionsDialog(const OptionValues& v, QWidget* parent)
      : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("オプション"));
    setFixedSize(290, 130);
    if (parent != nullptr) setWindowIcon(parent->windowIcon());
    const QFont font = FontOf(u"ＭＳ Ｐゴシック", 14.25);
    chkMidi = new QCheckBox(QStringLiteral("ＢＧＭ 演奏"), this);
    chkMidi->setGeometry(24, 16, 217, 33);
    chkMidi->setFont(font);
    chkMidi->setChecked(v.bgm);
    chkWave = new QCheckBox(QStringLiteral("ＷＡＶＥを流す"), this);
    chkWave->setGeometry(24, 48, 217, 33);
    chkWave->setFont(font);
    chkWave->setChecked(v.wave);
    auto* label = new QLabel(QStringLiteral("名前："), this);
    label->setGeometry(16, 100, 48, 19);
    label->setFont(font);
    txtName = new QLineEdit(v.name, this);
    txtName->setValidator(new StorableText(txtName));
    txtName->setGeometry(72, 96, 209, 27);
    txtName->setFont(font);
    auto* ok = Button(this, QStringLiteral("Ｏ Ｋ"), {208, 16, 73, 25});
    ok->setDefault(true);
    auto* cancel = Button(this, QStringLiteral("ｷｬﾝｾﾙ"), {208, 48, 73, 25});
    QObject::connect(ok, &QPushButton::clicked, this, [this] {
      const OptionValues now{txtName->text(), chkMidi->isChecked(), chkWave->isChecked()};
      // On refusal accept() is not reached, and the dialog stays open with what was typed.
      if (!ApplyOptions(now)) return;
      TraceDialog("frmOption", DescribeOptions(now));
      accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  }
  QCheckBox* chkMidi;
  QCheckBox* chkWave;
  QLineEdit* txtName;
};

// ---- font dialog ---------------------------------------------------------------------------

class FontDialog;

// Lives on between openings. Cancel leaves it whole, so the next opening goes on from it; OK
// clears the built flag, which makes ShowFontDialog collect the faces anew and drop any old
// widget.
struct FontState {
  bool built = false;
  QStringList faces;
  // A row in faces, or -1 for none. It means nothing without the list it was taken from, so the
  // two are filled together.
  int selected = -1;
  std::unique_ptr<FontDialog> widget;  // kept while only hidden
};

FontState& Fonts() {
  static FontState state;
  return state;
}

// Takes its rows and its selection from Fonts(), so ShowFontDialog has to fill that state before
// it creates one. Row numbers and list positions must stay the same, because the handler uses the
// row as an index into the faces.
class FontDialog : public QDialog {
 public:
  explicit FontDialog(QWidget* parent) : QDialog(parent, kFixedDialog) {
    setWindowTitle(QStringLiteral("★フォントの変更★"));
    setFixedSize(266, 242);
    auto* label = new QLabel(QStringLiteral("正しく表示できるフォントを選んで下さい。"), this);
    label->setGeometry(16, 8, 225, 17);
    list = new QListWidget(this);
    list->setGeometry(0, 24, 161, 136);
    list->addItems(Fonts().faces);
    auto* ok = Button(this, QStringLiteral("ＯＫ"), {176, 32, 81, 33});
    auto* cancel = Button(this, QStringLiteral("ｷｬﾝｾﾙ"), {176, 72, 81, 33});
    auto* frame = new QGroupBox(QStringLiteral("ﾌﾟﾚﾋﾞｭｰ"), this);
    frame->setGeometry(24, 168, 217, 65);
    preview = new QLabel(QStringLiteral("サンプル"), frame);
    preview->setGeometry(16, 24, 183, 32);
    preview->setFont(FontOf(u"ＭＳ ゴシック", 18));
    preview->setFrameShape(QFrame::Box);
    preview->setAlignment(Qt::AlignCenter);
    // Connected before the row is preselected below, so that the preselection runs this handler
    // too and the preview starts in the right face.
    QObject::connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
      // Stored at each move, not at OK, which is why a cancelled dialog still remembers the row. A
      // row of -1 means that no item is current, and the preview then keeps its last face.
      Fonts().selected = row;
      if (row >= 0)
        preview->setFont(
            forms::MakeQFont(forms::FontSpec{coreqt::ToCore(Fonts().faces.at(row)), 18.0, false}));
    });
    if (Fonts().selected >= 0) list->setCurrentRow(Fonts().selected);
    QObject::connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
  }
  QListWidget* list;
  QLabel* preview;

 protected:
  void reject() override {}  // no close box: OK or ｷｬﾝｾﾙ
};

// OK: the selected face, or a beep when there is none; the dialog closes either way.
void FontOk() {
  // Serves both the widget and the script. It leaves the widget alone; ShowFontDialog drops that
  // itself after exec() has returned.
  FontState& s = Fonts();
  if (s.selected < 0 || s.selected >= s.faces.size()) {
    forms::Beep();
    TraceDialog("frmFont", QStringLiteral("OK (nothing selected)"));
  } else {
    // Set before ApplyFont runs, so that the new face is already in the player's state when it is
    // applied.
    Player().strFontName = coreqt::ToCore(s.faces.at(s.selected));
    ApplyFont();
    TraceDialog("frmFont", QStringLiteral("OK ") + coreqt::ToQString(Player().strFontName));
  }
  s.built = false;  // closed: the next opening builds the list again
  s.selected = -1;
}

// ---- about box -----------------------------------------------------------------------------

class AboutBox : public QDialog {
 public:
  explicit AboutBox(QWidget* parent) : QDialog(parent, kFixedDialog) {
    setWindowTitle(QStringLiteral("about... tiruデモ版"));
    setFixedSize(294, 222);
    if (parent != nullptr) setWindowIcon(parent->windowIcon());
    auto* label = new QLabel(QStringLiteral("店頭用デモ版＜収録専用仕様＞"), this);
    label->setGeometry(16, 40, 281, 49);
    label->setFont(FontOf(u"ＭＳ Ｐゴシック", 9.75, true));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* ok = Button(this, QStringLiteral("なるほど"), {216, 192, 73, 25});
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  }

 protected:
  void reject() override {}  // no close box: なるほど closes it, or Escape as a person expects
  void keyPressEvent(QKeyEvent* e) override {
    // The base class would turn Escape into reject(), which is empty here, so it is caught first.
    // Other keys go on to QDialog, which lets Enter press the default button.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
      accept();
      return;
    }
    QDialog::keyPressEvent(e);
  }
  void paintEvent(QPaintEvent*) override {
    // Our own background: evening sky over a dark town line.
    QPainter p(this);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0.0, QColor(255, 236, 214));
    sky.setColorAt(0.6, QColor(250, 190, 170));
    sky.setColorAt(1.0, QColor(120, 96, 150));
    p.fillRect(rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 56, 96));
    // The dialog is 222 high, so the blocks stand on row 178 and their lower 44 rows form one band
    // down to the edge.
    const int base = height() - 44;
    for (int x = 0, i = 0; x < width(); x += 22, ++i) {
      // Heights run from 10 to 35 and look irregular but are fixed: the first four are 10, 21, 32
      // and 17. A repaint must give the same skyline, so nothing random may be used. Steps of 22
      // with blocks 20 wide leave narrow gaps.
      const int h = 10 + (i * 37) % 26;
      p.drawRect(x, base - h, 20, h + 44);
    }
  }
};

// Looks for a visible QMainWindow by class name and falls back on the active window. The result
// can be null, in which case the dialog has no parent; the constructors that copy the parent's
// icon check for that.
QWidget* MainQtWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible() && w->inherits("QMainWindow")) return w;
  }
  return QApplication::activeWindow();
}

}  // namespace

// ---- name dialog ------------------------------------------------------------------------------

void RunNameDialog(void (*startGame)()) {
  Player().strPlayerName = coreqt::ToCore(ReadSetting(QStringLiteral("Name"), QStringLiteral("健太")));
  // The shared end of both paths. A name that cannot be written does not hold the game back: it is
  // handed to KeepUnstoredName, and startGame runs all the same, after the name has been dealt
  // with.
  const auto confirm = [&](const QString& name) {
    TraceDialog("frmName", QStringLiteral("OK ") + name);
    if (!WriteSetting(QStringLiteral("Name"), name)) {
      // Told with the normal pointer, though the dialog is busy already.
      const bool busy = QApplication::overrideCursor() != nullptr;
      // Called from the OK button there is a wait cursor to cover; called from a script there is
      // none. The flag is taken beforehand so that the restore matches exactly the one cursor set
      // here.
      if (busy) QApplication::setOverrideCursor(Qt::ArrowCursor);
      KeepUnstoredName(name);
      if (busy) QApplication::restoreOverrideCursor();
    }
    startGame();
  };
  if (forms::AnswersScripted()) {
    QString text = coreqt::ToQString(Player().strPlayerName);
    for (;;) {
      const auto a = forms::NextScriptedAnswer();
      // A script that runs out counts as OK, so an empty script starts the game with the stored
      // name. If several names are given, the last one holds.
      if (!a || a->word == u"OK") break;
      if (a->word == u"name") {
        text = StorableSetting(coreqt::ToQString(a->value));
      } else if (a->word == u"END") {
        TraceDialog("frmName", QStringLiteral("END"));
        forms::App::EndProcess(0);
      } else {
        TraceIgnored("frmName", *a);
      }
    }
    confirm(text);
    return;
  }
  NameDialog d(coreqt::ToQString(Player().strPlayerName));
  // Declared after the dialog and so destroyed before it: the list does not keep a pointer to a
  // dialog that is gone.
  OpenMark mark(&d);
  // A loop of its own in place of exec(), so that the OK handler can keep the dialog on screen
  // during the whole start-up and end the wait itself.
  QEventLoop loop;
  bool ended = false;
  QObject::connect(d.ok, &QPushButton::clicked, &d, [&] {
    // Busy until the game has started inside this handler; the dialog closes after it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    d.setWindowTitle(QStringLiteral("ゲームデータ読み込み中！"));
    // Events are let in just below, and a second click there would start the game again from
    // inside the first.
    d.ok->setEnabled(false);
    d.end->setEnabled(false);
    // Lets the busy title and the greyed buttons appear before the start-up takes over the thread.
    QApplication::processEvents();
    confirm(d.text->text());
    QApplication::restoreOverrideCursor();
    loop.quit();
  });
  QObject::connect(d.end, &QPushButton::clicked, &d, [&] {
    ended = true;
    loop.quit();
  });
  QObject::connect(&d, &QDialog::finished, &loop, [&] {
    ended = true;  // the window closed by the window system: the same as 終　了
    loop.quit();
  });
  d.show();
  CentreOnScreen(d);
  d.raise();
  d.activateWindow();
  loop.exec();
  if (ended || d.closedByPerson) {
    TraceDialog("frmName", QStringLiteral("END"));
    forms::App::EndProcess(0);
  }
}

// ---- display-mode dialog --------------------------------------------------------------------

bool RunDisplayModeDialog() {
  // Noted before the choice is made, so the size is there whichever way the dialog ends.
  const QSize screen = forms::App::ScreenSize();
  Player().lngOldWidth = screen.width();
  Player().lngOldHeight = screen.height();
  bool full = SwitchOn(ReadSetting(QStringLiteral("Screen"), QStringLiteral("False")));
  int choice = 1;  // 1 OK, 2 終　了
  if (forms::AnswersScripted()) {
    for (;;) {
      const auto a = forms::NextScriptedAnswer();
      // OK, or the end of the script, keeps the stored mode. The words Window and FullScreen both
      // choose and confirm, with no OK after them.
      if (!a || a->word == u"OK") break;
      if (a->word == u"Window" || a->word == u"FullScreen") {
        full = a->word == u"FullScreen";
        break;
      }
      if (a->word == u"END") {
        choice = 2;
        break;
      }
      TraceIgnored("frmDChange", *a);
    }
  } else {
    DisplayDialog d(full);
    OpenMark mark(&d);
    d.show();
    CentreOnScreen(d);
    d.raise();
    d.activateWindow();  // Enter confirms the preselected option at once
    choice = d.exec();
    full = d.optFullScreen->isChecked();
  }
  if (choice != 1) {
    TraceDialog("frmDChange", QStringLiteral("END"));
    return false;
  }
  // Choosing the window leaves the flag as it stands; it is not set to false here.
  if (full) Player().blnFullScreen = true;
  TraceDialog("frmDChange", full ? QStringLiteral("FullScreen") : QStringLiteral("Window"));
  return true;
}

// ---- options dialog ---------------------------------------------------------------------------

void ShowOptionsDialog() {
  const PlayerState& g = Player();
  // A working copy: script answers and widgets change this one, and ApplyOptions alone carries it
  // over to Player().
  OptionValues v{coreqt::ToQString(g.strPlayerName), g.blnMidiOn, g.blnWaveOn};
  if (forms::AnswersScripted()) {
    bool failedOnce = false;
    for (;;) {
      const auto a = forms::NextScriptedAnswer();
      // The end of the script counts as OK once. With an empty name that OK is refused, and
      // without this check the loop would repeat it, message box and all, for ever. After a
      // refusal the script has to say OK itself for its values to be taken.
      if (!a && failedOnce) {
        // Nobody left to type a name: the dialog is given up, nothing changes.
        TraceDialog("frmOption", QStringLiteral("Cancel"));
        return;
      }
      if (!a || a->word == u"OK") {
        if (ApplyOptions(v)) {
          TraceDialog("frmOption", DescribeOptions(v));
          return;
        }
        failedOnce = true;
      } else if (a->word == u"Cancel") {
        TraceDialog("frmOption", QStringLiteral("Cancel"));
        return;
      } else if (a->word == u"name") {
        v.name = StorableSetting(coreqt::ToQString(a->value));
      } else if (a->word == u"bgm") {
        // Every value other than "on" switches the music off.
        v.bgm = a->value == u"on";
      } else if (a->word == u"wave") {
        v.wave = a->value == u"on";
      } else {
        TraceIgnored("frmOption", *a);
      }
    }
  }
  OptionsDialog d(v, MainQtWindow());
  OpenMark mark(&d);
  // An accepted OK was traced by the button's handler, which knows the values; the other ways out
  // meet here and give one Cancel line.
  if (d.exec() != QDialog::Accepted) TraceDialog("frmOption", QStringLiteral("Cancel"));
}

// ---- font dialog ------------------------------------------------------------------------------

QStringList FontDialogFaces() {
  QStringList faces;
  for (const core::String& f : forms::App::ScreenFonts()) {
    if (!f.startsWith(u'@')) faces << coreqt::ToQString(f);
  }
  for (const char16_t* classic : {u"ＭＳ ゴシック", u"ＭＳ Ｐゴシック", u"ＭＳ 明朝", u"ＭＳ Ｐ明朝"}) {
    const QString name = QString::fromUtf16(classic);
    const QStringList targets = QFont::substitutes(name);
    // A classic name is offered if at least one face it is mapped onto is installed. Without a
    // mapping the list is empty, the test is false and the name is left out.
    if (std::any_of(targets.begin(), targets.end(),
                    [](const QString& t) { return QFontDatabase::hasFamily(t); }))
      faces << name;
  }
  // A classic face that is really installed may have come in from both loops.
  faces.removeDuplicates();
  faces.sort(Qt::CaseInsensitive);
  return faces;
}

void ShowFontDialog() {
  FontState& s = Fonts();
  if (!s.built) {
    s.faces = FontDialogFaces();
    // Found after the list is sorted, since the index depends on the final order. A face that is
    // not listed gives -1, the same as no main window.
    s.selected = frmMainExists() ? int(s.faces.indexOf(coreqt::ToQString(frmMain().PicText.Font.Name))) : -1;
    s.built = true;
    // A widget left from an earlier opening was filled with the old list, and its rows would no
    // longer match the new one.
    s.widget.reset();
  }
  if (forms::AnswersScripted()) {
    for (;;) {
      const auto a = forms::NextScriptedAnswer();
      if (!a || a->word == u"OK") {
        FontOk();
        return;
      }
      if (a->word == u"Cancel") {
        TraceDialog("frmFont", QStringLiteral("Cancel"));
        return;
      }
      // Accepted only if the face is in the list, so the index below is valid. As with the widget,
      // a Cancel afterwards keeps this selection for the next opening.
      if (a->word == u"font" && s.faces.contains(coreqt::ToQString(a->value))) {
        s.selected = int(s.faces.indexOf(coreqt::ToQString(a->value)));
      } else {
        TraceIgnored("frmFont", *a);
      }
    }
  }
  // After a Cancel the hidden widget is used again with its list and row; otherwise one is built
  // from the state filled above.
  if (!s.widget) s.widget = std::make_unique<FontDialog>(MainQtWindow());
  OpenMark mark(s.widget.get());
  const int choice = s.widget->exec();
  if (choice == 1) {
    FontOk();
    s.widget.reset();
  } else {
    s.widget->hide();
    TraceDialog("frmFont", QStringLiteral("Cancel"));
  }
}

// Assigning a fresh state also destroys a widget that was kept hidden.
void ForgetFontDialog() { Fonts() = FontState{}; }

// ---- about box --------------------------------------------------------------------------------

void ShowAboutBox() {
  if (forms::AnswersScripted()) {
    // Takes one answer at most. One that is not OK is noted as ignored, and the box counts as
    // closed all the same, as it does when the script has run out.
    if (const auto a = forms::NextScriptedAnswer(); a && a->word != u"OK") TraceIgnored("frmVer", *a);
    TraceDialog("frmVer", QStringLiteral("OK"));
    return;
  }
  AboutBox d(MainQtWindow());
  OpenMark mark(&d);
  d.exec();
  TraceDialog("frmVer", QStringLiteral("OK"));
}

// Added at the end, so the list stays in order of opening, which CloseOpenDialogs relies on.
OpenDialogMark::OpenDialogMark(QWidget* dialog) : dialog_(dialog) { OpenDialogs().push_back(dialog); }

OpenDialogMark::~OpenDialogMark() {
  auto& open = OpenDialogs();
  // Removed by value and not simply from the end, so marks may also end in another order than they
  // began.
  open.erase(std::remove(open.begin(), open.end(), dialog_), open.end());
}

void CloseOpenDialogs() {
  auto& open = OpenDialogs();
  // Hiding a dialog ends its exec(), but the function that called it goes on only later. Its mark
  // therefore takes the entry out after this walk, and the list is not changed here.
  for (auto it = open.rbegin(); it != open.rend(); ++it) (*it)->hide();
  Fonts().widget.reset();
}
