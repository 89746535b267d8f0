// Composing the game screen, which runs after every timer tick that drew something (each typed
// character), against the cheapest thing a frame can cost: one deep copy of a 640x480 image,
// measured in the same run. Report the ratios compose / copy and repaint / present.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "toolkit/forms.h"
#include "toolkit/frmMain.h"
#include "shell/app/Startup.h"
#include "toolkit/qt/PictureQt.h"

namespace {

// The screen as it is while a message is read: message window, name plate and date plate shown,
// the page marker and the plate's labels over them.
void ShowReadingScreen() {
  frmMain_t& f = frmMain();
  LayoutMainWindow();
  for (forms::Control* c : std::initializer_list<forms::Control*>{&f.PicText, &f.PicName, &f.PicDate,
                                                                  &f.lblNext[0], &f.lblNext[1]}) {
    c->SetVisible(true);
  }
  f.lblPicName[0].SetCaption(u"美咲");
  f.lblPicName[1].SetCaption(u"美咲");
  f.lblDate.SetCaption(u" 8月 1日");
  f.lblYoubi.SetCaption(u"日曜日");
}

void BM_FrameCopyBaseline(benchmark::State& state) {
  QImage frame(640, 480, QImage::Format_RGB32);
  frame.fill(Qt::white);
  for (auto _ : state) {
    QImage copy = frame.copy();
    benchmark::DoNotOptimize(copy.constBits());
  }
}
BENCHMARK(BM_FrameCopyBaseline);

void BM_ComposeReadingScreen(benchmark::State& state) {
  ShowReadingScreen();
  for (auto _ : state) {
    QImage frame = coreqt::ToQImage(forms::Screen::Instance().Compose());
    benchmark::DoNotOptimize(frame.constBits());
  }
}
BENCHMARK(BM_ComposeReadingScreen);

// Presenting into the screen's persistent frame: the whole screen, and the message window's
// repaint alone (what each UpdateWindow of the window costs).
void PresentReadingScreen(benchmark::State& state, bool windowOnly) {
  ShowReadingScreen();
  forms::Screen& screen = forms::Screen::Instance();
  screen.AddPresenter(
      [](const core::Picture& frame, const core::Rect&) { benchmark::DoNotOptimize(frame.bits()); });
  screen.Present();
  for (auto _ : state) {
    if (windowOnly) {
      frmMain().PicText.Refresh();
    } else {
      screen.Present();
    }
  }
  screen.ClearPresenters();
}

void BM_PresentReadingScreen(benchmark::State& state) { PresentReadingScreen(state, false); }
BENCHMARK(BM_PresentReadingScreen);

void BM_RepaintMessageWindow(benchmark::State& state) { PresentReadingScreen(state, true); }
BENCHMARK(BM_RepaintMessageWindow);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  forms::InstallFontSubstitutions();
  forms::App::SetHeadless(true);
  CreateMainWindow();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DestroyMainWindow();
  return 0;
}
