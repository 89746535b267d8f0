// The choice window under the mouse: a move from one row to the next changes the highlight and
// presents the frame, through the real window events of the offscreen window (pointer warp,
// motion event, routing, compositing, the window's repaint). It has to fit well inside one 16 ms
// display frame; BM_FramePeriod is that frame, slept on the real clock, as the baseline of the
// same run, and every case reports frame_share = wall time per iteration / 16 ms.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/PlayerState.h"
#include "engine/operations.h"
#include "toolkit/forms.h"
#include "toolkit/frmMain.h"
#include "shell/app/InputRoutes.h"
#include "message/MessageWindow.h"
#include "shell/app/MainWindow.h"
#include "shell/app/Startup.h"
#include "toolkit/testing/BenchSupport.h"

namespace {

constexpr double kFrameSeconds = 0.016;

// Wall time of the measured loop, per iteration, as a share of a 16 ms frame.
struct FrameShare : tiru_bench::BudgetShare {
  explicit FrameShare(benchmark::State& state) : BudgetShare(state, kFrameSeconds, "frame_share") {}
};

void BM_FramePeriod(benchmark::State& state) {
  const FrameShare share(state);
  for (auto _ : state) std::this_thread::sleep_for(std::chrono::microseconds(16000));
}
BENCHMARK(BM_FramePeriod)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A painted scene with the message window and the open choice window, shown in the window.
void MakeChoiceScreen() {
  CreateMainWindow();
  frmMain_t& f = frmMain();
  LayoutMainWindow();
  InitInputRouting();
  InitMessageWindow();
  f.tmrText.SetEnabled(false);
  QImage view = coreqt::ToQImage(f.MainPicture.ImageView());
  tiru_bench::PaintBenchScene(view);
  ShowMessage(u"どうしよう？");
  SetChoice(1, u"「よし、行こう。競争だ！」", u"a");
  SetChoice(2, u"「ここからでも十分きれいだよ」", u"b");
  SetChoice(3, u"「もう遅いし、また今度にしよう」", u"c");
  Player().intTextPos = 0;
  ShowChoices();
  ShowWindowWhenHeadless(true);
  ShowMainWindowOnScreen();
  QCoreApplication::processEvents();
  forms::Screen::Instance().Present();
}

void DropChoiceScreen() {
  DestroyMainWindowOnScreen();
  DestroyMainWindow();
}

forms::InputEvent MoveTo(int x, int y) {
  forms::InputEvent e;
  e.kind = forms::InputEvent::Kind::Move;
  e.pos = QPoint(x, y);
  return e;
}

// Each move lands on the other row, so every iteration changes the highlight and presents.
void BM_MoveBetweenChoiceRows(benchmark::State& state) {
  MakeChoiceScreen();
  const forms::InputEvent rows[] = {MoveTo(200, 130), MoveTo(200, 160)};
  int n = 0;
  {
    const FrameShare share(state);
    for (auto _ : state) forms::DeliverInput(rows[n++ & 1]);
  }
  if (frmMain().lblSelect1[1].ForeColor == frmMain().lblSelect2[1].ForeColor)
    state.SkipWithError("the highlight did not follow the mouse");
  DropChoiceScreen();
}
BENCHMARK(BM_MoveBetweenChoiceRows)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A move within the same row: the routes run, nothing changes, nothing is presented.
void BM_MoveWithinAChoiceRow(benchmark::State& state) {
  MakeChoiceScreen();
  const forms::InputEvent spots[] = {MoveTo(200, 160), MoveTo(260, 162)};
  int n = 0;
  {
    const FrameShare share(state);
    for (auto _ : state) forms::DeliverInput(spots[n++ & 1]);
  }
  DropChoiceScreen();
}
BENCHMARK(BM_MoveWithinAChoiceRow)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return tiru_bench::RunOffscreenBenchmarks(argc, argv); }
