/*
 * Forwards the effect calls to functions looked up in a shared library at run time. Each public
 * wrapper passes its slot in the one shared Binding to Bind, which returns a filled slot at once
 * and otherwise gets the library from Library and looks the name up. A failed lookup goes to
 * ReportMissing, and if control comes back from there the wrapper returns 0.
 */
#include "toolkit/VexelDLL.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "toolkit/forms.h"
#include "toolkit/frmMain.h"
#include "toolkit/qt/CoreQt.h"

#ifndef TIRU_PRIVATE_LIBDIR
#define TIRU_PRIVATE_LIBDIR "lib/tiru_demo"
#endif

namespace VexelDLL {
namespace {

using FeedFn = int32_t (*)(HWND, HDC, int32_t, int32_t, uint32_t, int32_t);
using MonoFn = int32_t (*)(HWND, HDC, int32_t, int32_t);
using TransBltFn = int32_t (*)(HDC, HDC, int32_t, int32_t, int32_t, int32_t, HDC, int32_t, int32_t);
using ColorBltFn = int32_t (*)(HWND, HDC, int32_t, int32_t, int32_t);

struct Binding {
  void* library = nullptr;
  bool reported = false;  // the program is ending; report only once
  std::string overridePath;
  FeedFn feedOut = nullptr;
  FeedFn feedIn = nullptr;
  MonoFn mono = nullptr;
  TransBltFn transBlt = nullptr;
  ColorBltFn colorBlt = nullptr;
};

Binding& B() {
  static Binding b;
  return b;
}

// Reads the executable's own link, so the working directory plays no part. The trailing slash
// stays: "/opt/x/bin/prog" gives "/opt/x/bin/", and a file name can be appended directly. Empty
// when the link cannot be read.
std::string ProgramDirectory() {
  std::array<char, 4096> buf{};
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  // readlink writes no terminating zero, so the length comes from n.
  std::string path(buf.data(), static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string{} : path.substr(0, slash + 1);
}

void* Library() {
  Binding& b = B();
  if (b.library) return b.library;
  // With an override no other place is tried, so a wrong path ends as a missing library.
  if (!b.overridePath.empty()) {
    b.library = dlopen(b.overridePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    return b.library;
  }
  const std::string dir = ProgramDirectory();
  if (!dir.empty()) b.library = dlopen((dir + kLibraryFile).c_str(), RTLD_NOW | RTLD_LOCAL);
  // Installed: the private library directory beside bin/, named outright rather than left to the
  // run path (a sanitizer's dlopen does not search the program's run path).
  if (!b.library && !dir.empty())
    b.library = dlopen((dir + "../" TIRU_PRIVATE_LIBDIR "/" + kLibraryFile).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!b.library) b.library = dlopen(kLibraryFile, RTLD_NOW | RTLD_LOCAL);
  return b.library;
}

// Without its effects the program cannot show its screens: say what is missing and end.
void ReportMissing(const QString& text) {
  Binding& b = B();
  if (b.reported) return;
  // Set before the box opens, because its event loop can run handlers that call an effect again
  // and land back here.
  b.reported = true;
  forms::ReportFatal(u"library", coreqt::View(text));
  forms::MsgBox(coreqt::View(text), forms::vbCritical);
  if (frmMainExists()) {
    frmMain().blnForceQuit = true;
    frmMain().Close(1);
  } else {
    forms::App::EndProcess(1);
  }
}

// Fn comes from the slot's type, and dlsym checks the name alone, so the alias must match the
// exported function's signature. A failure leaves the slot null, and the next call looks again.
template <class Fn>
Fn Bind(Fn& slot, const char* name) {
  if (slot) return slot;
  void* lib = Library();
  if (!lib) {
    ReportMissing(QStringLiteral("%1 が見つかりません").arg(QString::fromUtf8(kLibraryFile)));
    return nullptr;
  }
  void* sym = dlsym(lib, name);
  if (!sym) {
    ReportMissing(QStringLiteral("%1 に %2 が見つかりません")
                      .arg(QString::fromUtf8(kLibraryFile), QString::fromUtf8(name)));
    return nullptr;
  }
  slot = reinterpret_cast<Fn>(sym);
  return slot;
}

}  // namespace

int32_t VxlFeedOut(HWND hwnd, HDC hdc, int32_t width, int32_t height, uint32_t stepMs, int32_t toBlack) {
  FeedFn f = Bind(B().feedOut, "VxlFeedOut");
  return f ? f(hwnd, hdc, width, height, stepMs, toBlack) : 0;
}

int32_t VxlFeedIn(HWND hwnd, HDC hdc, int32_t width, int32_t height, uint32_t stepMs, int32_t fromBlack) {
  FeedFn f = Bind(B().feedIn, "VxlFeedIn");
  return f ? f(hwnd, hdc, width, height, stepMs, fromBlack) : 0;
}

int32_t VxlMono(HWND hwnd, HDC hdc, int32_t width, int32_t height) {
  MonoFn f = Bind(B().mono, "VxlMono");
  return f ? f(hwnd, hdc, width, height) : 0;
}

int32_t VxlTransBlt(HDC dest, HDC background, int32_t width, int32_t height, int32_t x, int32_t y,
                    HDC picture, int32_t pictureWidth, int32_t pictureHeight) {
  TransBltFn f = Bind(B().transBlt, "VxlTransBlt");
  return f ? f(dest, background, width, height, x, y, picture, pictureWidth, pictureHeight) : 0;
}

int32_t VxlColorBlt(HWND hwnd, HDC hdc, int32_t width, int32_t height, int32_t amount) {
  ColorBltFn f = Bind(B().colorBlt, "VxlColorBlt");
  return f ? f(hwnd, hdc, width, height, amount) : 0;
}

bool IsLoaded() { return B().library != nullptr; }

void UseLibraryPathForTests(const char* path) {
  // Start over, as before the first call; a library already loaded stays mapped.
  B() = Binding{};
  // Set after the reset, which clears the path and also the slots; Bind would otherwise go on
  // returning pointers into the earlier library. Null brings back the normal search.
  B().overridePath = path ? path : "";
}

}  // namespace VexelDLL
