// The message window: set-up called once by start-up after the layout (the border artwork of the
// message and choice windows, the tmrText / tmrNext handlers, the fast-text menu item), and the
// operations other screens share.
#pragma once

#include <QImage>

#include <functional>
#include <optional>

#include "platform/win.h"
#include "toolkit/core/String.h"

namespace forms {
class PictureBox;
}

void InitMessageWindow();
void OpenMessageWindow();
void DrawFramedWindow(forms::PictureBox& window);
void SetTextColor(core::StringView word);
// The colour a colour word stands for (any letter case); none for a word not in the table.
std::optional<COLORREF> ColourOfWord(core::StringView word);
// How much of the start of `message` typing puts inside the window in its present font: all of
// it, or everything before the first character whose line begins at or below the window's bottom
// edge (the text there is drawn where the window clips it away).
core::String::size_type ShownLength(core::StringView message);
void TypeNextChar();
// Who hears that a message stands whole in the window: typed to its end (intTextPos to -1), or
// shown at once in fast text.
void SetMessageShownHandler(std::function<void()> handler);
void ToggleFastText();
// The Timer event of tmrNext: blinks the page marker while a typed message waits.
void BlinkPageMarker();

// The border artwork: a strip of the frame, 8 pixels thick, `length` long; vertical strips run
// down, horizontal ones across. The same picture serves both sides of a pair.
QImage MakeBorderStrip(int length, bool vertical);
// The date plate's picture (width x height), and PicDate painted with it (by InitMessageWindow).
QImage MakeDatePlate(int width, int height);
void PaintDatePlate();
