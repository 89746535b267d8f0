// Which further quit signal ends the process at once, and which repeats the request under way.
#include <gtest/gtest.h>

#include <csignal>

#include "shell/app/QuitSignals.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Pairs of signals, with the time between them, are run through EndsAtOnce. A different signal
// ends the process however soon it comes. The same one does so from 500 ms on: 500 ms less 1 ns
// still counts as a repeat of the request, 500 ms exactly does not.
TEST(QuitSignals, OnlyAnotherSignalOrALateRepeatEndsAtOnce) {
  struct Case {
    const char* what;
    int first;
    int signal;
    nanoseconds sinceFirst;
    bool endsAtOnce;
  };
  const Case cases[] = {
      {"timeout's second SIGTERM, microseconds later", SIGTERM, SIGTERM, nanoseconds(20'000), false},
      {"the same at the same moment", SIGTERM, SIGTERM, nanoseconds(0), false},
      {"Ctrl+C twice in quick succession", SIGINT, SIGINT, milliseconds(300), false},
      {"the same just inside the window", SIGTERM, SIGTERM, milliseconds(500) - nanoseconds(1), false},
      {"the same once the window is over", SIGTERM, SIGTERM, milliseconds(500), true},
      {"the same a while later", SIGINT, SIGINT, milliseconds(4000), true},
      {"SIGTERM after SIGINT at once", SIGINT, SIGTERM, nanoseconds(0), true},
      {"SIGINT after SIGTERM within the window", SIGTERM, SIGINT, milliseconds(100), true},
  };
  // EndsAtOnce takes the later signal first and the earlier one last, the reverse of the table's
  // columns.
  for (const Case& c : cases) EXPECT_EQ(EndsAtOnce(c.signal, c.sinceFirst, c.first), c.endsAtOnce) << c.what;
}

}  // namespace
