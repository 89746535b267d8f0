// Screenshots: the game screen as last presented (640x480, not the scaled window) saved as a PNG
// in the pictures folder, with a short notice that is not part of the picture.
#pragma once

#include "toolkit/core/String.h"

#include <sys/types.h>

#include <cstddef>
#include <functional>

// $XDG_PICTURES_DIR/tiru_demo (from user-dirs.dirs, when it names "$HOME", a folder under it or an
// absolute path), else ~/Pictures/tiru_demo.
core::String ScreenshotFolder();
// Saves the screenshot, named by the local date and time, without ever replacing a file or writing
// through a link: encoded whole, written to a temporary in the folder, synced, then named. Traces
// "screenshot FILE". A failure leaves no file and says why ("the disk is full", or the system's
// text) in one line on standard error, in the trace and in the notice. Returns the file, or empty
// on a failure.
core::String SaveScreenshot();
// Removes the temporaries that a run killed in the middle of a screenshot left in the folder.
void RemoveStaleScreenshotTemporaries(int ageSeconds);
// Where the notice goes (the window's title bar, for a moment); none headless.
void SetNoticeSink(std::function<void(const core::String&)> sink);
// Tests: the screenshot's bytes go through `write` (the shape of write(2)); empty is write(2).
void SetScreenshotWriteForTests(std::function<ssize_t(int fd, const void* data, size_t size)> write);
