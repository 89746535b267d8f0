// SIGTERM and SIGINT (a session logging out, kill, Ctrl+C) are a quit that asks nothing. The
// handler only writes a byte to a pipe; the user-interface thread takes it up from the event loop
// (a modal dialog's too), or from the sleep between the frames of an effect that blocks the loop.
// A second signal before the shutdown is done ends the process at once, with 128 + its number,
// unless it repeats the first within moments: timeout(1) signals the program and then its process
// group, so one request arrives twice. A first signal the user-interface thread has not taken up
// in time finds it stuck in something that waits (a call that never returns): a watcher thread then
// ends the process, as a second signal would, so no hang makes a signal wait.
#include "shell/app/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>

#include "shell/app/Startup.h"
#include "toolkit/forms.h"

namespace {

int g_pipe[2] = {-1, -1};
// Set by the handler, which may run on any thread and on two at once: atomics that take no lock.
std::atomic<int> g_signal{0};
std::atomic<int64_t> g_firstAt{0};  // monotonic nanoseconds of the first signal; 0 until stored
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<int64_t>::is_always_lock_free);
pthread_t g_uiThread;
std::atomic<bool> g_takenUp{false};
sem_t g_arrived;  // posted by the handler of the first signal, for the watcher

int64_t MonotonicNow() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);  // async-signal-safe
  return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

extern "C" void OnQuitSignal(int signal) {
  const int saved = errno;
  const int64_t now = MonotonicNow();
  int first = 0;
  if (!g_signal.compare_exchange_strong(first, signal)) {
    // The first one's handler may not have stored its time yet: then they came together.
    const int64_t at = g_firstAt.load();
    if (EndsAtOnce(signal, std::chrono::nanoseconds(at == 0 ? 0 : now - at), first)) _exit(128 + signal);
    errno = saved;
    return;
  }
  g_firstAt.store(now);
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
  sem_post(&g_arrived);  // async-signal-safe
  errno = saved;
}

// Sleeps until the first signal, then gives the user-interface thread kTakeUpLimit to take it up.
void* WatchTakeUp(void*) {
  while (sem_wait(&g_arrived) != 0) {
  }
  const int64_t until =
      MonotonicNow() + std::chrono::duration_cast<std::chrono::nanoseconds>(kTakeUpLimit).count();
  while (!g_takenUp.load()) {
    if (MonotonicNow() >= until) _exit(128 + g_signal.load());
    const timespec step{0, 10'000'000};
    nanosleep(&step, nullptr);
  }
  return nullptr;
}

void TakeUp() {
  if (g_signal == 0 || g_takenUp) return;
  g_takenUp = true;
  char drain[16];
  while (read(g_pipe[0], drain, sizeof drain) > 0) {
  }
  forms::Trace(QStringLiteral("signal"),
               g_signal == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM"));
  QuitWithoutQuestion();
}

void AfterSleep(void*) {
  if (g_signal != 0 && pthread_equal(pthread_self(), g_uiThread)) TakeUp();
}

}  // namespace

bool EndsAtOnce(int signal, std::chrono::nanoseconds sinceFirst, int first) {
  return signal != first || sinceFirst >= kSameQuitWindow;
}

void InstallQuitSignals() {
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;  // without a pipe the signals keep their default
  g_uiThread = pthread_self();
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { TakeUp(); });
  PlatformSetSleepHook(AfterSleep, nullptr);
  // The watcher takes no signal itself: it is made with both blocked, and keeps them so.
  sem_init(&g_arrived, 0, 0);
  sigset_t quit, before;
  sigemptyset(&quit);
  sigaddset(&quit, SIGINT);
  sigaddset(&quit, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &quit, &before);
  pthread_t watcher;
  if (pthread_create(&watcher, nullptr, WatchTakeUp, nullptr) == 0) pthread_detach(watcher);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}
