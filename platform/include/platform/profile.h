// Profile (INI) files with the private-profile rules the player's settings were written for:
// section and key names compare without regard to ASCII letter case (double-byte characters of
// code page 932 byte for byte), spaces and tabs around names and values are dropped, a value in
// matching quotes loses them, and a write changes only the one line it is about: every other
// section, key, comment and unknown line stays byte for byte. Values are raw bytes (the player's
// are CP932 text). Every write replaces the file atomically: a temporary file beside it, synced,
// then renamed over it, so a crash or a full disk leaves the old file whole. A link is followed
// and the file it leads to is replaced in its own folder; a file the user may not write, or one
// without any write bit (root included), is left alone.
//
// A bare file name (no '/') lives in the profile directory; a name with '/' is used as it is.
#pragma once

#include <stddef.h>

#include "platform/win.h"

#ifdef __cplusplus
extern "C" {
#endif

// Copies the value of `key` in `section` (or `def` when either is missing; NULL `def` is "")
// into `out`, cut to size - 1 bytes (never splitting a double-byte character) and NUL-terminated;
// trailing blanks of `def` are dropped. Returns the bytes copied, without the NUL.
// A NULL `section` lists every section name, a NULL `key` every key of the section: each name
// NUL-terminated, the list ending in a second NUL.
PLATFORM_API DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* def, char* out,
                                            DWORD size, const char* fileName);
// Sets `key` in `section` to `value` (a NULL value deletes the key, a NULL key the whole section),
// creating the section, the file and its directory as needed. FALSE when nothing could be
// written, with errno saying why; the file is then as it was.
PLATFORM_API BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value,
                                             const char* fileName);

// The same lookup as GetPrivateProfileStringA on the bytes of a profile file.
PLATFORM_API DWORD PlatformProfileGetString(const char* data, size_t length, const char* section,
                                            const char* key, const char* def, char* out, DWORD size);

// The folder of bare profile names (made on the first write). NULL or "" restores the default,
// $XDG_CONFIG_HOME/tiru_demo (or ~/.config/tiru_demo).
PLATFORM_API void PlatformSetProfileDirectory(const char* dir);
// The full path a profile file name stands for, NUL-terminated in `out`; its length, or 0 when it
// does not fit.
PLATFORM_API size_t PlatformProfilePath(const char* fileName, char* out, size_t size);
// Removes what a write into `dir` left when the program died before its rename: files named
// `prefix` and the six letters and digits mkstemp puts there (any mix of them), plain files of this
// user of at most `maxSize` bytes, unchanged for `ageSeconds`. Returns how many went.
PLATFORM_API int PlatformRemoveStaleTemporaries(const char* dir, const char* prefix, long long maxSize,
                                                int ageSeconds);
// The same for a profile file's own temporaries (".NAME.XXXXXX"): beside it, and beside the file a
// link leads to.
PLATFORM_API int PlatformRemoveStaleProfileTemporaries(const char* fileName, int ageSeconds);
// Tests: the n-th following profile write fails as a full disk would, after part of the new file
// is on disk; 0 switches this off.
PLATFORM_API void PlatformFailProfileWriteAfter(int n);

#ifdef __cplusplus
}  // extern "C"
#endif
