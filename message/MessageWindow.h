// The message window: set-up called once by start-up after the layout (the border artwork of the
// message and choice windows, the tmrText / tmrNext handlers, the fast-text menu item), and the
// operations other screens share.
#pragma once

#include <QString>

namespace forms {
class PictureBox;
}

void InitMessageWindow();
void OpenMessageWindow();
void DrawFramedWindow(forms::PictureBox& window);
void SetTextColor(const QString& word);
void TypeNextChar();
void ToggleFastText();
