#include "toolkit/Text.h"

namespace forms {
namespace {

// Without a backend: nothing to measure with, nothing to draw with.
class NoText final : public TextService {
 public:
  TextMetrics Metrics(const FontSpec&) override { return {}; }
  double Width(core::StringView, const FontSpec&) override { return 0; }
  void Draw(core::Picture&, double, double, core::StringView, const FontSpec&, core::Color) override {}
  std::vector<uint8_t> Coverage(core::Size box, core::StringView, const FontSpec&, Alignment, bool) override {
    return std::vector<uint8_t>(box.isEmpty() ? 0 : size_t(box.width) * size_t(box.height), 0);
  }
};

// Plain pointers, constant-initialised: a backend may set its default during static
// initialisation, before any code of this file runs.
TextService* installed = nullptr;
TextService* fallback = nullptr;

}  // namespace

TextService& Text() {
  if (installed != nullptr) return *installed;
  if (fallback != nullptr) return *fallback;
  static NoText none;
  return none;
}

void SetTextService(TextService* service) { installed = service; }

void SetDefaultTextService(TextService* service) { fallback = service; }

}  // namespace forms
