#include "engine/ScenarioReader.h"

#include <QFile>

#include <cstring>

#include "platform/file.h"
#include "toolkit/core/Cp932.h"

bool ScenarioReader::Open(const QString& path, int* error) {
  Close();
  QByteArray data;
  const int e =
      platform::ReadRegularFile(QFile::encodeName(path).constData(), platform::kLimitScenario, data);
  if (error != nullptr) *error = e;
  if (e != 0) return false;
  Assign(std::move(data), path);
  return true;
}

void ScenarioReader::Assign(QByteArray data, const QString& path) {
  Close();
  data_ = std::move(data);
  path_ = path;
  open_ = true;
}

int64_t ScenarioReader::LineNumberAt(const QByteArray& data_, int64_t pos) {
  const qsizetype end = pos < 0 ? 0 : (pos > data_.size() ? data_.size() : static_cast<qsizetype>(pos));
  int64_t line = 1;
  for (qsizetype i = 0; i < end; ++i) {
    if (data_[i] != '\r') continue;
    ++line;
    if (i + 1 < end && data_[i + 1] == '\n') ++i;
  }
  return line;
}

bool ScenarioReader::IsValidText(QByteArrayView bytes) {
  return core::IsCp932Text(std::string_view(bytes.data(), size_t(bytes.size())));
}

void ScenarioReader::Close() {
  data_.clear();
  path_.clear();
  pos_ = 0;
  open_ = false;
  ++generation_;
}

bool ScenarioReader::ReadLine(QByteArrayView& line) {
  const qsizetype size = data_.size();
  if (pos_ >= size) return false;
  const char* begin = data_.constData() + pos_;
  const void* cr = std::memchr(begin, '\r', static_cast<size_t>(size - pos_));
  if (!cr) {
    line = QByteArrayView(begin, size - pos_);
    pos_ = size;
    return true;
  }
  const qsizetype end = static_cast<const char*>(cr) - data_.constData();
  line = QByteArrayView(begin, end - pos_);
  pos_ = end + 1;
  if (pos_ < size && data_[pos_] == '\n') ++pos_;
  return true;
}

void ScenarioReader::Seek(int64_t pos) {
  if (pos < 0) pos = 0;
  pos_ = pos > data_.size() ? data_.size() : static_cast<qsizetype>(pos);
}

QString ScenarioReader::Decode(QByteArrayView bytes) {
  // Code page 932 keeps ASCII as it is (0x5C and 0x7E included), so ASCII text skips the converter.
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) {
      QString text(bytes.size(), Qt::Uninitialized);
      text.truncate(qsizetype(core::DecodeCp932(
          std::string_view(bytes.data(), size_t(bytes.size())),
          std::span<char16_t>(reinterpret_cast<char16_t*>(text.data()), size_t(text.size())))));
      return text;
    }
  return QString::fromLatin1(bytes);
}
