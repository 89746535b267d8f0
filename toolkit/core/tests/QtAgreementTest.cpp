// The core's string operations against the desktop toolkit's, where the game code depends on the
// two agreeing exactly: case mapping over every code point, UTF-8 both ways, number parsing,
// trimming, the clamping of pieces, case-blind comparison and path cleaning. Random inputs are
// drawn from small alphabets of the characters that matter, with a fixed seed.
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "toolkit/core/tests/PrintString.h"

#include <fstream>
#include <random>
#include <string>

#include "toolkit/core/Files.h"
#include "toolkit/core/String.h"

namespace {

using core::String;

// The size is passed along, so a zero unit inside the text does not end it.
QString ToQt(const String& s) { return QString::fromUtf16(s.data(), s.size()); }
// The length comes from the QString, so embedded zeros survive. The cast is needed because utf16()
// gives unsigned short pointers, which have the same width as char16_t.
String FromQt(const QString& s) {
  return String(std::u16string(reinterpret_cast<const char16_t*>(s.utf16()), s.size()));
}

TEST(QtAgreement, CaseMappingOfEveryCodePoint) {
  int differences = 0;
  for (char32_t c = 0; c < 0x110000; ++c) {
    // Surrogate values are halves of UTF-16 pairs and no characters of their own, so they are
    // skipped.
    if (c >= 0xD800 && c < 0xE000) continue;
    const QString q = QString::fromUcs4(&c, 1);
    const String s = FromQt(q);
    // A code point counts once even when both mappings differ.
    if (s.toUpper() != FromQt(q.toUpper()) || s.toCaseFolded() != FromQt(q.toCaseFolded())) {
      // Only the first ten are named, so a broken table does not flood the output; the count after
      // the loop still covers the rest.
      if (++differences <= 10) ADD_FAILURE() << "U+" << std::hex << uint32_t(c);
    }
  }
  EXPECT_EQ(differences, 0);
  // Mixed text. (Lone surrogates, which neither CP932 nor UTF-8 decoding ever gives, are left
  // out: the core keeps them, the toolkit turns some of them into U+FFFD.)
  const char16_t mixed[] = {u'a', u'ß', u'ｑ', 0xD801, 0xDC00, u'ⅰ', u'Σ', 0};
  EXPECT_EQ(String(mixed).toUpper(), FromQt(QString::fromUtf16(mixed).toUpper()));
  EXPECT_EQ(String(mixed).toCaseFolded(), FromQt(QString::fromUtf16(mixed).toCaseFolded()));
}

TEST(QtAgreement, WhiteSpaceOfEveryUnit) {
  // A one-unit text trims to nothing exactly when that unit is white space, so this compares the
  // two definitions of white space unit by unit, surrogates included.
  for (char32_t c = 0; c < 0x10000; ++c) {
    const QString q(QChar(static_cast<char16_t>(c)));
    EXPECT_EQ(FromQt(q).trimmed().isEmpty(), q.trimmed().isEmpty()) << std::hex << uint32_t(c);
  }
}

TEST(QtAgreement, Utf8OfRandomBytes) {
  // Bytes around every boundary of the encoding.
  const unsigned char alphabet[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2,
                                    0xDF, 0xE0, 0xE3, 0xED, 0xEE, 0xEF, 0xBB, 0xF0, 0xF4, 0xF5, 0xF8, 0xFF};
  // The standard fixes the output of mt19937 for a seed, so a failing input comes up again on the
  // next run.
  std::mt19937 random(24);
  for (int i = 0; i < 200000; ++i) {
    // Zero to eight bytes: room for the empty text, for sequences cut short and for two whole
    // four-byte characters.
    std::string bytes(random() % 9, '\0');
    for (char& b : bytes) b = static_cast<char>(alphabet[random() % sizeof alphabet]);
    const QByteArray qb(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // An ASSERT stops at the first mismatch and prints the bytes in hex, since malformed input is
    // not readable as text.
    ASSERT_EQ(String::fromUtf8(bytes), FromQt(QString::fromUtf8(qb))) << qb.toHex().constData();
    // Names read from the file system must decode to the same text as any other UTF-8.
    ASSERT_EQ(String::fromUtf8(bytes), FromQt(QFile::decodeName(qb))) << qb.toHex().constData();
  }
  // The last two-byte and first three-byte units, the ends of both surrogate ranges and their
  // neighbours. By chance a high half meets a low one and forms a valid pair; otherwise the halves
  // stay alone, and both encoders must treat them alike.
  const char16_t units[] = {u'a',   0x7FF,  0x800,  0xD7FF, 0xD800, 0xDBFF,
                            0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFF};
  for (int i = 0; i < 100000; ++i) {
    std::u16string text(random() % 6, u'\0');
    for (char16_t& u : text) u = units[random() % std::size(units)];
    const String s(text);
    const QByteArray q = ToQt(s).toUtf8();
    ASSERT_EQ(s.toUtf8(), std::string(q.constData(), static_cast<size_t>(q.size()))) << q.toHex().constData();
  }
}

TEST(QtAgreement, ToIntOfRandomTexts) {
  // Digits on both sides of the octal limit, the letters of the 0x and 0b prefixes, signs, ASCII
  // white space, and wide or non-ASCII look-alikes of spaces and digits.
  const char16_t alphabet[] = {u'0', u'1', u'7', u'8',  u'9',  u'a', u'f', u'x',   u'X',   u'b',
                               u'+', u'-', u' ', u'\t', u'\v', u'.', u'e', 0x3000, 0xFF11, 0xA0};
  std::mt19937 random(24);
  for (int i = 0; i < 200000; ++i) {
    std::u16string text(random() % 7, u'\0');
    for (char16_t& u : text) u = alphabet[random() % std::size(alphabet)];
    // Base 0 takes the base from the prefix: 0x is hexadecimal, 0b binary, a leading 0 octal,
    // anything else decimal.
    for (const int base : {10, 0, 16, 8}) {
      bool ok = false, qok = false;
      const int v = String(text).toInt(&ok, base);
      const int qv = QString::fromStdU16String(text).toInt(&qok, base);
      ASSERT_EQ(ok, qok) << String(text).toUtf8() << " base " << base;
      ASSERT_EQ(v, qv) << String(text).toUtf8() << " base " << base;
    }
  }
  // Values on and just past the limits of int and of long long, which random texts of at most six
  // units cannot reach.
  for (const char16_t* edge : {u"2147483647", u"-2147483648", u"2147483648", u"-2147483649", u"0x7fffffff",
                               u"-0x80000000", u"0x80000000", u"99999999999999999999",
                               u"-9223372036854775808", u"9223372036854775807", u"9223372036854775808"}) {
    for (const int base : {10, 0, 16}) {
      bool ok = false, qok = false;
      EXPECT_EQ(String(edge).toInt(&ok, base), QString::fromUtf16(edge).toInt(&qok, base));
      EXPECT_EQ(ok, qok) << String(edge).toUtf8() << " base " << base;
      // The 64-bit parser runs on the same texts, so a value such as 2147483648 must fail above
      // and succeed here.
      EXPECT_EQ(String(edge).toLongLong(&ok, base), QString::fromUtf16(edge).toLongLong(&qok, base));
      EXPECT_EQ(ok, qok) << String(edge).toUtf8() << " base " << base;
    }
  }
}

TEST(QtAgreement, PiecesAndSearching) {
  const QString q = QStringLiteral("ab|cd|");
  const String s = FromQt(q);
  // The text has six units, so these positions run past both ends, and the lengths below include
  // negative ones and ones longer than the text.
  for (qsizetype pos = -8; pos <= 8; ++pos) {
    for (qsizetype n = -2; n <= 9; ++n) EXPECT_EQ(s.mid(pos, n), FromQt(q.mid(pos, n))) << pos << "," << n;
    EXPECT_EQ(s.left(pos), FromQt(q.left(pos))) << pos;
    EXPECT_EQ(s.right(pos), FromQt(q.right(pos))) << pos;
    EXPECT_EQ(s.indexOf(u'|', pos), q.indexOf(u'|', pos)) << pos;
    // (Below -size the toolkit reads before the string's start for a longer needle.)
    if (pos >= -q.size()) {
      EXPECT_EQ(s.indexOf(core::StringView(u"d|"), pos), q.indexOf(u"d|", pos)) << pos;
    }
    EXPECT_EQ(s.indexOf(core::StringView(u"|"), pos), q.indexOf(u"|", pos)) << pos;
    EXPECT_EQ(s.indexOf(core::StringView(u""), pos), q.indexOf(u"", pos)) << pos;
    for (qsizetype n = -2; n <= 9; ++n) {
      // remove() changes its text in place, so each combination starts from fresh copies.
      String a = s;
      QString b = q;
      EXPECT_EQ(a.remove(pos, n), FromQt(b.remove(pos, n))) << pos << "," << n;
    }
    String c = s;
    QString d = q;
    // QString::chop returns nothing, hence the comma expression, which chops d and then yields it;
    // the core's chop gives its result directly.
    EXPECT_EQ(c.chop(pos), FromQt((d.chop(pos), d))) << pos;
  }
}

TEST(QtAgreement, CaseBlindComparison) {
  // Groups that meet when case is ignored: three sigmas, the two sharp s letters, the Kelvin sign
  // U+212A with k, full-width letters and Roman numerals.
  const char16_t alphabet[] = {u'a', u'A', u'ß',   0x1E9E, u'ｓ', u'Ｓ', u'ς',
                               u'σ', u'Σ', 0x212A, u'k',   u'ⅰ',  u'Ⅰ'};
  std::mt19937 random(24);
  for (int i = 0; i < 50000; ++i) {
    // Texts of up to three units from a small alphabet match often, and the empty text comes up as
    // both haystack and needle.
    std::u16string a(random() % 4, u'\0'), b(random() % 4, u'\0');
    for (char16_t& u : a) u = alphabet[random() % std::size(alphabet)];
    for (char16_t& u : b) u = alphabet[random() % std::size(alphabet)];
    const QString qa = QString::fromStdU16String(a), qb = QString::fromStdU16String(b);
    // Only equality is compared here; the sign of an unequal result is not part of this check.
    ASSERT_EQ(String(a).compare(b, core::Case::Insensitive) == 0, qa.compare(qb, Qt::CaseInsensitive) == 0);
    ASSERT_EQ(String(a).startsWith(b, core::Case::Insensitive), qa.startsWith(qb, Qt::CaseInsensitive));
    ASSERT_EQ(String(a).endsWith(b, core::Case::Insensitive), qa.endsWith(qb, Qt::CaseInsensitive));
    ASSERT_EQ(String(a).indexOf(core::StringView(b), 0, core::Case::Insensitive),
              qa.indexOf(qb, 0, Qt::CaseInsensitive));
  }
}

TEST(QtAgreement, PathsAndListings) {
  for (const char* path :
       {"/usr/bin/../share/tiru_demo", "bin/../share/x", "./../share/x", "/../share", "a//b/./c/", "a/..",
        "/", "", ".", "..", "../..", "a/../..", "//x", "/a/b/../../..", "./", "x/./"}) {
    EXPECT_EQ(core::CleanPath(String::fromUtf8(path)), FromQt(QDir::cleanPath(QString::fromUtf8(path))))
        << path;
    EXPECT_EQ(core::FileName(String::fromUtf8(path)), FromQt(QFileInfo(QString::fromUtf8(path)).fileName()))
        << path;
  }
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString root = dir.path() + u'/';
  for (const char* name : {"B.txt", "a.txt", ".hidden", "\xEF\xBB\xBFx", "\xEF\xBC\xA1", "Z", "\xE6\x97\xA5"})
    std::ofstream((root + QString::fromUtf8(name)).toStdString()) << "x";
  // A directory beside the files must be absent from both listings.
  QDir(root).mkdir(QStringLiteral("folder"));
  std::vector<String> expected;
  // Hidden and System bring in dot files and special files, which are not directories either;
  // QDir::Name sets the order.
  for (const QString& n :
       QDir(root).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
    expected.push_back(FromQt(n));
  // Comparing whole vectors checks the sorting as well as the names, upper case, hidden and
  // non-ASCII ones included.
  EXPECT_EQ(core::ListNonDirectories(FromQt(root)), expected);
}

}  // namespace
