// The multimedia command parser and devices: each line of the input is one command string, sent
// with a reply buffer whose size the line's first byte chooses (small ones test the overflow
// answer). No audio device is opened; the mix is pulled by hand.
#include <QByteArray>
#include <QList>

#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/mmsystem.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzzing::Init(argc, argv);
  PlatformSoundUseDevice(FALSE);
  PlatformSetCdDriveProbe(FALSE);
  // The media directory holds a tiny MIDI file and a short WAVE file the commands can name.
  static const unsigned char kMidi[] = {'M', 'T', 'h', 'd',  0,   0,   0, 6,    0,    0,  0, 1,
                                        0,   96,  'M', 'T',  'r', 'k', 0, 0,    0,    12, 0, 0x90,
                                        60,  100, 96,  0x80, 60,  0,   0, 0xFF, 0x2F, 0};
  fuzzing::WriteContent(QStringLiteral("a.mid"),
                        QByteArray(reinterpret_cast<const char*>(kMidi), sizeof kMidi));
  PlatformSetMediaDirectory(fuzzing::ContentDir().toLocal8Bit().constData());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input = fuzzing::Bytes(data, size);
  std::vector<char> reply;
  for (const QByteArray& line : input.split('\n')) {
    if (line.isEmpty()) continue;
    const UINT length = static_cast<UINT>(static_cast<uint8_t>(line[0]) % 40);
    const QByteArray command = line.mid(1);  // stops at a NUL, as the C string would
    reply.assign(length + 16, '\x7f');
    (void)PlatformMciParse(command.constData());
    (void)mciSendStringA(command.constData(), length > 0 ? reply.data() : nullptr, length, nullptr);
    // A reply is NUL-terminated inside its buffer; nothing is written past it.
    if (length > 0 && std::memchr(reply.data(), '\0', length) == nullptr) __builtin_trap();
    for (size_t i = length; i < reply.size(); ++i)
      if (reply[i] != '\x7f') __builtin_trap();
  }
  float frames[2 * 64];
  PlatformSoundRender(frames, 64);
  PlatformSoundReset();
  return 0;
}
