// The program's binding to the effect library: loaded at the first call from the program's
// directory, and a clear end when the library or a routine is missing.
#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <string>

#include "toolkit/testing/TestMain.h"
#include "platform/gdi.h"
#include "toolkit/VexelDLL.h"

namespace {

using tiru_testing::EndCodeOf;
using tiru_testing::TraceDetails;

std::string ProgramDirectory() {
  std::array<char, 4096> buf{};
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  std::string path(buf.data(), n > 0 ? static_cast<size_t>(n) : 0);
  return path.substr(0, path.rfind('/') + 1);
}

bool MappedFromProgramDirectory() {
  void* h = dlopen((ProgramDirectory() + "libVexel32.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

struct Screen {
  platform::MemorySurface s;
  Screen() { s.Attach(CreateCompatibleDC(nullptr), CreateCompatibleBitmap(nullptr, 2, 1)); }
};

// Runs first: nothing of the library is mapped until a routine is called.
TEST(VexelDLLTest, LoadsTheLibraryBesideTheProgramAtTheFirstCall) {
  EXPECT_FALSE(VexelDLL::IsLoaded());
  EXPECT_FALSE(MappedFromProgramDirectory());
  Screen screen;
  SetPixel(screen.s.hdc(), 0, 0, RGB(150, 99, 255));
  platform::UniqueWindow wnd(PlatformCreateWindowHandle(nullptr, nullptr));
  EXPECT_EQ(VexelDLL::VxlColorBlt(wnd.get(), screen.s.hdc(), 2, 1, 100), 0);
  EXPECT_TRUE(VexelDLL::IsLoaded());
  EXPECT_TRUE(MappedFromProgramDirectory());
  EXPECT_EQ(GetPixel(screen.s.hdc(), 0, 0), RGB(50, 0, 155));
  EXPECT_TRUE(TraceDetails(QStringLiteral("msgbox")).empty());
}

class VexelDLLMissing : public tiru_testing::MainWindowTest {
 protected:
  void TearDown() override {
    VexelDLL::UseLibraryPathForTests(nullptr);
    MainWindowTest::TearDown();
  }
};

TEST_F(VexelDLLMissing, AMissingLibraryIsReportedOnceAndEndsTheProgram) {
  VexelDLL::UseLibraryPathForTests("/nonexistent/libVexel32.so");
  Screen screen;
  EXPECT_EQ(EndCodeOf([&] { VexelDLL::VxlFeedOut(nullptr, screen.s.hdc(), 2, 1, 0, 1); }), 1);
  EXPECT_TRUE(frmMain().blnForceQuit);
  EXPECT_FALSE(VexelDLL::IsLoaded());
  // Whatever still runs on the way out calls in silence.
  EXPECT_EQ(EndCodeOf([&] { VexelDLL::VxlColorBlt(nullptr, screen.s.hdc(), 2, 1, 100); }), std::nullopt);
  EXPECT_EQ(TraceDetails(QStringLiteral("msgbox")),
            std::vector<QString>{QStringLiteral("error libVexel32.so が見つかりません -> OK")});
}

TEST_F(VexelDLLMissing, AMissingRoutineIsNamed) {
  // A real shared library without the effects.
  VexelDLL::UseLibraryPathForTests((ProgramDirectory() + "libtiru_platform.so").c_str());
  Screen screen;
  EXPECT_EQ(EndCodeOf([&] { VexelDLL::VxlMono(nullptr, screen.s.hdc(), 2, 1); }), 1);
  EXPECT_TRUE(frmMain().blnForceQuit);
  EXPECT_EQ(TraceDetails(QStringLiteral("msgbox")),
            std::vector<QString>{QStringLiteral("error libVexel32.so に VxlMono が見つかりません -> OK")});
}

TEST(VexelDLLNoWindow, WithoutTheMainWindowTheProcessEnds) {
  ASSERT_FALSE(frmMainExists());
  VexelDLL::UseLibraryPathForTests("/nonexistent/libVexel32.so");
  Screen screen;
  EXPECT_EQ(EndCodeOf([&] { VexelDLL::VxlFeedIn(nullptr, screen.s.hdc(), 2, 1, 0, 1); }), 1);
  EXPECT_EQ(TraceDetails(QStringLiteral("msgbox")).size(), 1u);
  VexelDLL::UseLibraryPathForTests(nullptr);
}

}  // namespace
