// The shared test main: Qt offscreen, fonts, virtual clock, scripted boxes, trace, end handler.
#include "toolkit/testing/TestMain.h"

#include <QApplication>
#include <QTemporaryDir>

#include <memory>
#include <random>

#include "shell/app/Settings.h"
#include "shell/app/Startup.h"
#include "toolkit/qt/CoreQt.h"

namespace testing {
// Sets up the process for the tests and gives test bodies their helpers. The sink installed by
// main appends to one shared list of trace lines, which TraceDetails reads back. A listener
// empties that list before each test and resets the clock, the scripted answers, the random seed
// and the shell state, so a test inherits none of these from the one before.
std::vector<QString>& TraceLines() {
  static std::vector<QString> lines;
  return lines;
}
}  // namespace testing

namespace tiru_testing {

std::vector<QString> TraceDetails(const QString& kind) {
  std::vector<QString> out;
  for (const QString& line : ::testing::TraceLines()) {
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    if (space < 0) continue;
    const QString rest = line.mid(space + 1);
    // For kind "box", "12 box" gives an empty string and "12 box hi" gives "hi"; "12 boxes" is
    // passed over, since a space must follow the kind.
    if (rest == kind) {
      out.push_back(QString());
    } else if (rest.startsWith(kind + QLatin1Char(' '))) {
      out.push_back(rest.mid(kind.size() + 1));
    }
  }
  return out;
}

QByteArray SilentWave() {
  QByteArray wav("RIFF");
  const auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) wav.append(char((v >> (8 * i)) & 0xFF));
  };
  const auto put16 = [&](uint16_t v) { wav.append(char(v & 0xFF)).append(char(v >> 8)); };
  // The RIFF size leaves out its own first 8 bytes: 4 + 24 + 8 + 8000 = 8036.
  put32(36 + 8000);
  wav.append("WAVEfmt ");
  put32(16);
  put16(1);
  put16(1);
  put32(8000);
  put32(8000);
  put16(1);
  put16(8);
  wav.append("data");
  put32(8000);
  // Eight-bit samples are unsigned, so silence is the midpoint 0x80, not zero.
  wav.append(QByteArray(8000, char(0x80)));
  return wav;
}

std::string CaseName(size_t index, std::string_view text) {
  std::string name = std::to_string(index);
  // Starting in a gap puts "_" after the index: 3 and "4 bits, a!" give "3_4_bits_a", with nothing
  // added for the trailing mark.
  bool gap = true;
  for (const char c : text) {
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (word) {
      if (gap) name += '_';
      name += c;
    }
    gap = !word;
  }
  return name;
}

std::optional<int> EndCodeOf(const std::function<void()>& f) {
  try {
    // Other exceptions pass on to the caller.
    f();
  } catch (const forms::ProgramEnded& ended) {
    return ended.code;
  }
  return std::nullopt;
}

namespace {

class PerTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    ::testing::TraceLines().clear();
    PlatformUseVirtualClock(TRUE, 0);
    forms::SetScriptedAnswers({});
    forms::App::Randomize(std::mt19937::default_seed);
    ResetShellState();
  }
};

}  // namespace
}  // namespace tiru_testing

int main(int argc, char** argv) {
  // Must precede the QApplication, whose constructor picks the platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("SDL_AUDIODRIVER", "dummy");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  forms::InstallFontSubstitutions();
  forms::App::SetHeadless(true);
  // Settings of this test process only: parallel test processes never share them, nor the
  // person's own, nor the lock that goes with them.
  QTemporaryDir settings;
  SetSettingsDirectory(settings.path());
  forms::App::SetEndHandler([](int code) { throw forms::ProgramEnded{code}; });
  forms::SetTraceSink(
      [](const core::String& line) { ::testing::TraceLines().push_back(coreqt::ToQString(line)); });
  ::testing::UnitTest::GetInstance()->listeners().Append(std::make_unique<tiru_testing::PerTest>().release());
  const int result = RUN_ALL_TESTS();
  // The window goes while the application and the settings folder still exist; both end when main
  // returns.
  DestroyMainWindow();
  return result;
}
