// The message window against its timer: opening the window for a new message and typing one
// character must each fit well inside the 3 ms tick of tmrText. Every case also reports its
// share of that tick (tick_share = wall time per iteration / 3 ms); BM_TickPeriod is the tick
// itself, slept on the real clock, as the baseline of the same run. The screen has a presenter
// that takes each frame, as a windowed or headless run does, so presenting composes for real.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/PlayerState.h"
#include "engine/operations.h"
#include "toolkit/forms.h"
#include "toolkit/frmMain.h"
#include "message/MessageWindow.h"
#include "toolkit/testing/BenchSupport.h"

namespace {

constexpr double kTickSeconds = 0.003;

// Wall time of the measured loop, per iteration, as a share of the tick.
struct TickShare : tiru_bench::BudgetShare {
  explicit TickShare(benchmark::State& state) : BudgetShare(state, kTickSeconds, "tick_share") {}
};

// A 640x480 screen with a painted scene and the windows where start-up puts them.
void MakeScreen() {
  CreateMainWindow();
  frmMain_t& f = frmMain();
  f.MainPicture.Move(0, 0, 640, 480);
  f.PicText.Move(16, 312, 608, 120);
  f.PicName.Move(16, 270, 155, 35);
  f.lblAddText.Move(9, 9, 599, 111);
  InitMessageWindow();
  QImage view = coreqt::ToQImage(f.MainPicture.ImageView());
  tiru_bench::PaintBenchScene(view);
  NameCommand(u"美咲");  // the plate is shown, as in most messages
  tiru_bench::PresentIntoNothing();
}

void DropScreen() {
  forms::Screen::Instance().ClearPresenters();
  DestroyMainWindow();
}

void BM_TickPeriod(benchmark::State& state) {
  const TickShare share(state);
  for (auto _ : state) std::this_thread::sleep_for(std::chrono::microseconds(3000));
}
BENCHMARK(BM_TickPeriod)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_OpenMessageWindow(benchmark::State& state) {
  MakeScreen();
  {
    const TickShare share(state);
    for (auto _ : state) OpenMessageWindow();
  }
  DropScreen();
}
BENCHMARK(BM_OpenMessageWindow)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One frame of the screen composed and handed to the presenter, with the message window and the
// plate shown: the cost that every synchronous repaint adds on top of the window's own work.
void BM_PresentFrame(benchmark::State& state) {
  MakeScreen();
  ShowMessage(u"x");
  {
    const TickShare share(state);
    for (auto _ : state) forms::Screen::Instance().Present();
  }
  DropScreen();
}
BENCHMARK(BM_PresentFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One tick of tmrText that draws a full-width character with its shadow. The pen goes back to
// the start of the window after each line so every character lands inside the window.
void TypeOneChar(benchmark::State& state, bool present) {
  MakeScreen();
  frmMain_t& f = frmMain();
  ShowMessage(core::String(20, char16_t(0x3042)));
  forms::Screen::Instance().PresentIfDirty();
  {
    const TickShare share(state);
    for (auto _ : state) {
      if (Player().intTextPos > 20) {
        Player().intTextPos = 1;
        f.PicText.CurrentX = 9;
      }
      TypeNextChar();
      if (present) forms::Screen::Instance().PresentIfDirty();  // what the timer does after the tick
    }
  }
  DropScreen();
}

void BM_TypeOneChar(benchmark::State& state) { TypeOneChar(state, false); }
BENCHMARK(BM_TypeOneChar)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_TypeOneCharAndPresent(benchmark::State& state) { TypeOneChar(state, true); }
BENCHMARK(BM_TypeOneCharAndPresent)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return tiru_bench::RunOffscreenBenchmarks(argc, argv); }
