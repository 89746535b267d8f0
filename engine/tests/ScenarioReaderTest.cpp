// The scenario reader alone, standard C++ only (it runs in the core's build with either toolchain):
// where lines end, the positions it gives, line numbers, decoding and the kept bytes.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ScenarioReader.h"
#include "toolkit/core/tests/PrintString.h"

namespace {

// The position after a line lies behind its line end, so it is where the next line starts. For
// "a\r\nbc\r\n" that gives 3 and 7.
struct LineCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;
  std::vector<int64_t> after;  // Tell() after each line
};

// A CR ends the line, and an LF directly after it is taken along. In "a\r\r\nb" the first CR ends
// "a" at 2, the second CR takes the LF with it and gives an empty line at 4, and "b" ends at 5.
TEST(ScenarioReader, LinesEndAtCrLfOrALoneCr) {
  const LineCase cases[] = {
      {"CR LF", "a\r\nbc\r\n", {"a", "bc"}, {3, 7}},
      {"a lone CR", "a\rb", {"a", "b"}, {2, 3}},
      {"a lone LF is part of the line", "a\nb\r\n", {"a\nb"}, {5}},
      {"LF CR is an LF in the line, then its end", "a\n\rb", {"a\n", "b"}, {3, 4}},
      {"CR CR LF is an empty line between", "a\r\r\nb", {"a", "", "b"}, {2, 4, 5}},
      {"empty lines", "\r\n\r\n", {"", ""}, {2, 4}},
      {"no end after the last line", "x", {"x"}, {1}},
      {"a CR at the very end", "x\r", {"x"}, {2}},
      {"nothing", "", {}, {}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScenarioReader reader;
    reader.Assign(c.bytes, u"mem.scn");
    std::vector<std::string> lines;
    std::vector<int64_t> after;
    std::string_view line;
    while (reader.ReadLine(line)) {
      // The view is copied into a string, so the comparison after the loop does not depend on how
      // long the view stays valid.
      lines.emplace_back(line);
      after.push_back(reader.Tell());
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(after, c.after);
    EXPECT_TRUE(reader.AtEnd());
    // Reading again at the end must go on giving false.
    EXPECT_FALSE(reader.ReadLine(line));
  }
}

TEST(ScenarioReader, SeekingAndLineNumbers) {
  ScenarioReader reader;
  const std::string bytes = "a\r\nb\rc\n\rd";
  reader.Assign(bytes, u"mem.scn");
  std::string_view line;
  reader.Seek(3);
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line, "b");
  // Positions outside the bytes are not refused but moved to the nearer end: -5 becomes 0, and
  // 1000 becomes the size, 9.
  reader.Seek(-5);
  EXPECT_EQ(reader.Tell(), 0);
  reader.Seek(1000);
  EXPECT_EQ(reader.Tell(), int64_t(bytes.size()));
  EXPECT_TRUE(reader.AtEnd());
  // Line starts: 0 (a), 3 (b), 5 (c LF), 8 (d); the CRs before a position count, a CR LF once.
  const std::pair<int64_t, int64_t> numbers[] = {{0, 1}, {1, 1}, {2, 2},  {3, 2}, {5, 3},
                                                 {7, 3}, {8, 4}, {99, 4}, {-1, 1}};
  for (const auto& [pos, number] : numbers) EXPECT_EQ(reader.LineNumberAt(pos), number) << pos;
}

TEST(ScenarioReader, DecodesCodePage932) {
  struct Case {
    std::string bytes;
    core::String text;
    bool valid;
  };
  const Case cases[] = {
      {"MEMO:\\~", u"MEMO:\\~", true},  // ASCII as it is, backslash and tilde included
      {"\x82\xA0\x88\x9F", u"あ亜", true},
      {"\xB1\xDD", u"ｱﾝ", true},  // half-width katakana
      {"a\x82", u"a", false},     // a lead byte at the end reads as nothing
      {"\x80", u"\x1A", false},
      {"", u"", true},
  };
  // Decoding gives a text for bad bytes too, so the text alone does not show the damage;
  // IsValidText has to be asked. "a\x82" decodes to a clean "a" and is still not valid.
  for (const Case& c : cases) {
    EXPECT_EQ(ScenarioReader::Decode(c.bytes), c.text);
    EXPECT_EQ(ScenarioReader::IsValidText(c.bytes), c.valid);
  }
}

TEST(ScenarioReader, TheBytesOutliveTheReader) {
  ScenarioReader reader;
  reader.Assign("first\r\nsecond", u"/x/one.scn");
  // Shares ownership of the bytes, so they stay readable after Close. The generation changes at
  // Close, which lets a holder notice that its bytes are no longer those of the reader.
  const ScenarioReader::Bytes kept = reader.Data();
  const uint64_t generation = reader.Generation();
  reader.Close();
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_TRUE(reader.Path().isEmpty());
  EXPECT_NE(reader.Generation(), generation);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(*kept, "first\r\nsecond");
  // "first\r\n" is 7 bytes long, so position 7 is the start of the second line. This form works on
  // the kept bytes without a reader.
  EXPECT_EQ(ScenarioReader::LineNumberAt(*kept, 7), 2);
}

TEST(ScenarioReader, OpensOnlyARegularFile) {
  const std::filesystem::path dir = std::filesystem::path(std::getenv("HOME")) / "reader";
  std::filesystem::create_directories(dir / "sub.scn");
  { std::ofstream(dir / "名前.scn", std::ios::binary) << "MEMO:x\r\n"; }
  struct Case {
    const char16_t* name;
    int error;
  };
  for (const Case& c : {Case{u"名前.scn", 0}, Case{u"none.scn", ENOENT}, Case{u"sub.scn", EISDIR}}) {
    const core::String path = core::String::fromUtf8(dir.string()) + u'/' + c.name;
    ScenarioReader reader;
    // Starts at a value that no case expects, so a successful Open has to write the 0 itself.
    int error = -1;
    EXPECT_EQ(reader.Open(path, &error), c.error == 0) << path.toUtf8();
    EXPECT_EQ(error, c.error) << path.toUtf8();
    EXPECT_EQ(reader.IsOpen(), c.error == 0);
    // A failed Open leaves the reader closed, with no path and size 0, rather than remembering the
    // name it was given.
    EXPECT_EQ(reader.Path(), c.error == 0 ? path : core::String());
    EXPECT_EQ(reader.Size(), c.error == 0 ? 8 : 0);
  }
}

}  // namespace
