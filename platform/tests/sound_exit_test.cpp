// A process that ends while the soundfont still loads ends at once. The load is held where it
// begins, in the thread-count call it makes into the OpenMP runtime, which this program provides
// itself (exported, so the platform library finds it first).
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "platform/mmsystem.h"

namespace {

std::atomic<bool> g_hold{false};
std::atomic<bool> g_held{false};

}  // namespace

extern "C" __attribute__((visibility("default"))) void omp_set_num_threads(int n) {
  if (g_hold) {
    g_held = true;
    // Released only by the end of the process; 20 s on means the end waited for the load.
    for (int i = 0; i < 2000; ++i) usleep(10000);
    _exit(3);
  }
  using Real = void (*)(int);
  if (auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "omp_set_num_threads"))) real(n);
}

namespace {

TEST(SoundExitTest, TheProcessEndsWithoutWaitingForASoundfontLoad) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        PlatformSoundUseDevice(FALSE);
        g_hold = true;
        PlatformSoundStartSynth();
        while (!g_held) usleep(1000);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Once the load is through, the held call passes on: the first MIDI open finds the synthesizer as
// ever (the hook itself must not stand in the way of the other tests' loads).
TEST(SoundExitTest, AnEndAfterTheLoadIsOrdinary) {
  EXPECT_EXIT(
      {
        PlatformSoundUseDevice(FALSE);
        PlatformSoundStartSynth();
        char font[512];
        (void)PlatformSoundFontInUse(font, sizeof font);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
