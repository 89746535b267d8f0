// The code page 932 tables agree with the desktop toolkit's converter (Qt's "CP932", ICU), the one
// the player read and wrote its text with: every byte and every pair of bytes, every character,
// and mixed runs where one sequence's end decides how the next is read.
#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringEncoder>

#include <random>
#include <string>
#include <vector>

#include "toolkit/core/Cp932.h"

namespace {

std::string Hex(std::string_view bytes) {
  std::string out;
  char buf[4];
  for (const char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", static_cast<unsigned char>(c));
    out += buf;
  }
  return out;
}

// Compares one input; returns false (after a failure message) when they differ.
bool DecodesAlike(std::string_view bytes) {
  QStringDecoder qt("CP932", QStringConverter::Flag::Stateless);
  const QString expected = qt.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
  std::size_t invalid = 0;
  const std::u16string got = core::DecodeCp932(bytes, &invalid);
  const bool same = got == std::u16string_view(reinterpret_cast<const char16_t*>(expected.utf16()),
                                               std::size_t(expected.size())) &&
                    (invalid != 0) == qt.hasError();
  EXPECT_TRUE(same) << "bytes " << Hex(bytes) << "read as " << expected.toStdString()
                    << (qt.hasError() ? " with" : " without") << " an error";
  return same;
}

bool EncodesAlike(std::u16string_view text) {
  QStringEncoder qt("CP932");
  const QByteArray expected = qt.encode(QStringView(text.data(), qsizetype(text.size())));
  std::size_t unmappable = 0;
  const std::string got = core::EncodeCp932(text, &unmappable);
  // A high surrogate at the end is left pending by Qt's converter and only counted as an error
  // when the converter is stateless; counting it is the sound choice, and no text loses a byte by it.
  bool error = qt.hasError();
  if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF) {
    QStringEncoder stateless("CP932", QStringConverter::Flag::Stateless);
    const QByteArray written = stateless.encode(QStringView(text.data(), qsizetype(text.size())));
    error = stateless.hasError();
  }
  const bool same = got == expected.toStdString() && (unmappable != 0) == error;
  std::string units;
  for (const char16_t u : text) units += std::to_string(unsigned(u)) + " ";
  EXPECT_TRUE(same) << "units " << units << "written as " << Hex(expected.toStdString())
                    << (error ? "with" : "without") << " an error";
  return same;
}

TEST(Cp932QtTest, EveryByteAndPairOfBytesDecodesAlike) {
  int failures = 0;
  for (int b = 0; b < 256 && failures < 10; ++b) {
    const char one[2] = {char(b), 'A'};
    failures += !DecodesAlike(std::string_view(one, 1)) + !DecodesAlike(std::string_view(one, 2));
    for (int t = 0; t < 256 && failures < 10; ++t) {
      const char pair[3] = {char(b), char(t), 'A'};
      failures += !DecodesAlike(std::string_view(pair, 2)) + !DecodesAlike(std::string_view(pair, 3));
    }
  }
}

TEST(Cp932QtTest, MixedRunsDecodeAlike) {
  // Bytes at the edges of the code page's ranges, so that runs cut, join and restart sequences.
  static const unsigned char kEdges[] = {0x00, 0x1A, 0x1C, 0x20, 0x3F, 0x40, 0x41, 0x5C, 0x7E, 0x7F,
                                         0x80, 0x81, 0x82, 0x85, 0x9F, 0xA0, 0xA1, 0xDF, 0xE0, 0xEA,
                                         0xED, 0xEE, 0xEF, 0xF0, 0xF9, 0xFA, 0xFC, 0xFD, 0xFE, 0xFF};
  std::mt19937 random(932);
  int failures = 0;
  for (int run = 0; run < 20000 && failures < 10; ++run) {
    std::string bytes(1 + random() % 12, '\0');
    for (char& c : bytes) c = char(random() % 2 ? kEdges[random() % std::size(kEdges)] : random() % 256);
    failures += !DecodesAlike(bytes);
  }
}

TEST(Cp932QtTest, EveryCharacterEncodesAlike) {
  int failures = 0;
  for (char32_t c = 0; c < 0x10000 && failures < 10; ++c) {
    const char16_t alone[2] = {char16_t(c), u'A'};
    failures += !EncodesAlike(std::u16string_view(alone, 1)) + !EncodesAlike(std::u16string_view(alone, 2));
  }
  for (char32_t c = 0x10000; c < 0x110000 && failures < 10; ++c) {
    const char16_t pair[2] = {char16_t(0xD800 + ((c - 0x10000) >> 10)),
                              char16_t(0xDC00 + ((c - 0x10000) & 0x3FF))};
    failures += !EncodesAlike(std::u16string_view(pair, 2));
  }
}

TEST(Cp932QtTest, MixedTextEncodesAlike) {
  static const char16_t kEdges[] = {u'A',   u'\x1A', u'\x7F', 0x00AD, 0x00A5, 0x2170, 0x2252,
                                    0x3042, 0x301C,  0xD800,  0xDBFF, 0xDC00, 0xDFFF, 0xDB40,
                                    0xE000, 0xF86F,  0xFEFF,  0xFF5E, 0xFFFD, 0xFFFF};
  std::mt19937 random(943);
  int failures = 0;
  for (int run = 0; run < 20000 && failures < 10; ++run) {
    std::u16string text(1 + random() % 8, u'\0');
    for (char16_t& u : text)
      u = random() % 2 ? kEdges[random() % std::size(kEdges)] : char16_t(random() % 0x10000);
    failures += !EncodesAlike(text);
  }
}

}  // namespace
