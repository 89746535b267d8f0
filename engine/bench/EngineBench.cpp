// Dispatch speed against plain reading, and label search.
//
//   Dispatch/ReadAndDecode     the baseline: open the scenario, read and decode every line
//   Dispatch/RunScenario       the same file run by the engine: 100,000 continuing lines (FLAG,
//                              MEMO, GOTO into the next label) in one ReadNextLine call
//   FindLabel/Cold             first search in a freshly opened file of 10,000 labels (one pass
//                              over its 20,000 lines); items = lines scanned
//   FindLabel/Warm             later searches in the same file; items = searches
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "engine/ScenarioReader.h"
#include "engine/TextLoad.h"
#include "toolkit/frmMain.h"
#include "toolkit/qt/CoreQt.h"

namespace {

QTemporaryDir& Dir() {
  static QTemporaryDir dir;
  return dir;
}

core::String Write(const QString& name, const QString& text) {
  const QString path = Dir().path() + u'/' + name;
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) std::abort();
  QStringEncoder encoder("CP932");
  file.write(encoder.encode(text));
  return coreqt::ToCore(path);
}

constexpr int kBlocks = 25'000;  // four lines each

const core::String& DispatchScenario() {
  static const core::String path = [] {
    QString text;
    for (int i = 0; i < kBlocks; ++i) {
      text += QStringLiteral("*:L%1\r\nFLAG:%2|+\r\nMEMO:場面 %1 のメモ\r\nGOTO:L%3\r\n")
                  .arg(i)
                  .arg(20 + i % 100)
                  .arg(i + 1);
    }
    text += QStringLiteral("*:L%1\r\nSTOP:\r\n").arg(kBlocks);  // an unknown word: waits
    return Write(QStringLiteral("DISPATCH.SCN"), text);
  }();
  return path;
}

const core::String& LabelScenario() {
  static const core::String path = [] {
    QString text;
    for (int i = 0; i < 10'000; ++i) text += QStringLiteral("*:label%1\r\nMEMO:ラベル %1\r\n").arg(i);
    return Write(QStringLiteral("LABELS.SCN"), text);
  }();
  return path;
}

void ReadAndDecode(benchmark::State& state) {
  ScenarioReader reader;
  int64_t lines = 0;
  for (auto _ : state) {
    reader.Open(DispatchScenario());
    std::string_view raw;
    while (reader.ReadLine(raw)) {
      core::String line = ScenarioReader::Decode(raw);
      benchmark::DoNotOptimize(line);
      ++lines;
    }
  }
  state.SetItemsProcessed(lines);
}

void RunScenario(benchmark::State& state) {
  int64_t lines = 0;
  for (auto _ : state) {
    OpenScenarioFile(DispatchScenario());
    ReadNextLine();
    lines += kBlocks * 4 + 2;
  }
  state.SetItemsProcessed(lines);
}

void FindLabelCold(benchmark::State& state) {
  int64_t lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    OpenScenarioFile(LabelScenario());
    state.ResumeTiming();
    FindLabel(u"LABEL9999");
    lines += 20'000;
  }
  state.SetItemsProcessed(lines);
}

void FindLabelWarm(benchmark::State& state) {
  OpenScenarioFile(LabelScenario());
  FindLabel(u"label0");
  int i = 0;
  for (auto _ : state) {
    FindLabel(coreqt::ToCore(QStringLiteral("Label%1").arg(i)));
    i = (i + 7919) % 10'000;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(ReadAndDecode)->Name("Dispatch/ReadAndDecode")->Unit(benchmark::kMillisecond);
BENCHMARK(RunScenario)->Name("Dispatch/RunScenario")->Unit(benchmark::kMillisecond);
BENCHMARK(FindLabelCold)->Name("FindLabel/Cold")->Unit(benchmark::kMicrosecond);
BENCHMARK(FindLabelWarm)->Name("FindLabel/Warm");

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  forms::App::SetHeadless(true);
  CreateMainWindow();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  CloseScenarioFile();
  DestroyMainWindow();
  return 0;
}
