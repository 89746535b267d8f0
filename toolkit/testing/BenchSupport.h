// What the benchmarks of the game screen share: a share of a time budget as a counter, and the
// main() that runs them offscreen with the forms services set up as in a headless run.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <algorithm>
#include <chrono>

#include "toolkit/forms.h"
#include "toolkit/qt/PictureQt.h"

namespace tiru_bench {

// Wall time of the measured loop, per iteration, as a share of `budgetSeconds`, reported in the
// counter `counter` when the object goes out of scope.
class BudgetShare {
 public:
  BudgetShare(benchmark::State& state, double budgetSeconds, const char* counter = "budget_share")
      : state_(state), budget_(budgetSeconds), counter_(counter), start_(std::chrono::steady_clock::now()) {}
  ~BudgetShare() {
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start_;
    const double iterations =
        static_cast<double>(std::max<benchmark::IterationCount>(1, state_.iterations()));
    state_.counters[counter_] = spent.count() / iterations / budget_;
  }
  BudgetShare(const BudgetShare&) = delete;
  BudgetShare& operator=(const BudgetShare&) = delete;

 private:
  benchmark::State& state_;
  double budget_;
  const char* counter_;
  std::chrono::steady_clock::time_point start_;
};

// Presented frames go nowhere, but each is touched so that presenting is not optimised away.
inline void PresentIntoNothing() {
  forms::Screen::Instance().ClearPresenters();
  forms::Screen::Instance().AddPresenter(
      [](const core::Picture& frame) { benchmark::DoNotOptimize(frame.bits()); });
}

// The scene the game-screen benchmarks draw under their windows: a gradient, so that a darkened
// panel and a dither work on pixels that differ.
inline void PaintBenchScene(QImage& view) {
  for (int y = 0; y < view.height(); ++y)
    for (int x = 0; x < view.width(); ++x) view.setPixel(x, y, qRgb(x % 256, y % 256, 160));
}

inline int RunOffscreenBenchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  forms::InstallFontSubstitutions();
  forms::App::SetHeadless(true);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace tiru_bench
