// tiru_check: finds what would stop or derail a run of a scenario set before anyone plays it.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

#include "tools/check/Checker.h"

namespace {

constexpr const char* kUsage =
    "Usage: tiru_check [--content DIR] [SCENARIO...]\n"
    "\n"
    "Checks the scenarios of the content directory (default: the current directory) with the\n"
    "player's own reader and command table, following the control flow from each SCENARIO (bare file\n"
    "names; default OPEN.SCN, and every other .scn and scrambled .scz file of the directory), and\n"
    "prints each finding as FILE:LINE: MESSAGE.\n"
    "\n"
    "  --content DIR  the content directory\n"
    "  --help         this text\n"
    "  --version      the version\n"
    "\n"
    "Exit status: 0 when nothing was found, 1 when something was, 2 for a bad command line.\n";

// Only prints; the caller must return 2 itself. The temporary byte array lives until the end of
// the full statement, so its constData() pointer stays valid throughout fprintf.
void Fail(const QString& text) {
  std::fprintf(stderr, "tiru_check: %s (tiru_check --help lists the options)\n",
               text.toLocal8Bit().constData());
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString dir = QDir::currentPath();
  QStringList scenarios;
  // One pass from left to right, so the first deciding word wins: "--help --bogus" prints the help
  // and returns 0, "--bogus --help" fails with 2.
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == QLatin1String("--version")) {
      std::printf("tiru_check %s\n", TIRU_VERSION);
      return 0;
    } else if (a == QLatin1String("--content")) {
      if (i + 1 >= argc) {
        Fail(QStringLiteral("--content needs a directory"));
        return 2;
      }
      // The increment consumes the value, so it is not read again as a scenario, and even a value
      // starting with "-" counts as the directory. If the option is repeated, the last one holds.
      dir = QString::fromLocal8Bit(argv[++i]);
    } else if (a.startsWith(QLatin1String("-"))) {
      Fail(QStringLiteral("unknown option ") + a);
      return 2;
    } else if (a.contains(u'/')) {
      Fail(QStringLiteral("a scenario is a bare file name of the content directory, not ") + a);
      return 2;
    } else {
      scenarios << a;
    }
  }
  // Tested after the loop, when the final directory is known; a path that is missing or is a plain
  // file ends here.
  if (!QFileInfo(dir).isDir()) {
    Fail(QStringLiteral("no directory ") + dir);
    return 2;
  }
  const auto findings = check::CheckContent(QDir(dir).absolutePath(), scenarios);
  for (const check::Finding& f : findings) {
    // The named array keeps the bytes alive for fwrite. Findings are written as UTF-8 whatever the
    // locale, unlike the messages of Fail.
    const QByteArray line = check::Format(f).toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
  }
  return findings.empty() ? 0 : 1;
}
