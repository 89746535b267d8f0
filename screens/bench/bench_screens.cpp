// The screens against their budgets. A mouse move over the save screen redraws the three plates,
// each looking up its file's time: at most 1 ms. One staff-roll frame (three blits of the staff
// column, a refresh): at most 10 % of its 80 ms floor. Each case reports its share of its budget
// (budget_share = wall time per iteration / budget); BM_Budget* sleep the budget itself on the
// real clock, the baseline of the same run. The screen has a presenter that takes each frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "engine/operations.h"
#include "toolkit/forms.h"
#include "toolkit/frmMain.h"
#include "graphics/Surfaces.h"
#include "screens/Bookmarks.h"
#include "screens/Screens.h"
#include "screens/ScreensInternal.h"
#include "toolkit/qt/CoreQt.h"
#include "toolkit/testing/BenchSupport.h"
#include "toolkit/qt/CoreQt.h"

namespace {

using tiru_bench::BudgetShare;

QTemporaryDir& Content() {
  static QTemporaryDir dir;
  return dir;
}

void SavePicture(const QString& name, int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb((x * 3) % 256, (y * 5) % 256, 120));
  image.save(Content().filePath(name), "BMP");
}

void MakeScreen() {
  forms::App::SetPath(coreqt::View(Content().path()));
  CreateMainWindow();
  Player().strAppPath = ProgramDir();
  frmMain_t& f = frmMain();
  f.MainPicture.Move(0, 0, 640, 480);
  InitSurfaces();
  InitScreens();
  tiru_bench::PresentIntoNothing();
}

void DropScreen() {
  forms::Screen::Instance().ClearPresenters();
  DestroyMainWindow();
}

void BM_BudgetMouseMove(benchmark::State& state) {
  const BudgetShare share(state, 0.001);
  for (auto _ : state) std::this_thread::sleep_for(std::chrono::microseconds(1000));
}
BENCHMARK(BM_BudgetMouseMove)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The save screen with all three slots written; the pointer moves over the screen between plates,
// which redraws every plate in white, as input routing does, and the frame is presented.
void BM_MouseMoveOverSaveScreen(benchmark::State& state) {
  SavePicture(QStringLiteral("tirumap.bmp"), 640, 480);
  MakeScreen();
  for (int i = 0; i < bookmarks::kSlots; ++i) {
    QFile file(Content().filePath(coreqt::ToQString(bookmarks::SlotFileName(i))));
    if (file.open(QIODevice::WriteOnly)) file.write(QByteArray::fromStdString(bookmarks::Encode(1, {})));
  }
  ShowBookmarkScreen();
  forms::Screen::Instance().Present();
  {
    const BudgetShare share(state, 0.001);
    for (auto _ : state) {
      for (int i = 0; i < bookmarks::kSlots; ++i) DrawBookmarkPlate(i, forms::vbWhite);
      forms::Screen::Instance().PresentIfDirty();
    }
  }
  DropScreen();
}
BENCHMARK(BM_MouseMoveOverSaveScreen)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_BudgetRollFrame(benchmark::State& state) {
  const BudgetShare share(state, 0.080);
  for (auto _ : state) std::this_thread::sleep_for(std::chrono::microseconds(80000));
}
BENCHMARK(BM_BudgetRollFrame)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A 300 x 1900 staff picture well into the roll, where its column is the full screen height.
void BM_StaffRollFrame(benchmark::State& state) {
  SavePicture(QStringLiteral("staff.bmp"), 300, 1900);
  MakeScreen();
  frmMain_t& f = frmMain();
  f.PicScroll.LoadPicture(coreqt::ToQString(ResolvePicture(u"staff")));
  BuildEndBand(f.PicScroll.Width());
  int i = 900;
  {
    const BudgetShare share(state, 0.080);
    for (auto _ : state) {
      DrawRollFrame(i);
      i = i >= 1100 ? 900 : i + 2;  // positions without an ending picture
    }
  }
  DropScreen();
}
BENCHMARK(BM_StaffRollFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return tiru_bench::RunOffscreenBenchmarks(argc, argv); }
