// The CD without a drive. The first byte chooses what the media folder holds: a cue sheet (the
// next two bytes its length, then the sheet) with the rest as the image "disc.bin", or the rest as
// a ripped track "track01.wav". The disc is opened as start-up opens it, every track is asked for
// and played a little, and the replies stay well-formed.
#include <QByteArray>
#include <QDir>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/mmsystem.h"

namespace {

std::string Ask(const std::string& command) {
  char reply[64];
  std::memset(reply, '\x7f', sizeof reply);
  if (mciSendStringA(command.c_str(), reply, sizeof reply, nullptr) != 0) return {};
  if (std::memchr(reply, '\0', sizeof reply) == nullptr) __builtin_trap();
  return reply;
}

void Render(int buffers) {
  static float buffer[2 * PLATFORM_SOUND_BUFFER_FRAMES];
  for (int i = 0; i < buffers; ++i) {
    PlatformSoundRender(buffer, PLATFORM_SOUND_BUFFER_FRAMES);
    for (const float v : buffer)
      if (!std::isfinite(v)) __builtin_trap();
    PlatformAdvanceClock(23);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzing::Init(argc, argv);
  PlatformSoundUseDevice(FALSE);
  PlatformSetCdDriveProbe(FALSE);
  PlatformSetMediaDirectory(fuzzing::ContentDir().toLocal8Bit().constData());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  QDir dir(fuzzing::ContentDir());
  for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden)) dir.remove(f);
  if ((data[0] & 1) == 0) {
    const size_t length = std::min<size_t>(size - 3, data[1] | (size_t{data[2]} << 8));
    fuzzing::WriteContent(QStringLiteral("disc.cue"), fuzzing::Bytes(data + 3, length));
    fuzzing::WriteContent(QStringLiteral("disc.bin"), fuzzing::Bytes(data + 3 + length, size - 3 - length));
  } else {
    fuzzing::WriteContent(QStringLiteral("track01.wav"), fuzzing::Bytes(data + 1, size - 1));
  }
  if (mciSendStringA("open cdaudio shareable", nullptr, 0, nullptr) == 0) {
    const int tracks = std::atoi(Ask("status cdaudio number of tracks").c_str());
    if (tracks < 1 || tracks > 99) __builtin_trap();  // an open disc has tracks, at most 99
    (void)Ask("status cdaudio length");
    for (int t = 1; t <= tracks; ++t) {
      const std::string n = std::to_string(t);
      const std::string at = Ask("status cdaudio position track " + n);
      (void)Ask("status cdaudio length track " + n);
      if (at.empty()) continue;
      (void)mciSendStringA(("seek cdaudio to " + at).c_str(), nullptr, 0, nullptr);
      (void)mciSendStringA("play cdaudio", nullptr, 0, nullptr);
      Render(3);
      (void)Ask("status cdaudio current track");
    }
    (void)mciSendStringA("stop cdaudio", nullptr, 0, nullptr);
  }
  (void)mciSendStringA("close all", nullptr, 0, nullptr);
  PlatformSoundReset();
  return 0;
}
