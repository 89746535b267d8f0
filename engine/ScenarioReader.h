// The one way scenario files are read: raw lines with byte positions, decoded from code page 932
// one line at a time. A line ends at CR LF or at a lone CR; the last line needs no end. A lone LF
// is an ordinary character of the line: line input ends lines at CR only. Line ends and the
// field characters ":" and "|" are ASCII and never the second byte of a CP932 character, so lines
// can be cut before decoding, while fields are split only after it.
//
// The file is read into memory when it is opened: scenario files are small, positions then stay
// exact whatever else happens on disk, and label search needs no re-reading.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit/core/String.h"

class ScenarioReader {
 public:
  // The file's bytes, shared by whoever keeps them after the reader moves on (never changed).
  using Bytes = std::shared_ptr<const std::string>;

  // False if it cannot be read (the reader is then closed), with the reason in `error` when given:
  // an errno, as platform::ReadRegularFile gives it.
  bool Open(const core::String& path, int* error = nullptr);
  // Reads a file image already in memory (a descrambled scenario) as if opened from `path`.
  void Assign(std::string data, const core::String& path);
  void Close();
  bool IsOpen() const { return open_; }
  bool AtEnd() const { return pos_ >= size_; }

  // The next line without its end; false at the end of the file (or when closed).
  bool ReadLine(std::string_view& line);
  // Byte offset of the next unread byte, from 0.
  int64_t Tell() const { return int64_t(pos_); }
  int64_t Size() const { return int64_t(size_); }
  // Moves to a byte offset; a position past the end leaves the reader at its end.
  void Seek(int64_t pos);
  // Changes with every Open, so caches tied to one file's contents can tell it is another file.
  uint64_t Generation() const { return generation_; }

  const core::String& Path() const { return path_; }  // as given to Open; empty when closed
  // 1-based number of the line that starts at byte offset `pos` (line ends counted before it).
  int64_t LineNumberAt(int64_t pos) const { return LineNumberAt(Text(), pos); }
  static int64_t LineNumberAt(std::string_view data, int64_t pos);
  // The file's bytes: Data() shared (kept cheaply, not copied), Text() to read them.
  const Bytes& Data() const { return data_; }
  std::string_view Text() const { return std::string_view(begin_, size_); }

  static core::String Decode(std::string_view bytes);
  // Whether the bytes are text of code page 932; Decode puts a substitute where they are not.
  static bool IsValidText(std::string_view bytes);

 private:
  Bytes data_;
  const char* begin_ = nullptr;  // data_'s bytes
  size_t size_ = 0;
  core::String path_;
  size_t pos_ = 0;
  bool open_ = false;
  uint64_t generation_ = 0;
};
