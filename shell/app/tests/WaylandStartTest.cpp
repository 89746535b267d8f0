// The program in a window on a Wayland display, natively through Qt's Wayland platform (no X
// server): a headless weston compositor stands in for the desktop.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "toolkit/testing/TestMain.h"

namespace {

// Ends the compositor with the test, however the test ends.
struct Compositor {
  QProcess process;
  // Runs on a failed ASSERT too, since that returns from the test body. It asks politely first and
  // kills only after ten seconds; the last wait collects the process before QProcess itself is
  // destroyed.
  ~Compositor() {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
      process.kill();
      process.waitForFinished();
    }
  }
};

TEST(WaylandStartTest, TheWindowShowsItsFirstFrameOnAWaylandDisplay) {
  const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
  // A machine without the compositor skips the test instead of failing it.
  if (weston.isEmpty()) GTEST_SKIP() << "weston is not installed (scripts/install-deps.sh installs it)";
  QTemporaryDir runtime, config;
  ASSERT_TRUE(runtime.isValid() && config.isValid());
  // The XDG runtime directory has to be accessible to its owner alone (mode 0700).
  ASSERT_TRUE(QFile::setPermissions(
      runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
  const QString socket = QStringLiteral("tiru-wayland-test");

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
  // Points at a folder of the test's own, so the user's weston settings can't change the run.
  env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.filePath(QStringLiteral("xdg")));
  // Without DISPLAY, neither process can reach an X server by way of the environment.
  env.remove(QStringLiteral("DISPLAY"));
  // Declared after the temporary folders, so it is destroyed first and the compositor ends before
  // its socket's folder is removed.
  Compositor compositor;
  compositor.process.setProcessEnvironment(env);
  compositor.process.setProcessChannelMode(QProcess::MergedChannels);
  compositor.process.start(weston, {QStringLiteral("--backend=headless-backend.so"),
                                    QStringLiteral("--socket=") + socket, QStringLiteral("--width=1024"),
                                    QStringLiteral("--height=768"), QStringLiteral("--idle-time=0")});
  ASSERT_TRUE(compositor.process.waitForStarted());
  // The compositor is ready once its socket exists.
  const QString socketPath = QDir(runtime.path()).filePath(socket);
  // Waits at most 600 * 50 ms = 30 seconds.
  for (int i = 0; i < 600 && !QFileInfo::exists(socketPath); ++i) {
    ASSERT_EQ(compositor.process.state(), QProcess::Running)
        << "weston ended: " << compositor.process.readAll().toStdString();
    QThread::msleep(50);
  }
  ASSERT_TRUE(QFileInfo::exists(socketPath)) << compositor.process.readAll().toStdString();

  // The compositor got its own copy of the environment, so these additions reach only the demo.
  // The socket name is looked up under XDG_RUNTIME_DIR, which both share.
  env.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
  env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
  QProcess demo;
  demo.setProcessEnvironment(env);
  demo.setProcessChannelMode(QProcess::MergedChannels);
  const QString trace = config.filePath(QStringLiteral("trace.txt"));
  // The answers stand in for a user at the two start-up dialogs, and the first frame ends the
  // program, so finishing is itself the sign that a frame came.
  demo.start(
      QStringLiteral(TIRU_DEMO_PATH),
      {QStringLiteral("--config"), config.path(), QStringLiteral("--answers"), QStringLiteral("OK,Window"),
       QStringLiteral("--exit-on-first-frame"), QStringLiteral("--trace"), trace});
  if (!demo.waitForFinished(60000)) {
    demo.kill();
    demo.waitForFinished();
    FAIL() << "tiru_demo did not show its first frame";
  }
  // Read once and kept, because readAll empties the buffer and several checks below print it.
  const std::string output = demo.readAll().toStdString();
  EXPECT_EQ(demo.exitStatus(), QProcess::NormalExit) << output;
  EXPECT_EQ(demo.exitCode(), 0) << output;
  QFile t(trace);
  ASSERT_TRUE(t.open(QIODevice::ReadOnly)) << output;
  const QString lines = QString::fromUtf8(t.readAll());
  // The leading space matches the gap after the time that starts a trace line.
  EXPECT_TRUE(lines.contains(QStringLiteral(" display shown window"))) << lines.toStdString() << output;
}

}  // namespace
