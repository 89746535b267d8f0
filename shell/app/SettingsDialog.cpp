// Our own settings dialog, for a person (Qt) or for a script (the same values without widgets).
#include "shell/app/SettingsDialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <optional>

#include "shell/app/Comforts.h"
#include "shell/app/Dialogs.h"
#include "shell/app/MainWindow.h"
#include "shell/app/Menus.h"
#include "shell/app/Settings.h"
#include "shell/app/basDichange.h"
#include "sound/Sound.h"
#include "toolkit/forms.h"
#include "toolkit/qt/CoreQt.h"

namespace {

// Edits a copy of the values in force and puts it into effect only on OK. ShowSettingsDialog fills
// the copy from CurrentSettingsChoices, then has it changed by scripted answers or by the widgets
// of SettingsDialog. Both routes end in ApplySettingsChoices followed by one trace line, while
// Cancel returns before that call. Full screen is the one choice that OwnSettings does not hold:
// it is read from CurrentDisplay and changed through ToggleFullScreen.
QString OnOff(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }

void TraceSettingsDialog(const QString& detail) {
  forms::Trace(QStringLiteral("dialog"), QStringLiteral("frmSettings -> ") + detail);
}

// A volume of 0 to 100; nothing for any other text.
std::optional<int> Volume(const QString& text) {
  // Empty text and trailing characters fail the conversion, so " 80 " gives 80, while "", "80%",
  // "-1" and "101" give nothing.
  bool ok = false;
  const int n = text.trimmed().toInt(&ok);
  if (!ok || n < 0 || n > 100) return std::nullopt;
  return n;
}

// Edits stay in the widgets while the dialog is open. The caller must read them with Choices
// before the object goes away.
class SettingsDialog : public QDialog {
 public:
  SettingsDialog(const SettingsChoices& c, QWidget* parent)
      : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("詳細設定"));
    if (parent != nullptr) setWindowIcon(parent->windowIcon());
    auto* layout = new QVBoxLayout(this);  // every widget below is owned by its parent

    auto* sound = new QGroupBox(QStringLiteral("音"), this);
    auto* grid = new QGridLayout(sound);
    music_ =
        VolumeRow(sound, grid, 0, QStringLiteral("音楽の音量"), QStringLiteral("musicVolume"), c.musicVolume);
    effects_ = VolumeRow(sound, grid, 1, QStringLiteral("効果音の音量"), QStringLiteral("effectsVolume"),
                         c.effectsVolume);
    cd_ = VolumeRow(sound, grid, 2, QStringLiteral("ＣＤの音量"), QStringLiteral("cdVolume"), c.cdVolume);
    mute_ = new QCheckBox(QStringLiteral("ミュート（すべての音を消す）"), sound);
    mute_->setObjectName(QStringLiteral("mute"));
    mute_->setChecked(c.mute);
    // Row 3 lies below the three volume rows (0 to 2), and the box spans all three of their
    // columns.
    grid->addWidget(mute_, 3, 0, 1, 3);
    layout->addWidget(sound);

    auto* display = new QGroupBox(QStringLiteral("表示"), this);
    auto* column = new QVBoxLayout(display);
    // Radio buttons with the same parent exclude each other, so checking one clears the other and
    // Choices needs to ask only fullScreen_.
    window_ = new QRadioButton(QStringLiteral("ウィンドウ表示"), display);
    window_->setObjectName(QStringLiteral("window"));
    fullScreen_ = new QRadioButton(QStringLiteral("フルスクリーン表示"), display);
    fullScreen_->setObjectName(QStringLiteral("fullScreen"));
    (c.fullScreen ? fullScreen_ : window_)->setChecked(true);
    smooth_ = new QCheckBox(QStringLiteral("拡大をなめらかにする"), display);
    smooth_->setObjectName(QStringLiteral("smooth"));
    smooth_->setChecked(c.smooth);
    column->addWidget(window_);
    column->addWidget(fullScreen_);
    column->addWidget(smooth_);
    layout->addWidget(display);

    copy_ = new QCheckBox(QStringLiteral("メッセージを自動でクリップボードにコピーする"), this);
    copy_->setObjectName(QStringLiteral("copyText"));
    copy_->setChecked(c.copyText);
    layout->addWidget(copy_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Both buttons only close the dialog with a result code; applying the values is left to
    // ShowSettingsDialog.
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Holds the dialog at its layout's preferred size, so it cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
  }

  SettingsChoices Choices() const {
    SettingsChoices c;
    c.musicVolume = music_->value();
    c.effectsVolume = effects_->value();
    c.cdVolume = cd_->value();
    c.mute = mute_->isChecked();
    c.fullScreen = fullScreen_->isChecked();
    c.smooth = smooth_->isChecked();
    c.copyText = copy_->isChecked();
    return c;
  }

 private:
  // A slider and a number box that follow each other; the box carries the name.
  static QSpinBox* VolumeRow(QWidget* parent, QGridLayout* grid, int row, const QString& caption,
                             const QString& name, int value) {
    auto* label = new QLabel(caption, parent);
    auto* slider = new QSlider(Qt::Horizontal, parent);
    // The slider and the box need the same range; otherwise one would clamp a value passed on by
    // the other and send back a different number.
    slider->setRange(0, 100);
    slider->setMinimumWidth(160);
    auto* box = new QSpinBox(parent);
    box->setRange(0, 100);
    box->setObjectName(name);
    slider->setObjectName(name + QStringLiteral("Slider"));
    label->setBuddy(box);
    // The two connections do not loop: setValue emits nothing when the value is unchanged. Moving
    // the slider to 80 sets the box to 80, the box sets the slider to 80 again, and it ends there.
    QObject::connect(slider, &QSlider::valueChanged, box, &QSpinBox::setValue);
    QObject::connect(box, &QSpinBox::valueChanged, slider, &QSlider::setValue);
    // Set after the connections so that the slider follows. A value of 0 emits no signal, but both
    // controls already start at 0.
    box->setValue(value);
    grid->addWidget(label, row, 0);
    grid->addWidget(slider, row, 1);
    grid->addWidget(box, row, 2);
    return box;
  }

  QSpinBox* music_;
  QSpinBox* effects_;
  QSpinBox* cd_;
  QCheckBox* mute_;
  QRadioButton* window_;
  QRadioButton* fullScreen_;
  QCheckBox* smooth_;
  QCheckBox* copy_;
};

}  // namespace

SettingsChoices CurrentSettingsChoices() {
  const OwnSettings& own = Own();
  SettingsChoices c;
  c.musicVolume = own.musicVolume;
  c.effectsVolume = own.effectsVolume;
  c.cdVolume = own.cdVolume;
  c.mute = own.mute;
  c.fullScreen = CurrentDisplay().fullScreen;
  c.smooth = own.smooth;
  c.copyText = own.copyText;
  return c;
}

void ApplySettingsChoices(const SettingsChoices& c) {
  // Taken before anything changes, because the comparisons below need the old values even after
  // Own() holds the new ones.
  const SettingsChoices was = CurrentSettingsChoices();
  // Volumes are set outright, so they need no comparison with the old ones, unlike the toggles
  // below.
  SetSoundVolumes(c.musicVolume, c.effectsVolume, c.cdVolume);
  // The keys' own ways, so that the trace, the title bar and the menus say what they say for them.
  if (c.mute != was.mute) ToggleMute();
  // A toggle only flips the state, so calling it without a difference would switch to the opposite
  // of what was chosen.
  if (c.fullScreen != was.fullScreen) ToggleFullScreen();
  // Starting from a full copy keeps the settings this dialog does not show, such as the window
  // scale, the soundfont and the window size.
  OwnSettings s = Own();
  s.musicVolume = c.musicVolume;
  s.effectsVolume = c.effectsVolume;
  s.cdVolume = c.cdVolume;
  s.mute = c.mute;
  s.smooth = c.smooth;
  s.copyText = c.copyText;
  WriteOwnChoices(s);
  SyncOwnMenuItems();
  // Must follow WriteOwnChoices, which takes over the new smooth value that the redrawn screen is
  // to use.
  if (c.smooth != was.smooth) ApplyDisplayToWindow();  // the game screen scaled the new way
}

QString DescribeSettingsChoices(const SettingsChoices& c) {
  // Each arg call with a number fills the lowest place left, so the calls must keep the order %1
  // to %3; the last call fills %4 to %7 together.
  return QStringLiteral("OK music=%1 effects=%2 cd=%3 mute=%4 screen=%5 smooth=%6 copy=%7")
      .arg(c.musicVolume)
      .arg(c.effectsVolume)
      .arg(c.cdVolume)
      .arg(OnOff(c.mute), c.fullScreen ? QStringLiteral("full") : QStringLiteral("window"), OnOff(c.smooth),
           OnOff(c.copyText));
}

void ShowSettingsDialog() {
  SettingsChoices c = CurrentSettingsChoices();
  if (forms::AnswersScripted()) {
    for (;;) {
      const std::optional<forms::ScriptedAnswer> a = forms::NextScriptedAnswer();
      if (!a) break;
      const QString word = coreqt::ToQString(a->word), value = coreqt::ToQString(a->value);
      if (word == QLatin1String("OK")) break;
      if (word == QLatin1String("Cancel")) {
        TraceSettingsDialog(QStringLiteral("Cancel"));
        // Drops the local copy with every answer taken so far: "music" with 50 and then "Cancel"
        // leaves the volume as it was.
        return;
      }
      // The field changes only for exactly "on" or "off"; "On" or an empty value returns false and
      // leaves it alone.
      const auto onOff = [&](bool& field) {
        if (value != QLatin1String("on") && value != QLatin1String("off")) return false;
        field = value == QLatin1String("on");
        return true;
      };
      const auto volume = [&](int& field) {
        const std::optional<int> v = Volume(value);
        if (v) field = *v;
        return v.has_value();
      };
      bool fits = true;
      if (word == QLatin1String("Window") || word == QLatin1String("FullScreen")) {
        // A value given with either of these words is ignored, and the answer still counts as
        // fitting.
        c.fullScreen = word == QLatin1String("FullScreen");
      } else if (word == QLatin1String("music")) {
        fits = volume(c.musicVolume);
      } else if (word == QLatin1String("effects")) {
        fits = volume(c.effectsVolume);
      } else if (word == QLatin1String("cd")) {
        fits = volume(c.cdVolume);
      } else if (word == QLatin1String("mute")) {
        fits = onOff(c.mute);
      } else if (word == QLatin1String("smooth")) {
        fits = onOff(c.smooth);
      } else if (word == QLatin1String("copy")) {
        fits = onOff(c.copyText);
      } else {
        fits = false;
      }
      // A misfit does not end the script: "music" with 120 is traced as "music=120", the volume
      // keeps its earlier value and the next answer is read.
      if (!fits) {
        const QString shown = value.isEmpty() ? word : word + QLatin1Char('=') + value;
        forms::Trace(QStringLiteral("dialog"),
                     QStringLiteral("frmSettings ignores ") + shown + QStringLiteral(" (does not fit)"));
      }
    }
    ApplySettingsChoices(c);
    TraceSettingsDialog(DescribeSettingsChoices(c));
    return;
  }
  SettingsDialog d(c, MainQtWindowOnScreen());
  // Declared after the dialog and therefore destroyed before it, so the mark does not outlive the
  // dialog it points to.
  const OpenDialogMark mark(&d);
  // Escape and the title bar's close button also reject the dialog, so they count as Cancel.
  if (d.exec() != QDialog::Accepted) {
    TraceSettingsDialog(QStringLiteral("Cancel"));
    return;
  }
  const SettingsChoices chosen = d.Choices();
  ApplySettingsChoices(chosen);
  TraceSettingsDialog(DescribeSettingsChoices(chosen));
}
