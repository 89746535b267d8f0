// The bookmark reader: any bytes as a slot file. Only a whole bookmark (258 bytes, mark 1) is
// taken, exactly as written; anything else changes no flag.
#include <QFile>

#include <algorithm>

#include "engine/PlayerState.h"
#include "toolkit/frmMain.h"
#include "toolkit/qt/CoreQt.h"
#include "fuzz/FuzzSupport.h"
#include "screens/Bookmarks.h"
#include "screens/Screens.h"
#include "toolkit/qt/CoreQt.h"

// Checks the bookmark format by two routes, decoding the bytes in memory and reading them back
// through a slot file. Both must agree with an acceptance rule worked out here from the raw bytes.
// The player state is reset for each input, then its flags get a marker value that shows whether a
// refused file touched them.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzing::Init(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input = fuzzing::Bytes(data, size);
  ResetPlayerState();
  Player().strAppPath = coreqt::ToCore(fuzzing::ContentDir() + u'/');
  const QString path = coreqt::ToQString(bookmarks::SaveDirectory() + bookmarks::SlotFileName(0));
  {
    // The block closes the file, so its buffered bytes are on disk before ReadBookmark opens it.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) __builtin_trap();
    file.write(input);
  }
  Player().bytFlag.fill(0x5A);
  // The size test comes first, so an empty input is never indexed.
  const bool whole = input.size() == 258 && uint8_t(input[0]) == 1 && uint8_t(input[1]) == 0;

  const std::string_view bytes(input.constData(), static_cast<size_t>(input.size()));
  const std::optional<bookmarks::Contents> decoded = bookmarks::Decode(bytes);
  if (decoded.has_value() != whole) __builtin_trap();
  if (decoded && bookmarks::Encode(decoded->mark, decoded->flags) != bytes) __builtin_trap();

  const bool read = ReadBookmark(bookmarks::SlotFileName(0));
  if (read != whole) __builtin_trap();
  const auto& flags = Player().bytFlag;
  if (whole) {
    // Skips the two mark bytes; the flags follow them directly.
    if (!std::equal(flags.begin(), flags.end(), reinterpret_cast<const uint8_t*>(input.constData()) + 2))
      __builtin_trap();
  } else if (std::any_of(flags.begin(), flags.end(), [](uint8_t f) { return f != 0x5A; })) {
    __builtin_trap();
  }
  return 0;
}
