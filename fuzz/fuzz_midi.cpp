// The MIDI file reader: any bytes as a whole .mid file, opened as the MIDI command opens music; a
// file that opens is played a few virtual seconds through the sequencer, sought into and played
// again, and its replies stay well-formed.
#include <QByteArray>
#include <QString>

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

// The output's buffers, for `ms` of virtual time.
void Play(int ms) {
  static float buffer[2 * PLATFORM_SOUND_BUFFER_FRAMES];
  for (int done = 0; done < ms; done += 1000 * PLATFORM_SOUND_BUFFER_FRAMES / PLATFORM_SOUND_RATE) {
    PlatformSoundRender(buffer, PLATFORM_SOUND_BUFFER_FRAMES);
    PlatformAdvanceClock(1000 * PLATFORM_SOUND_BUFFER_FRAMES / PLATFORM_SOUND_RATE);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzing::Init(argc, argv);
  PlatformSoundUseDevice(FALSE);
  PlatformSetCdDriveProbe(FALSE);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::WriteContent(QStringLiteral("f.mid"), fuzzing::Bytes(data, size));
  const std::string path = (fuzzing::ContentDir() + QStringLiteral("/f.mid")).toStdString();
  if (mciSendStringA(("open \"" + path + "\" type sequencer alias midifile").c_str(), nullptr, 0, nullptr) ==
      0) {
    const std::string length = Ask("status midifile length");
    if (length.empty()) __builtin_trap();  // an open sequence always has a length
    (void)mciSendStringA("play midifile", nullptr, 0, nullptr);
    Play(2000);
    (void)Ask("status midifile mode");
    (void)Ask("status midifile position");
    const unsigned long half = std::strtoul(length.c_str(), nullptr, 10) / 2;
    (void)mciSendStringA(("play midifile from " + std::to_string(half)).c_str(), nullptr, 0, nullptr);
    Play(1000);
    (void)mciSendStringA("stop midifile", nullptr, 0, nullptr);
    (void)mciSendStringA("close midifile", nullptr, 0, nullptr);
  }
  PlatformSoundReset();
  return 0;
}
