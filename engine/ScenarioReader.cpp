/*
 * Holds one scenario's bytes in memory and walks them by the byte offset pos_. Open reads the file
 * and passes it to Assign, which installs the buffer; ReadLine then hands out views into it, which
 * Decode turns into text. Those views outlive Close only while someone keeps Data().
 */
#include "engine/ScenarioReader.h"

#include <cstring>
#include <span>

#include "platform/file.h"
#include "toolkit/core/Cp932.h"
#include "toolkit/core/Files.h"

bool ScenarioReader::Open(const core::String& path, int* error) {
  Close();
  std::string data;
  const int e = platform::ReadRegularFile(core::EncodeName(path).c_str(), platform::kLimitScenario, data);
  if (error != nullptr) *error = e;
  if (e != 0) return false;
  Assign(std::move(data), path);
  return true;
}

void ScenarioReader::Assign(std::string data, const core::String& path) {
  Close();
  data_ = std::make_shared<const std::string>(std::move(data));
  begin_ = data_->data();
  size_ = data_->size();
  path_ = path;
  open_ = true;
}

int64_t ScenarioReader::LineNumberAt(std::string_view data, int64_t pos) {
  const size_t end = pos < 0 ? 0 : (uint64_t(pos) > data.size() ? data.size() : size_t(pos));
  int64_t line = 1;
  for (size_t i = 0; i < end; ++i) {
    if (data[i] != '\r') continue;
    ++line;
    if (i + 1 < end && data[i + 1] == '\n') ++i;
  }
  return line;
}

bool ScenarioReader::IsValidText(std::string_view bytes) { return core::IsCp932Text(bytes); }

void ScenarioReader::Close() {
  data_.reset();
  begin_ = nullptr;
  size_ = 0;
  path_.clear();
  pos_ = 0;
  open_ = false;
  // Open and Assign both close first, so a successful Open raises this by two; compare for
  // equality only.
  ++generation_;
}

bool ScenarioReader::ReadLine(std::string_view& line) {
  if (pos_ >= size_) return false;
  const char* begin = begin_ + pos_;
  const void* cr = std::memchr(begin, '\r', size_ - pos_);
  if (!cr) {
    line = std::string_view(begin, size_ - pos_);
    pos_ = size_;
    return true;
  }
  const size_t end = size_t(static_cast<const char*>(cr) - begin_);
  line = std::string_view(begin, end - pos_);
  // With "a\r\nb" the first call leaves pos_ at 3; a CR as last byte leaves it at size_, so no
  // empty line follows.
  pos_ = end + 1;
  if (pos_ < size_ && begin_[pos_] == '\n') ++pos_;
  return true;
}

void ScenarioReader::Seek(int64_t pos) {
  if (pos < 0) pos = 0;
  pos_ = uint64_t(pos) > size_ ? size_ : size_t(pos);
}

core::String ScenarioReader::Decode(std::string_view bytes) {
  // Code page 932 keeps ASCII as it is (0x5C and 0x7E included), so ASCII text skips the converter.
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) {
      // A double-byte character needs one UTF-16 unit, so one per byte is enough; resize trims the
      // rest.
      std::u16string text(bytes.size(), u'\0');
      text.resize(core::DecodeCp932(bytes, std::span<char16_t>(text.data(), text.size())));
      return core::String(std::move(text));
    }
  return core::String::fromLatin1(bytes);
}
