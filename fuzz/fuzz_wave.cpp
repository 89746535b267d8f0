// Sound effects: any bytes as a WAVE (or Ogg, FLAC, anything libsndfile takes by its contents),
// decoded and resampled on the effect path as the WAVE command plays it, then mixed a virtual
// second; a newer effect cuts it off.
#include <QByteArray>
#include <QString>

#include <cmath>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/mmsystem.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzing::Init(argc, argv);
  PlatformSoundUseDevice(FALSE);
  PlatformSetCdDriveProbe(FALSE);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::WriteContent(QStringLiteral("f.wav"), fuzzing::Bytes(data, size));
  const std::string path = (fuzzing::ContentDir() + QStringLiteral("/f.wav")).toStdString();
  static float buffer[2 * PLATFORM_SOUND_BUFFER_FRAMES];
  if (PlaySoundA(path.c_str(), nullptr, SND_ASYNC | SND_NODEFAULT)) {
    for (int i = 0; i < PLATFORM_SOUND_RATE / PLATFORM_SOUND_BUFFER_FRAMES; ++i) {
      PlatformSoundRender(buffer, PLATFORM_SOUND_BUFFER_FRAMES);
      // The mix never carries a value that is not a number.
      for (const float v : buffer)
        if (!std::isfinite(v)) __builtin_trap();
    }
    (void)PlaySoundA(path.c_str(), nullptr, SND_ASYNC | SND_NODEFAULT);
    PlatformSoundRender(buffer, PLATFORM_SOUND_BUFFER_FRAMES);
  }
  (void)PlaySoundA(nullptr, nullptr, SND_PURGE);
  PlatformSoundReset();
  return 0;
}
