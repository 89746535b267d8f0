// The place of a fatal report: scenario file and line beside the unchanged message-box texts.
#include "EngineTest.h"
#include "engine/TextLoad.h"

namespace engine_test {
namespace {

struct LocationCase {
  const char* what;
  QByteArray bytes;  // TEST.SCN as it lies on disk
  QString where;     // the "where" trace detail; "DIR" stands for the content directory
  QString box;
};

void PrintTo(const LocationCase& c, std::ostream* os) { *os << c.what; }

class Locations : public EngineTest, public ::testing::WithParamInterface<LocationCase> {};

TEST_P(Locations, NameTheFileAndLine) {
  WriteScenario(QStringLiteral("other.scn"), {"MEMO:other", "*:there", "MEMO:last"});
  StartBytes(GetParam().bytes);
  ASSERT_TRUE(RunToEnd());
  QString where = GetParam().where;
  where.replace(QStringLiteral("DIR"), Dir());
  EXPECT_EQ(tiru_testing::TraceDetails(QStringLiteral("where")), std::vector<QString>{where});
  EXPECT_EQ(Boxes(), std::vector<QString>{GetParam().box});
}

// Line numbers count CR LF, lone CR and empty lines; a lone LF does not end a line.
INSTANTIATE_TEST_SUITE_P(
    Engine, Locations,
    ::testing::Values(
        LocationCase{"a bad number", "MEMO:a\r\n\r\nCNT:x\r\n", "TEST.SCN:3: script error", kScriptErrorBox},
        LocationCase{"lone CR and LF", "MEMO:a\rMEMO:b\nMEMO:c\r\nZOOM:300", "TEST.SCN:3: script error",
                     kScriptErrorBox},
        LocationCase{"reading past the end names the last line that is not empty", "MEMO:a\r\nMEMO:b\r\n\r\n",
                     "TEST.SCN:2: script error: the file ends here without EXIT:", kScriptErrorBox},
        LocationCase{"a missing label", "MEMO:a\r\nGOTO:nowhere\r\nEXIT:\r\n",
                     "TEST.SCN:2: label \"nowhere\" is not in TEST.SCN", kLabelErrorBox},
        LocationCase{"a label missing in the file switched to", "MEMO:a\r\nSCN:other.scn|gone\r\n",
                     "TEST.SCN:2: label \"gone\" is not in other.scn", kLabelErrorBox},
        LocationCase{"a line of the file switched to", "SCN:other.scn|there\r\n",
                     "other.scn:3: script error: the file ends here without EXIT:", kScriptErrorBox},
        LocationCase{"a missing file, with the directory searched", "MEMO:a\r\nSCN:none.scn\r\n",
                     "TEST.SCN:2: file \"none.scn\" is not in DIR", MissingFileBox("none.scn")}));

}  // namespace
}  // namespace engine_test
