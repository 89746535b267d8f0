// Cost of one step of each blocking effect on a 640x480 screen, against the floor that step sleeps
// out: every step should take at most a tenth of its floor. The virtual clock is on, so the floors
// themselves cost nothing and only the drawing (and presenting, without writing any file) is timed.
// The counters give each step's time as a fraction of its floor, and as a multiple of one full-screen
// copy measured in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <chrono>
#include <functional>

#include "engine/PlayerState.h"
#include "engine/operations.h"
#include "toolkit/frmMain.h"
#include "graphics/Surfaces.h"
#include "platform/win.h"
#include "toolkit/qt/CoreQt.h"

namespace {

constexpr int kW = 640;
constexpr int kH = 480;

QTemporaryDir* gContent = nullptr;

void SavePicture(const QString& name, int w, int h, const std::function<QRgb(int, int)>& pixel) {
  QImage image(w, h, QImage::Format_RGB888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, pixel(x, y));
  image.save(gContent->filePath(name), "BMP");
}

void SetUpWindow() {
  CreateMainWindow();
  InitSurfaces();
  frmMain_t& f = frmMain();
  f.MainPicture.Resize(kW, kH);
  if (Player().hBackDC == nullptr) {
    Player().hBackDC = CreateCompatibleDC(f.MainPicture.hDC());
    Player().hBackBitmap = CreateCompatibleBitmap(f.MainPicture.hDC(), kW, kH);
    SelectObject(Player().hBackDC, Player().hBackBitmap);
  }
  // A presenter that only looks at the frame, so composing it is part of every refresh.
  forms::Screen::Instance().AddPresenter(
      [](const core::Picture& frame) { benchmark::DoNotOptimize(frame.bits()); });
  GrpCommand("bg");
}

double Seconds(const std::function<void()>& work) {
  const auto t0 = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// One full-screen SRCCOPY, the unit of the "copies" counter.
double FullScreenCopySeconds() {
  static const double seconds = [] {
    frmMain_t& f = frmMain();
    constexpr int kReps = 200;
    return Seconds([&] {
             for (int i = 0; i < kReps; ++i)
               BitBlt(Player().hBackDC, 0, 0, kW, kH, f.Master.hDC(), 0, 0, SRCCOPY);
           }) /
           kReps;
  }();
  return seconds;
}

// Runs `effect`, which performs `steps` steps, and reports the time per step.
void Measure(benchmark::State& state, int steps, double floorSeconds, const std::function<void()>& effect) {
  double total = 0;
  int64_t count = 0;
  for (auto _ : state) {
    const double s = Seconds(effect) / steps;
    state.SetIterationTime(s);
    total += s;
    ++count;
  }
  const double perStep = total / static_cast<double>(count);
  state.counters["of_floor"] = perStep / floorSeconds;
  state.counters["copies"] = perStep / FullScreenCopySeconds();
}

void BM_FullScreenCopy(benchmark::State& state) {
  frmMain_t& f = frmMain();
  for (auto _ : state) {
    const double s = Seconds([&] { BitBlt(Player().hBackDC, 0, 0, kW, kH, f.Master.hDC(), 0, 0, SRCCOPY); });
    state.SetIterationTime(s);
  }
}

void BM_FadeInCharacterStep(benchmark::State& state) {
  Measure(state, 6, 0.030, [] { ChrCommand("chr", 160, 0); });
}

void BM_DissolveCharacterStep(benchmark::State& state) {
  Measure(state, 6, 0.040, [] { CchrCommand("chr", 160, 0); });
}

// CHRGCLS dissolves the whole screen: the largest DissolveCharacter there is.
void BM_DissolveCharacterFullScreenStep(benchmark::State& state) {
  Measure(state, 6, 0.040, [] { ChrGclsCommand(); });
}

void BM_GclsDitherFrame(benchmark::State& state) {
  frmMain_t& f = frmMain();
  int c = 0;
  Measure(state, 1, 0.040, [&] {
    Player().intGclsType = 19;
    Player().intGclsStep = static_cast<int16>(c);
    GclsTimerTick();
    c = (c + 2) % 16;
  });
  Player().intGclsType = 0;
  f.tmrGcls.SetEnabled(false);
}

void BM_ScrollFrame(benchmark::State& state) {
  frmMain_t& f = frmMain();
  f.Master.LoadPicture(gContent->filePath("wide.bmp"));
  Measure(state, 161, 0.080, [] { ScrollScreen(0); });
  f.Master.LoadPicture(gContent->filePath("bg.bmp"));
}

BENCHMARK(BM_FullScreenCopy)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FadeInCharacterStep)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DissolveCharacterStep)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DissolveCharacterFullScreenStep)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GclsDitherFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScrollFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir content;
  gContent = &content;
  forms::App::SetPath(coreqt::View(content.path()));
  PlatformUseVirtualClock(TRUE, 0);
  // A 640x480 background, a 1280-wide one to pan over, and a 320x480 standing figure on a key colour.
  SavePicture("bg.bmp", kW, kH, [](int x, int y) { return qRgb(x & 0xFF, y & 0xFF, (x + y) & 0xFF); });
  SavePicture("wide.bmp", 2 * kW, kH, [](int x, int y) { return qRgb(y & 0xFF, x & 0xFF, 0x40); });
  SavePicture("chr.bmp", 320, kH, [](int x, int y) {
    const int dx = x - 160, dy = y - 240;
    return dx * dx / 2 + dy * dy / 8 < 110 * 110 ? qRgb(200, (x * 3) & 0xFF, (y * 5) & 0xFF)
                                                 : qRgb(0, 255, 0);
  });
  SetUpWindow();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  forms::Screen::Instance().ClearPresenters();
  return 0;
}
