// Music, sound effects and CD audio: the MIDI, WAVE and CDA commands, the entry points of start-up,
// shutdown and the options dialog, and the once-a-second loop check (tmrMidiChk). Every command
// string goes through one helper that traces it with its result and reply.
#include "sound/Sound.h"

#include <QFile>

#include <array>
#include <cstring>
#include <optional>

#include "engine/Commands.h"
#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "engine/operations.h"
#include "toolkit/forms.h"
#include "toolkit/frmMain.h"
#include "toolkit/qt/CoreQt.h"
#include "platform/mmsystem.h"

namespace {

// The argument is still Qt text here.
bool IsOff(const QString& argument) { return engine::IsOff(coreqt::View(argument)); }

// strMciBuffer: the replies of the CD status commands.
constexpr UINT kMciBufferLength = 256;
std::array<char, kMciBufferLength> strMciBuffer{};

QString UpToNul(const char* text, size_t length) {
  return QFile::decodeName(QByteArray(text, static_cast<qsizetype>(strnlen(text, length))));
}

int32_t Mci(const QString& command, char* reply = nullptr, UINT length = 0) {
  const QByteArray bytes = QFile::encodeName(command);
  const MCIERROR result = mciSendStringA(bytes.constData(), reply, length, nullptr);
  if (forms::TraceOn()) {
    QString line = command + QStringLiteral(" -> ") + QString::number(result);
    if (reply != nullptr && result == 0) line += QStringLiteral(" reply ") + UpToNul(reply, length);
    forms::Trace(QStringLiteral("mci"), line);
  }
  return static_cast<int32_t>(result);
}

QString FlagNames(DWORD flags) {
  struct Name {
    DWORD flag;
    const char* name;
  };
  static constexpr std::array<Name, 7> kNames{{{SND_ASYNC, "SND_ASYNC"},
                                               {SND_NODEFAULT, "SND_NODEFAULT"},
                                               {SND_MEMORY, "SND_MEMORY"},
                                               {SND_LOOP, "SND_LOOP"},
                                               {SND_NOSTOP, "SND_NOSTOP"},
                                               {SND_PURGE, "SND_PURGE"},
                                               {SND_FILENAME, "SND_FILENAME"}}};
  QStringList names;
  for (const Name& n : kNames) {
    if (flags & n.flag) names << QLatin1String(n.name);
  }
  return names.isEmpty() ? QStringLiteral("SND_SYNC") : names.join(u'|');
}

int32_t Sound(const QString& name, DWORD flags) {
  const QByteArray bytes = QFile::encodeName(name);
  const BOOL result = PlaySoundA(bytes.constData(), nullptr, flags);
  if (forms::TraceOn()) {
    forms::Trace(QStringLiteral("playsound"), (name.isEmpty() ? QStringLiteral("\"\"") : name) + u' ' +
                                                  FlagNames(flags) + QStringLiteral(" -> ") +
                                                  QString::number(result));
  }
  return result;
}

void SoundNotice(const char* line, void*) { forms::Trace(QStringLiteral("sound"), QString::fromUtf8(line)); }

// A track number as a byte: decimal digits only (leading zeros allowed), at most 255.
std::optional<int> TrackNumber(const QString& text) {
  if (text.isEmpty() || text.size() > 8) return std::nullopt;
  int v = 0;
  for (QChar c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    v = v * 10 + (c.unicode() - u'0');
  }
  if (v > 255) return std::nullopt;
  return v;
}

QString TrimSpaces(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  return s.mid(b, e - b);
}

void WireLoopCheck() {
  frmMain_t& f = frmMain();
  if (!f.tmrMidiChk.Tick) f.tmrMidiChk.Tick = MidiLoopCheck;
}

}  // namespace

int32_t StopMusic() { return Mci(QStringLiteral("stop midifile")); }

int32_t CloseMusic() { return Mci(QStringLiteral("close midifile")); }

int32_t OpenMusic(const QString& path) {
  if (path.isEmpty()) return 0;
  Mci(QStringLiteral("stop midifile"));
  Mci(QStringLiteral("close midifile"));
  return Mci(QStringLiteral("open \"") + path + QStringLiteral("\" type sequencer alias midifile"));
}

int32_t PlayMusic() {
  if (!Player().blnMidiOn) return 0;
  Mci(QStringLiteral("stop midifile"));
  return Mci(QStringLiteral("play midifile"));
}

int32_t StopSounds() { return Sound(QString(), SND_PURGE | SND_NODEFAULT); }

void PlayCdTrack() {
  Mci(QStringLiteral("status cdaudio position track ") + Player().strCdTrack, strMciBuffer.data(),
      kMciBufferLength);
  Mci(QStringLiteral("seek cdaudio to ") + UpToNul(strMciBuffer.data(), kMciBufferLength));
  Mci(QStringLiteral("play cdaudio"));
}

void MidiLoopCheck() {
  if (Player().blnCdReady && !Player().strCdTrack.isEmpty()) {
    Mci(QStringLiteral("status cdaudio current track"), strMciBuffer.data(), kMciBufferLength);
    // Track numbers compare as numbers, so "02" or " 2" in a script loops like "2". A reply that
    // is not a number (no disc, a busy device) leaves the CD alone this time.
    const std::optional<int> current =
        TrackNumber(TrimSpaces(UpToNul(strMciBuffer.data(), kMciBufferLength)));
    if (current) {
      const std::optional<int> wanted = TrackNumber(TrimSpaces(Player().strCdTrack));
      if (wanted != current) {
        Mci(QStringLiteral("stop cdaudio"));
        PlayCdTrack();
      }
    }
  }
  std::array<char, 17> mode{};
  std::memset(mode.data(), ' ', 16);
  if (Mci(QStringLiteral("status midifile mode"), mode.data(), 16) ==
      static_cast<int32_t>(MCIERR_INVALID_DEVICE_NAME)) {
    return;
  }
  if (QString::fromLatin1(mode.data(), 7).compare(QLatin1String("stopped"), Qt::CaseInsensitive) == 0) {
    Player().lngRet = Mci(QStringLiteral("play midifile from 0"));
  }
}

void MidiCommand(const core::String& text) {
  const QString argument = coreqt::ToQString(text);
  if (IsOff(argument)) {
    StopMusic();
    CloseMusic();
    return;
  }
  StopMusic();
  CloseMusic();
  // A missing file ends the program here, whatever the BGM switch says.
  const QString path = ResolvePath(argument);
  Player().lngRet = OpenMusic(path);
  PlayMusic();
}

void WaveCommand(const core::String& text) {
  const QString argument = coreqt::ToQString(text);
  if (IsOff(argument)) {
    StopSounds();
    return;
  }
  if (!Player().blnWaveOn) return;  // not even looked up
  const QString path = ResolvePath(argument);
  Player().lngRet = Sound(path, SND_ASYNC | SND_NODEFAULT);
}

void CdaCommand(const core::String& text) {
  const QString argument = coreqt::ToQString(text);
  if (IsOff(argument)) {
    Mci(QStringLiteral("stop cdaudio"));
    Player().strCdTrack.clear();
    return;
  }
  Player().strCdTrack = argument;
  PlayCdTrack();
}

void SetSoundFontSetting(const QString& path) { PlatformSetSoundFont(QFile::encodeName(path).constData()); }

void SetSoundVolumes(int music, int effects, int cd) {
  PlatformSetSoundVolume(PLATFORM_SOUND_MUSIC, music);
  PlatformSetSoundVolume(PLATFORM_SOUND_EFFECTS, effects);
  PlatformSetSoundVolume(PLATFORM_SOUND_CD, cd);
}

void SetSoundMute(bool on) { PlatformSetSoundMute(on ? TRUE : FALSE); }

void OpenSoundDevices() {
  frmMain_t& f = frmMain();
  PlatformSetSoundNotice(SoundNotice, nullptr);
  // The soundfont loads while start-up goes on; the first MIDI command waits only for what is left.
  PlatformSoundStartSynth();
  const QString dir = Player().strAppPath.isEmpty() ? ProgramDir() : Player().strAppPath;
  PlatformSetMediaDirectory(QFile::encodeName(dir).constData());
  Player().lngRet = Mci(QStringLiteral("open cdaudio shareable"));
  Player().blnCdReady = Player().lngRet == 0;
  WireLoopCheck();
  f.tmrMidiChk.SetEnabled(Player().blnMidiOn);
}

void CloseSoundDevices() {
  StopMusic();
  StopSounds();
  if (frmMainExists() && Player().blnCdReady) {
    Mci(QStringLiteral("stop cdaudio"));
    Mci(QStringLiteral("close all"));
  }
}

void ApplySoundSwitches(bool bgm, bool wave) {
  frmMain_t& f = frmMain();
  WireLoopCheck();
  if (bgm) {
    Player().blnMidiOn = true;
    f.tmrMidiChk.SetEnabled(true);
    PlayMusic();
  } else {
    f.tmrMidiChk.SetEnabled(false);
    StopMusic();
    Player().blnMidiOn = false;
  }
  if (wave) {
    Player().blnWaveOn = true;
  } else {
    StopSounds();
    Player().blnWaveOn = false;
  }
}
