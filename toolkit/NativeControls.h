// Real toolkit widgets standing over the composited game screen, where a person picks from a list
// or scrolls through text. Each one is a control of the screen's tree (position, parent,
// visibility, events as every other control) backed by a Qt widget. In a window the widget is a
// child of the view presenting the frame and draws itself over it; without one (headless runs,
// tests) the widget is never shown. Either way the composed frame carries a rendering of it at the
// game screen's own size: where the view scales the game screen, a twin of the widget that never
// reaches the screen, holding what the shown one holds, is drawn into the frame.
#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>

#include <memory>

#include "toolkit/forms.h"

class QWidget;
class QComboBox;
class QPlainTextEdit;

namespace forms {

class NativeControl : public Control {
 public:
  explicit NativeControl(core::String name);
  ~NativeControl() override;

  void Move(int left, int top) override;
  void Resize(int width, int height) override;
  using Control::Move;

  FontSpec Font() const { return font_; }
  void SetFont(const FontSpec& font);

  // The view that real widgets stand on (null: none, the frame renders them). The shell sets it
  // when the window appears and clears it before the window goes.
  static void SetHost(QWidget* host);
  static QWidget* Host();
  // Where the game screen stands on the host and how many host pixels a game pixel takes (the
  // view may centre and scale it); the widgets follow, fonts included.
  static void SetHostPlacement(QPointF origin, double scale);

  void Paint(core::Picture& frame, core::Point origin) const override;

 protected:
  void VisibilityChanged() override;
  QWidget* Widget() const;
  // Makes the widget (called once, on first use).
  virtual std::unique_ptr<QWidget> Make() = 0;
  // Puts the widget where the control is, shown exactly when the control is shown on a host.
  void Sync() const;
  // Brings the twin (made by Make(), its signals blocked) to what the widget shows.
  virtual void Mirror(QWidget& twin) const = 0;
  // A change the widget made on its own (a person scrolling it): the screen shows it too.
  void ChangedByItself() const;

 private:
  QWidget* Twin() const;
  mutable std::unique_ptr<QWidget> widget_;
  mutable std::unique_ptr<QWidget> twin_;
  FontSpec font_;
};

// A drop-down list without editing. Click follows every change of the selected position, whether
// the person picks an entry or the program sets ListIndex; clearing and adding raise nothing.
class ComboBox : public NativeControl {
 public:
  explicit ComboBox(core::String name);
  ~ComboBox() override;
  void Clear();
  void AddItem(core::StringView text);
  int ListCount() const;
  core::String List(int index) const;
  int ListIndex() const;  // -1: nothing selected
  void SetListIndex(int index);
  void Resize(int width, int height) override;  // the height is the font's
  using NativeControl::Move;

 protected:
  std::unique_ptr<QWidget> Make() override;
  void Mirror(QWidget& twin) const override;

 private:
  QComboBox* Box() const;
  bool quiet_ = false;
};

// A read-only multi-line text box with a vertical scroll bar.
class TextBox : public NativeControl {
 public:
  explicit TextBox(core::String name);
  ~TextBox() override;
  const core::String& Text() const { return text_; }
  void SetText(core::StringView text);
  // The text as the widget shows it (its line breaks), for checks.
  core::String ShownText() const;
  // Scrolls by whole lines (> 0 down), as far as the text goes; the first line shown.
  void ScrollLines(int lines);
  int TopLine() const;

 protected:
  std::unique_ptr<QWidget> Make() override;
  void Mirror(QWidget& twin) const override;

 private:
  QPlainTextEdit* Edit() const;
  core::String text_;
  bool quiet_ = false;  // the program itself is changing the widget
};

}  // namespace forms
