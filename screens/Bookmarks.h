// Bookmarks: the three slot files (the mark and the 256 flags, 258 bytes), where they live, their
// times and the captions of their plates.
//
// Settled choices:
// - Slots live in the program directory when a file can be created there (bookmarks copied from
//   an older install keep working); otherwise in $XDG_DATA_HOME/tiru_demo (default
//   ~/.local/share/tiru_demo), for reading and writing alike.
// - A slot is written to a temporary file beside it, flushed to disk and renamed over it, so a
//   crash, a full disk or a failed write leaves the old bookmark whole.
// - Reading takes nothing but an existing file of exactly 258 bytes starting with the mark 1; it
//   never creates a file and changes no flag unless the whole file is good.
// - A slot without a file shows a blank time on its plate.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win.h"
#include "toolkit/core/String.h"

namespace bookmarks {

inline constexpr int kSlots = 3;
inline constexpr std::ptrdiff_t kFileSize = 258;
using Flags = std::array<uint8_t, 256>;

// "tiru0.sav" to "tiru2.sav".
core::String SlotFileName(int slot);
// The directory the slots are read from and written to, ending in "/".
core::String SaveDirectory();

// The file's bytes: the mark, little-endian, then the flags in index order.
std::string Encode(int16_t mark, const Flags& flags);
// A bookmark's contents when `bytes` are one (258 bytes, mark 1).
struct Contents {
  int16_t mark = 0;
  Flags flags{};
};
std::optional<Contents> Decode(std::string_view bytes);

// Why a slot file could not be written or read, as one phrase for the player (empty: it worked).
using Failure = core::String;
// What an errno means to the player, in Japanese for every error a slot file can meet, with one
// general phrase for the rest.
enum class Use { Reading, Writing };
core::String ErrorPhrase(int error, Use use);
// Reads a bookmark file; on failure `why` says what was wrong.
std::optional<Contents> ReadFile(const core::String& path, Failure* why = nullptr);
// Writes `bytes` to `path` through a temporary file beside it; the old file stays whole on failure.
bool WriteFileAtomically(const core::String& path, std::string_view bytes, Failure* why = nullptr);

// A file's last-write time, to the second (shown in local time).
using Time = std::chrono::sys_seconds;
// Nothing when it cannot be looked up.
std::optional<Time> FileTime(const core::String& path);
// The time as local date and time, "1999/12/27 09:05:03".
core::String LocalTimeText(Time time);
// "日記2　　1999/12/27 09:05:03　　"; a blank time without one.
core::String PlateCaption(int slot, const std::optional<Time>& time);

// Removes what slot writes (and the folder's probe) of a run that died left beside the slots,
// once it is `ageSeconds` old.
void RemoveStaleTemporaries(int ageSeconds);

// Tests: called after the bytes are written and flushed, before the rename; false fails the write
// there. Null: no hook.
void SetBeforeRenameHook(std::function<bool()> hook);
// Tests: decides whether the program directory takes files (null: try creating one).
void SetWritableProbe(std::function<bool(const core::String& dir)> probe);

}  // namespace bookmarks

// The program's own procedures over strAppPath's slots (SaveDirectory()). Each reports a failure to
// the player in a message box and returns false; the flags are then as they were.
bool WriteBookmark(const core::String& name);  // intSaveMark and bytFlag into the slot file `name`
bool ReadBookmark(const core::String& name);   // the slot file `name` into intSaveMark and bytFlag
// The full path's last-write time (nothing when there is no file).
std::optional<bookmarks::Time> GetFileDate(const core::String& path);
