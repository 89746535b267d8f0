// Start-up to the first presented frame of the game screen (the program as a process, real clock,
// offscreen, dialogs answered), against starting the same program only to print its version; and
// one 640x480 frame presented scaled to 1920x1080, against copying the bytes of one 1920x1080 frame.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "shell/app/MainWindow.h"

extern char** environ;

namespace {

// Runs the program once with `args`; false when it did not end with status 0.
bool RunOnce(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = TIRU_DEMO_PATH;
  argv.push_back(program.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void TimedRuns(benchmark::State& state, const std::vector<std::string>& args) {
  for (auto _ : state) {
    if (!RunOnce(args)) {
      state.SkipWithError("the program did not end with status 0");
      return;
    }
  }
}

void BM_StartupVersionOnly(benchmark::State& state) { TimedRuns(state, {"--version"}); }

void BM_StartupToFirstFrame(benchmark::State& state) {
  QTemporaryDir config;
  TimedRuns(state,
            {"--exit-on-first-frame", "--answers", "OK,Window", "--config", config.path().toStdString()});
}

QImage Frame() {
  QImage frame(640, 480, QImage::Format_RGB32);
  for (int y = 0; y < 480; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(frame.scanLine(y));
    for (int x = 0; x < 640; ++x) row[x] = 0xFF000000u | uint32_t(x * 7 + y * 13) * 2654435761u >> 8;
  }
  return frame;
}

void BM_CopyFullScreenBytes(benchmark::State& state) {
  QImage a(1920, 1080, QImage::Format_RGB32), b(1920, 1080, QImage::Format_RGB32);
  a.fill(Qt::gray);
  for (auto _ : state) {
    std::memcpy(b.bits(), a.constBits(), size_t(a.sizeInBytes()));
    benchmark::ClobberMemory();
  }
}

// The full-screen view's paint of one whole frame into a 1920x1080 backing image.
void BM_PresentScaled1920x1080(benchmark::State& state) {
  const QImage frame = Frame();
  QImage target(1920, 1080, QImage::Format_RGB32);
  QImage cache;
  const ViewGeometry g = ComputeViewGeometry(true, QSizeF(1920, 1080), 1.0, 1, state.range(0) != 0, false);
  for (auto _ : state) {
    QPainter p(&target);
    PaintGameScreen(p, target.rect(), g, frame, cache);
    p.end();
    benchmark::ClobberMemory();
  }
}

void BM_PresentWindow640x480(benchmark::State& state) {
  const QImage frame = Frame();
  QImage target(640, 480, QImage::Format_RGB32);
  QImage cache;
  const ViewGeometry g = ComputeViewGeometry(false, {}, 1.0, 1, false, false);
  for (auto _ : state) {
    QPainter p(&target);
    PaintGameScreen(p, target.rect(), g, frame, cache);
    p.end();
    benchmark::ClobberMemory();
  }
}

}  // namespace

BENCHMARK(BM_StartupVersionOnly)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_CopyFullScreenBytes)->Unit(benchmark::kMicrosecond);
// 0: the whole factor (2x, centred on black); 1: filling the height (2.25x, nearest pixel).
BENCHMARK(BM_PresentScaled1920x1080)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentWindow640x480)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  setenv("SDL_AUDIODRIVER", "dummy", 1);  // for the program runs
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
