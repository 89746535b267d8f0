// Game controllers: software controllers with the standard layout stand in for real ones, so the
// whole way from SDL's device events to the player's buttons runs.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gamepad.h"

namespace {

using pad::Axis;
using pad::Button;
using Kind = pad::Event::Kind;

struct Seen {
  Kind kind;
  Button button;
  bool operator==(const Seen&) const = default;
};

std::vector<Seen> Buttons(const std::vector<pad::Event>& events) {
  std::vector<Seen> out;
  for (const pad::Event& e : events) {
    if (e.kind == Kind::Pressed || e.kind == Kind::Released) out.push_back({e.kind, e.button});
  }
  return out;
}

std::string Describe(const std::vector<Seen>& seen) {
  static const char* const kNames[] = {"A", "B", "Start", "Back", "Up", "Down", "Left", "Right"};
  std::string s;
  for (const Seen& e : seen) {
    s += e.kind == Kind::Pressed ? "+" : "-";
    s += kNames[static_cast<int>(e.button)];
    s += " ";
  }
  return s;
}

class Gamepad : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    ASSERT_TRUE(pad::Open(&why)) << why;
    pad::Poll();  // whatever the machine has attached is announced first
    already_ = pad::Attached();
  }
  void TearDown() override { pad::Close(); }

  int Attach(const char* name = "test pad") {
    const int id = pad::AttachVirtual(name);
    EXPECT_GE(id, 0);
    const std::vector<pad::Event> events = pad::Poll();
    EXPECT_EQ(events.size(), 1u);
    if (!events.empty()) {
      EXPECT_EQ(events[0].kind, Kind::Attached);
      EXPECT_EQ(events[0].name, name);
    }
    return id;
  }

  int already_ = 0;
};

TEST_F(Gamepad, HotPlugIsAnnouncedBothWays) {
  EXPECT_TRUE(pad::IsOpen());
  const int first = Attach("first pad");
  EXPECT_EQ(pad::Attached(), already_ + 1);
  const int second = Attach("second pad");
  EXPECT_EQ(pad::Attached(), already_ + 2);
  pad::DetachVirtual(first);
  const std::vector<pad::Event> gone = pad::Poll();
  ASSERT_EQ(gone.size(), 1u);
  EXPECT_EQ(gone[0].kind, Kind::Detached);
  EXPECT_EQ(gone[0].name, "first pad");
  EXPECT_EQ(pad::Attached(), already_ + 1);
  pad::DetachVirtual(second);
  pad::Poll();
  EXPECT_EQ(pad::Attached(), already_);
}

TEST_F(Gamepad, EachButtonGoesDownAndUp) {
  const int id = Attach();
  for (Button b : {Button::A, Button::B, Button::Start, Button::Back, Button::Up, Button::Down, Button::Left,
                   Button::Right}) {
    pad::SetVirtualButton(id, b, true);
    EXPECT_EQ(Buttons(pad::Poll()), (std::vector<Seen>{{Kind::Pressed, b}}));
    pad::Poll();  // held: nothing more
    pad::SetVirtualButton(id, b, false);
    EXPECT_EQ(Buttons(pad::Poll()), (std::vector<Seen>{{Kind::Released, b}}));
  }
}

// The left stick, one position after the other, and the direction events each step gives.
TEST_F(Gamepad, TheLeftStickLeansIntoDirections) {
  // Both axes change before each poll, as a real stick's do between two frames.
  struct Step {
    float x, y;
    std::string events;
  };
  const Step steps[] = {
      {0.45f, 0, ""},                // not far enough
      {0.55f, 0, "+Right "},         // past half its way
      {0.40f, 0, ""},                // still held: it has to come back further to let go
      {0.30f, 0, "-Right "},         //
      {0, -0.9f, "+Up "},            //
      {0.6f, -0.7f, ""},             // leaning on diagonally keeps what it held
      {0.8f, -0.2f, "-Up +Right "},  // the other axis takes over once the first lets go
      {-0.9f, 0, "-Right +Left "},   // straight across
      {0, 0.3f, "-Left "},           //
      {0.6f, 0.7f, "+Down "},        // from near the middle, the stronger axis wins
      {0, 0, "-Down "},
  };
  const int id = Attach();
  for (const Step& s : steps) {
    pad::SetVirtualAxis(id, Axis::LeftX, s.x);
    pad::SetVirtualAxis(id, Axis::LeftY, s.y);
    EXPECT_EQ(Describe(Buttons(pad::Poll())), s.events) << "at " << s.x << "," << s.y;
  }
}

// One direction from two sources (the D-pad and the stick, or two controllers) goes down with
// the first and up with the last; a controller pulled out lets go of what it held.
TEST_F(Gamepad, ADirectionHeldTwiceGoesDownOnce) {
  const int one = Attach("one");
  const int two = Attach("two");
  pad::SetVirtualButton(one, Button::Up, true);
  EXPECT_EQ(Describe(Buttons(pad::Poll())), "+Up ");
  pad::SetVirtualAxis(one, Axis::LeftY, -1);
  pad::SetVirtualButton(two, Button::Up, true);
  EXPECT_EQ(Describe(Buttons(pad::Poll())), "");
  pad::SetVirtualButton(one, Button::Up, false);
  pad::SetVirtualAxis(one, Axis::LeftY, 0);
  EXPECT_EQ(Describe(Buttons(pad::Poll())), "");
  pad::SetVirtualButton(one, Button::Down, true);
  EXPECT_EQ(Describe(Buttons(pad::Poll())), "+Down ");
  pad::DetachVirtual(two);
  EXPECT_EQ(Describe(Buttons(pad::Poll())), "-Up ");
  pad::DetachVirtual(one);
  EXPECT_EQ(Describe(Buttons(pad::Poll())), "-Down ");
}

TEST_F(Gamepad, TheRightStickGivesThePointerItsSpeed) {
  struct Case {
    float x, y;
    float wantX, wantY;
  };
  // The dead zone is a fifth of the way; beyond it the value starts again from 0.
  const Case cases[] = {
      {0, 0, 0, 0}, {0.15f, -0.15f, 0, 0}, {0.6f, 0, 0.5f, 0}, {0, -1, 0, -1}, {-0.4f, 0.8f, -0.25f, 0.75f},
  };
  const int id = Attach();
  for (const Case& c : cases) {
    pad::SetVirtualAxis(id, Axis::RightX, c.x);
    pad::SetVirtualAxis(id, Axis::RightY, c.y);
    EXPECT_TRUE(Buttons(pad::Poll()).empty());  // the right stick is no direction
    float x = 9, y = 9;
    pad::PointerStick(&x, &y);
    EXPECT_NEAR(x, c.wantX, 1e-3) << c.x << "," << c.y;
    EXPECT_NEAR(y, c.wantY, 1e-3) << c.x << "," << c.y;
  }
  pad::DetachVirtual(id);
  pad::Poll();
  float x = 9, y = 9;
  pad::PointerStick(&x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

// SDL_GAMECONTROLLERCONFIG_FILE names a file of mappings for controllers SDL does not know: its
// mappings apply, and whatever else stands in its place is passed over without waiting.
class GamepadMappingsFile : public ::testing::Test {
 protected:
  // A controller no database knows.
  static constexpr const char* kGuid = "03000000ab12000034cd000000010000";
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tiru_pad_XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    pad::Close();
    ::unsetenv("SDL_GAMECONTROLLERCONFIG_FILE");
    ::unsetenv("SDL_GAMECONTROLLERCONFIG");
    std::filesystem::remove_all(dir_);
  }

  static std::string Mapping(const std::string& name) {
    return std::string(kGuid) + "," + name + ",a:b0,b:b1,start:b7,back:b6,platform:Linux,";
  }
  // The name SDL now knows the controller by, "" for none.
  static std::string KnownAs() {
    char* mapping = SDL_GameControllerMappingForGUID(SDL_JoystickGetGUIDFromString(kGuid));
    if (mapping == nullptr) return "";
    const std::string m = mapping;
    SDL_free(mapping);
    const size_t from = m.find(',') + 1;
    return m.substr(from, m.find(',', from) - from);
  }

  // pad::Open, watched: false if it still waits after 10 s, when the watch lets the open it waits
  // in go on by writing to `pipe`. (SDL runs on this thread: on one of the test's own, what it
  // keeps for that thread would be left behind.)
  static bool OpensAtOnce(const std::string& pipe) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false, released = false;
    std::thread watch([&] {
      std::unique_lock lock(m);
      if (!cv.wait_for(lock, std::chrono::seconds(10), [&] { return done; })) {
        released = true;
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
      }
    });
    std::string why;
    const bool opened = pad::Open(&why);
    {
      std::lock_guard lock(m);
      done = true;
    }
    cv.notify_one();
    watch.join();
    return opened && !released;
  }

  std::filesystem::path dir_;
};

TEST_F(GamepadMappingsFile, AppliesARegularFileAndPassesOverAPipe) {
  struct Case {
    const char* what;
    bool pipe;             // the variable names a pipe with no writer, else a file of `file`
    std::string file;      // the file's mappings
    std::string variable;  // SDL_GAMECONTROLLERCONFIG, if any
    const char* knownAs;   // the controller's name once open, "" for unknown
  };
  const Case cases[] = {
      {"a file mapping the controller", false, "# mine\n" + Mapping("Mapped by file") + "\n", "",
       "Mapped by file"},
      {"the mapping variable outranks the file", false, Mapping("Mapped by file") + "\n",
       Mapping("Mapped by variable"), "Mapped by variable"},
      {"a pipe with no writer", true, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = (dir_ / (c.pipe ? "pipe" : "mappings.txt")).string();
    std::filesystem::remove(path);
    if (c.pipe) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else {
      std::ofstream(path) << c.file;
    }
    ::setenv("SDL_GAMECONTROLLERCONFIG_FILE", path.c_str(), 1);
    if (c.variable.empty()) {
      ::unsetenv("SDL_GAMECONTROLLERCONFIG");
    } else {
      ::setenv("SDL_GAMECONTROLLERCONFIG", c.variable.c_str(), 1);
    }
    EXPECT_TRUE(OpensAtOnce(path)) << "the start waited on " << path;
    EXPECT_EQ(KnownAs(), c.knownAs);
    // A software controller still comes and works.
    const int id = pad::AttachVirtual("pad");
    ASSERT_GE(id, 0);
    pad::Poll();
    pad::SetVirtualButton(id, Button::A, true);
    EXPECT_EQ(Buttons(pad::Poll()), (std::vector<Seen>{{Kind::Pressed, Button::A}}));
    pad::Close();
  }
}

TEST(GamepadClosed, NothingHappensBeforeOpen) {
  EXPECT_FALSE(pad::IsOpen());
  EXPECT_EQ(pad::AttachVirtual("none"), -1);
  EXPECT_TRUE(pad::Poll().empty());
  EXPECT_EQ(pad::Attached(), 0);
}

}  // namespace
