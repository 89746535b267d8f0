// Screenshots: the game screen as last presented (640x480, not the scaled window) saved as a PNG
// in the pictures folder, with a short notice that is not part of the picture.
#pragma once

#include <QString>

#include <functional>

// $XDG_PICTURES_DIR/tiru_demo (from user-dirs.dirs), else ~/Pictures/tiru_demo.
QString ScreenshotFolder();
// Saves the screenshot, named by the local date and time; traces "screenshot FILE". A failure says
// why in one line on standard error and in the trace. Returns the file, or empty on a failure.
QString SaveScreenshot();
// Where the notice goes (the window's title bar, for a moment); none headless.
void SetNoticeSink(std::function<void(const QString&)> sink);
