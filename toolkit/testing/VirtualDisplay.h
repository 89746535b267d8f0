// An X server of a test's own for runs of the program in a real window: Xvfb on a display number
// it picks itself, so tests running side by side never meet. Name() is empty when it did not start.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace tiru_testing {

class VirtualDisplay {
 public:
  // `screen`: the screen's size and depth, as Xvfb takes it.
  explicit VirtualDisplay(const QString& screen = QStringLiteral("1024x768x24")) {
    server_.setProgram(QStringLiteral("Xvfb"));
    // -displayfd: the server takes a free number and writes it to the descriptor once it listens.
    server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                          QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start();
    if (!server_.waitForStarted(10000)) return;
    QByteArray number;
    while (!number.contains('\n') && server_.waitForReadyRead(30000))
      number += server_.readAllStandardOutput();
    if (!number.trimmed().isEmpty()) name_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
  }
  ~VirtualDisplay() {
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    if (!server_.waitForFinished(10000)) {
      server_.kill();
      server_.waitForFinished();
    }
  }
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  QString Name() const { return name_; }

  // The environment of a windowed run on this display, as a desktop session gives it: no platform
  // chosen, no other display named.
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("DISPLAY"), name_);
    return env;
  }

 private:
  QProcess server_;
  QString name_;
};

}  // namespace tiru_testing
