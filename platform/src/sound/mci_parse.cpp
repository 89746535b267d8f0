// Command strings: words first, then the fields of each verb. Keywords and device names compare
// without regard to case; an element (a file path) keeps its spelling.
#include "mci_parse.h"

#include <array>
#include <charconv>

namespace plat::mci {

// Turns a command string into a Command without touching a device. Parse splits the text into
// words, looks up the verb, takes the second word as the device and gives the rest to that verb's
// parser through a Words cursor. Those parsers catch unknown words, missing values and duplicates;
// whether a position is in range is left to the device, which knows its length and time format.
// Lower changes ASCII letters only, so other bytes in a path pass through whatever the locale.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Quotes keep spaces inside a word and are themselves dropped. A quote also ends an unquoted word,
// so a"b c"d gives the three words a, b c and d, and an empty pair gives an empty word. There is
// no escape for a quote inside quotes.
MCIERROR Tokenize(std::string_view text, std::vector<std::string>& words) {
  words.clear();
  size_t i = 0;
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (i < text.size()) {
    if (space(text[i])) {
      ++i;
      continue;
    }
    if (text[i] == '"') {
      const size_t close = text.find('"', i + 1);
      if (close == std::string_view::npos) return MCIERR_NO_CLOSING_QUOTE;
      words.emplace_back(text.substr(i + 1, close - i - 1));
      i = close + 1;
      continue;
    }
    size_t j = i;
    while (j < text.size() && !space(text[j]) && text[j] != '"') ++j;
    words.emplace_back(text.substr(i, j - i));
    i = j;
  }
  return 0;
}

namespace {

// Accepts plain decimal digits only: no sign, no space, nothing left over, so "12x" fails. Ten
// characters are enough for 4294967295, and from_chars refuses larger values. v may have been
// changed even when this returns false.
bool ParseNumber(std::string_view s, uint32_t& v) {
  if (s.empty() || s.size() > 10) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Splits one to four numbers at the colons: "02:03:04" gives 2, 3, 4. An empty part, as in "1::2"
// or "1:", is an error. What the parts mean depends on the device's time format, which is not
// known here.
MCIERROR ParsePosition(std::string_view s, Position& p) {
  p.given = true;
  p.parts.clear();
  size_t i = 0;
  while (true) {
    const size_t colon = s.find(':', i);
    const std::string_view part =
        s.substr(i, colon == std::string_view::npos ? std::string_view::npos : colon - i);
    uint32_t v = 0;
    if (!ParseNumber(part, v)) return MCIERR_BAD_INTEGER;
    p.parts.push_back(v);
    if (colon == std::string_view::npos) break;
    // Tested after a colon has been found, so four parts pass and a fifth is refused before it is
    // read.
    if (p.parts.size() == 4) return MCIERR_BAD_INTEGER;
    i = colon + 1;
  }
  return 0;
}

// Walks the words after the device name.
class Words {
 public:
  explicit Words(const std::vector<std::string>& w) : w_(w) {}
  bool Done() const { return i_ >= w_.size(); }
  // Next and NextRaw do not check for the end, so callers ask Done first. Next is for keywords,
  // NextRaw for values whose spelling matters.
  std::string Next() { return Lower(w_[i_++]); }
  const std::string& NextRaw() { return w_[i_++]; }
  // Gives an empty string at the end, which matches no keyword, so it may be called without asking
  // Done.
  std::string Peek() const { return Done() ? std::string() : Lower(w_[i_]); }

 private:
  const std::vector<std::string>& w_;
  // Skips the verb and the device name; Parse makes sure both are there.
  size_t i_ = 2;
};

// "wait" and "notify" go with every verb; true when the word was one of them.
bool Common(const std::string& word, Command& c, MCIERROR& err) {
  bool* flag = word == "wait" ? &c.wait : word == "notify" ? &c.notify : nullptr;
  if (!flag) return false;
  // A repeated flag still counts as recognized, so callers must look at err even when the result
  // is true.
  if (*flag) err = MCIERR_DUPLICATE_FLAGS;
  *flag = true;
  return true;
}

MCIERROR ParseOpen(Words& w, Command& c) {
  while (!w.Done()) {
    const std::string word = w.Next();
    MCIERROR err = 0;
    if (Common(word, c, err)) {
      if (err) return err;
    } else if (word == "type" || word == "alias") {
      std::string& field = word == "type" ? c.type : c.alias;
      // An empty field stands for "not given yet". This works because an empty value is refused
      // below.
      if (!field.empty()) return MCIERR_DUPLICATE_FLAGS;
      if (w.Done()) return MCIERR_MISSING_STRING_ARGUMENT;
      field = w.NextRaw();
      if (field.empty()) return MCIERR_MISSING_STRING_ARGUMENT;
      if (word == "type") field = Lower(field);
    } else if (word == "shareable") {
      if (c.shareable) return MCIERR_DUPLICATE_FLAGS;
      c.shareable = true;
    } else {
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
  }
  return 0;
}

// Takes "from" and "to" in either order and does not compare them, since the parser cannot turn
// TMSF positions into addresses without the disc.
MCIERROR ParsePlay(Words& w, Command& c) {
  while (!w.Done()) {
    const std::string word = w.Next();
    MCIERROR err = 0;
    if (Common(word, c, err)) {
      if (err) return err;
    } else if (word == "from" || word == "to") {
      Position& p = word == "from" ? c.from : c.to;
      if (p.given) return MCIERR_DUPLICATE_FLAGS;
      if (w.Done()) return MCIERR_MISSING_PARAMETER;
      if (const MCIERROR e = ParsePosition(w.NextRaw(), p)) return e;
    } else {
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
  }
  return 0;
}

MCIERROR ParseSeek(Words& w, Command& c) {
  while (!w.Done()) {
    const std::string word = w.Next();
    MCIERROR err = 0;
    if (Common(word, c, err)) {
      if (err) return err;
    } else if (word == "to") {
      if (c.to.given) return MCIERR_DUPLICATE_FLAGS;
      if (w.Done()) return MCIERR_MISSING_PARAMETER;
      const std::string target = w.Peek();
      if (target == "start" || target == "end") {
        w.Next();
        // Only the flags are set and parts stays empty, so a device must test start and end before
        // it reads the numbers.
        c.to.given = true;
        (target == "start" ? c.to.start : c.to.end) = true;
      } else if (const MCIERROR e = ParsePosition(w.NextRaw(), c.to)) {
        return e;
      }
    } else {
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
  }
  return c.to.given ? 0 : MCIERR_MISSING_PARAMETER;
}

MCIERROR ParseStatus(Words& w, Command& c) {
  if (w.Done()) return MCIERR_MISSING_PARAMETER;
  const std::string word = w.Next();
  // Checks the second or third word of a fixed phrase such as "number of tracks", telling a
  // missing word from a wrong one.
  const auto expect = [&w](const char* next) -> MCIERROR {
    if (w.Done()) return MCIERR_MISSING_PARAMETER;
    return w.Next() == next ? MCIERROR{0} : MCIERROR{MCIERR_UNRECOGNIZED_KEYWORD};
  };
  MCIERROR err = 0;
  if (word == "mode") {
    c.item = Item::Mode;
  } else if (word == "position" || word == "length") {
    c.item = word == "position" ? Item::Position : Item::Length;
    // Peeks because the track is optional: in "status cd position wait" the next word must stay
    // for the flag loop below.
    if (w.Peek() == "track") {
      w.Next();
      if (w.Done()) return MCIERR_MISSING_PARAMETER;
      if (!ParseNumber(w.NextRaw(), c.track)) return MCIERR_BAD_INTEGER;
      c.hasTrack = true;
    }
  } else if (word == "current") {
    c.item = Item::CurrentTrack;
    err = expect("track");
  } else if (word == "number") {
    c.item = Item::NumberOfTracks;
    if (!(err = expect("of"))) err = expect("tracks");
  } else if (word == "ready") {
    c.item = Item::Ready;
  } else if (word == "media") {
    c.item = Item::MediaPresent;
    err = expect("present");
  } else if (word == "time") {
    c.item = Item::TimeFormat;
    err = expect("format");
  } else if (word == "start") {
    c.item = Item::StartPosition;
    err = expect("position");
  } else {
    return MCIERR_UNRECOGNIZED_KEYWORD;
  }
  if (err) return err;
  while (!w.Done()) {
    if (!Common(w.Next(), c, err)) return MCIERR_EXTRA_CHARACTERS;
    if (err) return err;
  }
  return 0;
}

MCIERROR ParseSet(Words& w, Command& c) {
  while (!w.Done()) {
    const std::string word = w.Next();
    MCIERROR err = 0;
    if (Common(word, c, err)) {
      if (err) return err;
    } else if (word == "time") {
      if (w.Done()) return MCIERR_MISSING_PARAMETER;
      if (w.Next() != "format") return MCIERR_UNRECOGNIZED_KEYWORD;
      if (w.Done()) return MCIERR_MISSING_PARAMETER;
      // Tested before the new value is read, so a second "time format" is refused even if it
      // repeats the first.
      if (c.setFormat) return MCIERR_DUPLICATE_FLAGS;
      const std::string f = w.Next();
      if (f == "ms" || f == "milliseconds") {
        c.format = Format::Milliseconds;
      } else if (f == "msf") {
        c.format = Format::Msf;
      } else if (f == "tmsf") {
        c.format = Format::Tmsf;
      } else {
        return MCIERR_BAD_TIME_FORMAT;
      }
      c.setFormat = true;
    } else if (word == "door" || word == "audio" || word == "video") {
      // Known settings that are not offered here get their own error, distinct from that for an
      // unknown word.
      return MCIERR_UNSUPPORTED_FUNCTION;
    } else {
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
  }
  return c.setFormat ? 0 : MCIERR_MISSING_PARAMETER;
}

MCIERROR ParseFlagsOnly(Words& w, Command& c) {
  while (!w.Done()) {
    MCIERROR err = 0;
    if (!Common(w.Next(), c, err)) return MCIERR_UNRECOGNIZED_KEYWORD;
    if (err) return err;
  }
  return 0;
}

struct VerbName {
  const char* name;
  Verb verb;
};
// The only link from text to Verb: a new verb needs an entry here, a larger array size and a case
// in Parse.
constexpr std::array<VerbName, 9> kVerbs{{{"open", Verb::Open},
                                          {"close", Verb::Close},
                                          {"play", Verb::Play},
                                          {"stop", Verb::Stop},
                                          {"pause", Verb::Pause},
                                          {"resume", Verb::Resume},
                                          {"seek", Verb::Seek},
                                          {"status", Verb::Status},
                                          {"set", Verb::Set}}};

}  // namespace

MCIERROR Parse(std::string_view text, Command& out) {
  // Starts from defaults so that nothing is left from an earlier command, which the duplicate
  // checks depend on. After an error, out may be partly filled and should not be used.
  out = Command{};
  std::vector<std::string> words;
  if (const MCIERROR e = Tokenize(text, words)) return e;
  if (words.empty()) return MCIERR_MISSING_COMMAND_STRING;
  const std::string verb = Lower(words[0]);
  const VerbName* found = nullptr;
  for (const VerbName& v : kVerbs) {
    if (verb == v.name) found = &v;
  }
  if (!found) return MCIERR_UNRECOGNIZED_COMMAND;
  out.verb = found->verb;
  if (words.size() < 2 || words[1].empty()) return MCIERR_MISSING_DEVICE_NAME;
  // Keeps the spelling, since for an open this may be a file path; lookups lower it themselves.
  out.device = words[1];
  out.all = Lower(words[1]) == "all";
  // Only close (and stop) speak to every device at once.
  if (out.all && out.verb != Verb::Close && out.verb != Verb::Stop) return MCIERR_CANNOT_USE_ALL;
  Words w(words);
  switch (out.verb) {
    case Verb::Open:
      if (out.all) return MCIERR_INVALID_DEVICE_NAME;
      return ParseOpen(w, out);
    case Verb::Play:
      return ParsePlay(w, out);
    case Verb::Seek:
      return ParseSeek(w, out);
    case Verb::Status:
      return ParseStatus(w, out);
    case Verb::Set:
      return ParseSet(w, out);
    case Verb::Close:
    case Verb::Stop:
    case Verb::Pause:
    case Verb::Resume:
      return ParseFlagsOnly(w, out);
  }
  return MCIERR_UNRECOGNIZED_COMMAND;
}

}  // namespace plat::mci
