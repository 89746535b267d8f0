// The command-string grammar of the multimedia interface: words, then one command's fields.
// A plain function of the text, so it can be checked (and fuzzed) without any device.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mmsystem.h"

namespace plat::mci {

// Splits at spaces and tabs; a double quote opens a word that runs to the next double quote
// (spaces included, quotes removed). An unclosed quote is MCIERR_NO_CLOSING_QUOTE.
MCIERROR Tokenize(std::string_view text, std::vector<std::string>& words);

enum class Verb : uint8_t { Open, Close, Play, Stop, Pause, Resume, Seek, Status, Set };
enum class Item : uint8_t {
  Mode,
  Position,
  Length,
  CurrentTrack,
  NumberOfTracks,
  Ready,
  MediaPresent,
  TimeFormat,
  StartPosition,
};
enum class Format : uint8_t { Milliseconds, Msf, Tmsf };

// A position as written: one to four colon-separated whole numbers ("00:02:00", "12000").
struct Position {
  bool given = false;
  bool start = false, end = false;  // "to start" / "to end" (seek only)
  std::vector<uint32_t> parts;
};

struct Command {
  Verb verb = Verb::Open;
  std::string device;  // open: the element or device type; else the device or alias, as written
  bool all = false;    // the device word was "all"
  bool wait = false, notify = false;
  // open
  std::string type, alias;  // type lower-cased; alias as written
  bool shareable = false;
  // play, seek
  Position from, to;
  // status
  Item item = Item::Mode;
  bool hasTrack = false;
  uint32_t track = 0;
  // set
  bool setFormat = false;
  Format format = Format::Milliseconds;
};

MCIERROR Parse(std::string_view text, Command& out);

// Lower-case ASCII copy.
std::string Lower(std::string_view s);

}  // namespace plat::mci
