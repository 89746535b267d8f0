// Text on the game screen: the one service through which text is measured and drawn into
// pictures, so the game code needs no font machinery of its own. A backend implements it (the
// desktop's draws with the toolkit's painter, toolkit/qt/); whoever sets the program up may
// install another (SetTextService), else the backend's default serves.
//
// Glyphs are hard-edged: a pixel is either covered by a glyph or not, so text looks the same on
// every frame and every machine. Sizes are the fonts' point sizes at 96 dpi (PointsToPixels).
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/core/Geometry.h"
#include "toolkit/core/Picture.h"
#include "toolkit/core/String.h"

namespace forms {

struct FontSpec;  // toolkit/forms.h: face, point size, weight

enum class Alignment { Left = 0, Right = 1, Center = 2 };

// A line of text in one font: where the baseline lies below the line's top, how far glyphs
// reach below it, and the line's height (one line below the next).
struct TextMetrics {
  double ascent = 0;
  double descent = 0;
  double height = 0;
};

class TextService {
 public:
  virtual ~TextService() = default;
  virtual TextMetrics Metrics(const FontSpec& font) = 0;
  // How far the pen moves over `text` (one line: a line break is no break here).
  virtual double Width(core::StringView text, const FontSpec& font) = 0;
  // Draws `text` with the top of its line at (x, top): the pixels glyphs cover take `colour`
  // (top byte 0), every other pixel stays as it was. Clipped to the picture.
  virtual void Draw(core::Picture& target, double x, double top, core::StringView text, const FontSpec& font,
                    core::Color colour) = 0;
  // Lays `text` out in a box of `box` as the toolkit's labels are laid out: from the top, aligned,
  // line breaks kept and, with `wrap`, wrapped at word boundaries (and inside a run that has
  // none). One byte per pixel of the box, row by row: 1 where a glyph covers the pixel, else 0.
  virtual std::vector<uint8_t> Coverage(core::Size box, core::StringView text, const FontSpec& font,
                                        Alignment align, bool wrap) = 0;
};

// The service in use: the one installed, else the backend's default; without either (the core
// built alone) text measures nothing and draws nothing.
TextService& Text();
// Installs `service` (not owned; it must outlive its use); null goes back to the default.
void SetTextService(TextService* service);
// A backend's default, set once as the backend is loaded.
void SetDefaultTextService(TextService* service);

}  // namespace forms
