// Text that came from a file or the command line, made safe for one line of a terminal or a log:
// Qt Core only, so the content tools print with it too.
#pragma once

#include <QString>

#include "toolkit/core/String.h"

namespace forms {

// Every control character escaped (\n, \r, \t, \uXXXX for the rest of C0, DEL, C1 and the
// Unicode line and paragraph separators; a backslash as \\).
core::String EscapeControls(core::StringView text);
QString EscapeControls(const QString& text);

}  // namespace forms
