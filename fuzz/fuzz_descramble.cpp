// The descrambler: any bytes as a ".scz" file. The plain file it writes has the same length and
// scrambles back to the input; the scenario reader then reads it to its end line by line.
#include <QFile>

#include <span>

#include "engine/ScenarioReader.h"
#include "engine/Scramble.h"
#include "engine/TextLoad.h"
#include "toolkit/frmMain.h"
#include "toolkit/qt/CoreQt.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzing::Init(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input = fuzzing::Bytes(data, size);
  fuzzing::WriteContent(QStringLiteral("FUZZ.scz"), input);
  const QString plainPath = fuzzing::ContentDir() + QStringLiteral("/FUZZ.SCN");
  QFile::remove(plainPath);
  DescrambleFile(coreqt::ToCore(fuzzing::ContentDir() + QStringLiteral("/FUZZ.scz")),
                 coreqt::ToCore(plainPath));

  QFile plain(plainPath);
  if (input.isEmpty()) {
    if (plain.exists()) __builtin_trap();  // nothing is written for an empty file
    return 0;
  }
  if (!plain.open(QIODevice::ReadOnly)) __builtin_trap();
  QByteArray bytes = plain.readAll();
  plain.close();
  if (bytes.size() != input.size()) __builtin_trap();
  scramble::TransformImage(
      std::span<uint8_t>(reinterpret_cast<uint8_t*>(bytes.data()), size_t(bytes.size())));
  if (bytes != input) __builtin_trap();

  ScenarioReader reader;
  if (!reader.Open(coreqt::ToCore(plainPath))) __builtin_trap();
  std::string_view line;
  int64_t previous = -1;
  while (reader.ReadLine(line)) {
    if (reader.Tell() <= previous) __builtin_trap();  // every read moves on
    previous = reader.Tell();
    (void)ScenarioReader::Decode(line);
  }
  return 0;
}
