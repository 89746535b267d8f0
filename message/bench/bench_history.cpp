// Opening the text history with one long message in it, against opening it with a short one in
// the same run: the opening (the darkened scene, the layout of every entry, the first picture)
// should cost the same whatever the length of a message. Compare medians with
// platform/bench/bench_ratios.py against BM_OpenHistory/20. BM_OpenFullHistory opens it with as
// many entries as it keeps.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "engine/PlayerState.h"
#include "engine/operations.h"
#include "message/History.h"
#include "message/MessageWindow.h"
#include "shell/app/InputRoutes.h"
#include "shell/app/MainWindow.h"
#include "shell/app/Startup.h"
#include "toolkit/forms.h"
#include "toolkit/frmMain.h"
#include "toolkit/testing/BenchSupport.h"
#include "toolkit/qt/PictureQt.h"

namespace {

// A painted scene with the message window and its speaker, shown in the window, and one message
// of `length` characters: a sentence over and over, with no line break of its own.
void MakeHistoryScreen(int length) {
  CreateMainWindow();
  frmMain_t& f = frmMain();
  LayoutMainWindow();
  InitInputRouting();
  InitMessageWindow();
  f.tmrText.SetEnabled(false);
  QImage view = coreqt::ToQImage(f.MainPicture.ImageView());
  tiru_bench::PaintBenchScene(view);
  ShowWindowWhenHeadless(true);
  ShowMainWindowOnScreen();
  QCoreApplication::processEvents();
  NameCommand(u"美咲");
  const QString sentence = QStringLiteral("坂の上から見る海は、夕日を映して金色に光っていた。");
  QString message;
  message.reserve(length);
  while (message.size() < length) message += sentence;
  message.truncate(length);
  ShowMessage(coreqt::ToCore(message));
  Player().intTextPos = -1;  // typed: the history may open
  forms::Screen::Instance().Present();
}

void DropHistoryScreen() {
  DestroyMainWindowOnScreen();
  DestroyMainWindow();
}

// Times opening and closing the history over the screen made, then takes the screen down.
void TimeOpenAndClose(benchmark::State& state) {
  if (!OpenHistory()) {
    state.SkipWithError("the history refused to open");
    DropHistoryScreen();
    return;
  }
  CloseHistory();
  for (auto _ : state) {
    OpenHistory();
    CloseHistory();
  }
  DropHistoryScreen();
}

void BM_OpenHistory(benchmark::State& state) {
  MakeHistoryScreen(static_cast<int>(state.range(0)));
  TimeOpenAndClose(state);
}
BENCHMARK(BM_OpenHistory)
    ->Arg(20)
    ->Arg(1000)
    ->Arg(100000)
    ->Arg(1000000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A full history: as many entries as it keeps, each a line of a speaker and a message of a few
// lines with a colour mark, so that the opening lays out every one of them.
void BM_OpenFullHistory(benchmark::State& state) {
  MakeHistoryScreen(20);
  for (int i = 0; i < kHistoryLimit; ++i) {
    NameCommand(i % 2 == 0 ? u"美咲" : u"OFF");
    ShowMessage(
        u"坂の上から見る海は、<yellow>夕日<white>を映して金色に光っていた。;"
        u"あの家、昔は駄菓子屋だったんだよ。"
        u"夏になると、かき氷を食べに毎日のように通っていたっけ。");
    Player().intTextPos = -1;
  }
  forms::Screen::Instance().Present();
  TimeOpenAndClose(state);
}
BENCHMARK(BM_OpenFullHistory)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return tiru_bench::RunOffscreenBenchmarks(argc, argv); }
