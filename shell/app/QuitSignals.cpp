// SIGTERM and SIGINT (a session logging out, kill, Ctrl+C) are a quit that asks nothing. The
// handler only writes a byte to a pipe; the user-interface thread takes it up from the event loop
// (a modal dialog's too), or from the sleep between the frames of an effect that blocks the loop.
// A second signal before the shutdown is done ends the process at once, with 128 + its number.
#include "shell/app/QuitSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "shell/app/Startup.h"
#include "toolkit/forms.h"

namespace {

int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_signal = 0;
pthread_t g_uiThread;
bool g_takenUp = false;

extern "C" void OnQuitSignal(int signal) {
  if (g_signal != 0) _exit(128 + signal);
  g_signal = signal;
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
  errno = saved;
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

void InstallQuitSignals() {
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;  // without a pipe the signals keep their default
  g_uiThread = pthread_self();
  auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] { TakeUp(); });
  PlatformSetSleepHook(AfterSleep, nullptr);
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}
