// Test output shows a core::String as its UTF-8 text.
#pragma once

#include <ostream>

#include "toolkit/core/String.h"

namespace core {
inline void PrintTo(const String& s, std::ostream* os) { *os << '"' << s.toUtf8() << '"'; }
}  // namespace core
