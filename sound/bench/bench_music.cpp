// What MIDI music costs the program.
//   - BM_MidiLine: a scenario's MIDI line (stop, close, the file looked up, open, play) on the
//     user-interface thread with the synthesizer loaded, as every line after the first one finds
//     it: the baseline of the run.
//   - BM_FirstMidiLine/<when>: the same line with the synthesizer freed before each iteration:
//     `no_sound_startup` loads it in the line itself; `at_sound_startup` comes right after sound
//     start-up has begun loading it, so it waits for the whole load; `at_first_scenario_line` comes
//     2.6 s after sound start-up, where a scenario line comes at the earliest (start-up shows its
//     first frame just after sound start-up, the logo sequence then holds its pictures 600 ms and
//     the demo timer's first tick comes 2 s later). Its target: at most 5 ms.
//   - BM_DemoRun120s/midi:<0|1>: the headless demo run of 120 s as a process, its CPU (user and
//     system) taken as its time: MIDI on in the settings against the same run with MIDI off. The
//     counter max_threads is the most threads the run had at once, wall_s its real time.
// The times of the first two are manual: the line alone, nothing around it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "engine/operations.h"
#include "platform/mmsystem.h"
#include "sound/Sound.h"
#include "sound_files.h"
#include "toolkit/forms.h"
#include "toolkit/frmMain.h"
#include "toolkit/testing/BenchSupport.h"
#include "toolkit/qt/CoreQt.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

QTemporaryDir& Content() {
  static QTemporaryDir dir;
  return dir;
}

// A main window, the content folder with a song of 16 beats, the sound offline.
void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  sound_files::WriteBytes(Content().filePath(QStringLiteral("song.mid")).toStdString(),
                          sound_files::Melody(16));
  forms::App::SetPath(coreqt::View(Content().path()));
  CreateMainWindow();
  Player().strAppPath = ProgramDir();
  Player().blnMidiOn = true;
  PlatformSoundUseDevice(FALSE);
  PlatformSetCdDriveProbe(FALSE);
}

double TimeMidiLine() {
  const Clock::time_point start = Clock::now();
  MidiCommand(u"song.mid");
  return std::chrono::duration<double>(Clock::now() - start).count();
}

bool HaveSoundFont() {
  char font[512] = {};
  return PlatformSoundFontInUse(font, sizeof font) > 0;
}

void BM_MidiLine(benchmark::State& state) {
  Setup();
  PlatformSoundReset();
  OpenSoundDevices();
  MidiCommand(u"song.mid");
  if (!HaveSoundFont()) state.SkipWithError("no soundfont");
  for (auto _ : state) state.SetIterationTime(TimeMidiLine());
  PlatformSoundReset();
}
BENCHMARK(BM_MidiLine)->UseManualTime()->Unit(benchmark::kMillisecond);

// `startupToLineMs` < 0: no sound start-up before the line.
void BM_FirstMidiLine(benchmark::State& state, int startupToLineMs) {
  Setup();
  for (auto _ : state) {
    PlatformSoundReset();
    PlatformSoundUnloadSynth();
    if (startupToLineMs >= 0) {
      OpenSoundDevices();
      std::this_thread::sleep_for(std::chrono::milliseconds(startupToLineMs));
    }
    state.SetIterationTime(TimeMidiLine());
  }
  if (!HaveSoundFont()) state.SkipWithError("no soundfont");
  PlatformSoundReset();
}
BENCHMARK_CAPTURE(BM_FirstMidiLine, no_sound_startup, -1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_FirstMidiLine, at_sound_startup, 0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_FirstMidiLine, at_first_scenario_line, 2600)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

int ThreadsOf(pid_t pid) {
  std::error_code ec;
  int n = 0;
  for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/task", ec), end; !ec && it != end;
       it.increment(ec)) {
    ++n;
  }
  return n;
}

void BM_DemoRun120s(benchmark::State& state) {
  const bool midi = state.range(0) != 0;
  QTemporaryDir config;
  {
    QFile ini(config.filePath(QStringLiteral("KESTREL.INI")));
    if (!ini.open(QIODevice::WriteOnly)) {
      state.SkipWithError("cannot write the settings");
      return;
    }
    ini.write(QByteArray("[tiru]\r\nName=bench\r\nMidi=") + (midi ? "True" : "False") + "\r\nWave=True\r\n");
  }
  std::string program = TIRU_DEMO_PATH;
  std::vector<std::string> args{
      program, "--headless", "OPEN.SCN", "--run-for", "120", "--config", config.path().toStdString()};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int most = 0;
  double wall = 0;
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const Clock::time_point start = Clock::now();
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
      state.SkipWithError("cannot start the program");
      return;
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
      most = std::max(most, ThreadsOf(pid));
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    wall += std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the run did not end with status 0");
      return;
    }
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    state.SetIterationTime(seconds(usage.ru_utime) + seconds(usage.ru_stime));
  }
  state.counters["max_threads"] = most;
  state.counters["wall_s"] =
      wall / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
}
BENCHMARK(BM_DemoRun120s)
    ->ArgName("midi")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  return tiru_bench::RunOffscreenBenchmarks(argc, argv);
}
