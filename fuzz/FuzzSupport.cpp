#include "fuzz/FuzzSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include "toolkit/forms.h"
#include "platform/win.h"
#include "toolkit/qt/CoreQt.h"

namespace fuzzing {
namespace {

std::unique_ptr<QApplication>& Application() {
  static std::unique_ptr<QApplication> app;
  return app;
}

QTemporaryDir& Directory() {
  // In memory where the system offers it: every input is written as a file.
  static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                               ? QStringLiteral("/dev/shm/tiru_fuzz-XXXXXX")
                               : QDir::tempPath() + QStringLiteral("/tiru_fuzz-XXXXXX"));
  return dir;
}

}  // namespace

void Init(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("SDL_AUDIODRIVER", "dummy");
  // Qt keeps the argument count by reference: it must outlive the application.
  Application() = std::make_unique<QApplication>(*argc, *argv);
  QApplication::setQuitOnLastWindowClosed(false);
  forms::InstallFontSubstitutions();
  forms::App::SetHeadless(true);
  forms::SetScriptedAnswers({});  // every box is answered OK, none is shown
  forms::App::SetEndHandler([](int code) { throw forms::ProgramEnded{code}; });
  // Every line is formatted (escaping included) and dropped.
  forms::SetTraceSink([](const core::String&) {});
  PlatformUseVirtualClock(TRUE, 0);
  if (!Directory().isValid()) std::abort();
  forms::App::SetPath(coreqt::View(Directory().path()));
}

QString ContentDir() { return Directory().path(); }

void WriteContent(const QString& name, const QByteArray& bytes) {
  QFile file(Directory().filePath(name));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  file.write(bytes);
}

}  // namespace fuzzing

// The font library keeps caches it never frees; they are not ours to find.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
