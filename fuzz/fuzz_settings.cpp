// The settings reader: any bytes as KESTREL.INI and as the program's own settings file, read as
// start-up reads them; the profile lookup on the same bytes never writes past its buffer; and a
// write of one value reads back as written while the other values stay as they were.
#include <QFile>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/PlayerState.h"
#include "toolkit/frmMain.h"
#include "fuzz/FuzzSupport.h"
#include "platform/profile.h"
#include "shell/app/Settings.h"

namespace {

constexpr std::array<const char*, 5> kKeys{"Name", "Midi", "Wave", "FontName", "Screen"};

// Every lookup of section "tiru" (and the two lists) into a buffer of `size` bytes with guards.
void LookUpAll(const QByteArray& data, DWORD size) {
  std::vector<char> out(size + 8, '\x7f');
  const auto check = [&](DWORD n) {
    if (size > 0 && (n >= size || out[n] != '\0')) __builtin_trap();
    for (size_t i = size; i < out.size(); ++i)
      if (out[i] != '\x7f') __builtin_trap();
  };
  for (const char* key : kKeys)
    check(PlatformProfileGetString(data.constData(), size_t(data.size()), "tiru", key, "def", out.data(),
                                   size));
  // The lists end in a second NUL, so their count can reach size - 2 only; guards are what count.
  (void)PlatformProfileGetString(data.constData(), size_t(data.size()), nullptr, nullptr, "", out.data(),
                                 size);
  (void)PlatformProfileGetString(data.constData(), size_t(data.size()), "tiru", nullptr, "", out.data(),
                                 size);
  for (size_t i = size; i < out.size(); ++i)
    if (out[i] != '\x7f') __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzing::Init(argc, argv);
  SetSettingsDirectory(fuzzing::ContentDir());
  CreateMainWindow();
  std::atexit(DestroyMainWindow);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const DWORD bufferSize = data[0] % 64;
  const QByteArray ini = fuzzing::Bytes(data + 1, size - 1);
  LookUpAll(ini, bufferSize);

  fuzzing::WriteContent(QString::fromLatin1(kSettingsFile), ini);
  fuzzing::WriteContent(QString::fromLatin1(kOwnSettingsFile), ini);
  ResetPlayerState();
  ForgetSettingsRead();
  ReadSettings();
  ReadOwnSettings();
  if (Own().windowScale < 1 || Own().windowScale > 4) __builtin_trap();

  // One value rewritten: it reads back, and the others read as before.
  std::array<QString, kKeys.size()> before;
  for (size_t i = 0; i < kKeys.size(); ++i)
    before[i] = ReadSetting(QString::fromLatin1(kKeys[i]), QStringLiteral("-"));
  const size_t which = data[0] % kKeys.size();
  const QString value = QStringLiteral("健汰%1").arg(size);
  WriteSetting(QString::fromLatin1(kKeys[which]), value);
  for (size_t i = 0; i < kKeys.size(); ++i) {
    const QString now = ReadSetting(QString::fromLatin1(kKeys[i]), QStringLiteral("-"));
    if (i == which ? now != value : now != before[i]) __builtin_trap();
  }
  return 0;
}
