// Music, sound effects and CD audio: the MIDI, WAVE and CDA commands, the entry points of start-up,
// shutdown and the options dialog, and the once-a-second loop check (tmrMidiChk). Every command
// string goes through one helper that traces it with its result and reply.
#include "sound/Sound.h"

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Commands.h"
#include "engine/PlayerState.h"
#include "engine/TextLoad.h"
#include "engine/operations.h"
#include "toolkit/core/Files.h"
#include "toolkit/forms.h"
#include "toolkit/frmMain.h"
#include "toolkit/qt/CoreQt.h"
#include "platform/mmsystem.h"

namespace {

// The full path of a content file (a missing one ends the program).
core::String ContentPath(const core::String& name) { return ResolvePath(name); }

// strMciBuffer: the replies of the CD status commands.
constexpr UINT kMciBufferLength = 256;
// Shared by PlayCdTrack and MidiLoopCheck. The check must turn its reply into a number before it
// calls PlayCdTrack, which overwrites the buffer.
std::array<char, kMciBufferLength> strMciBuffer{};

core::String UpToNul(const char* text, size_t length) {
  return core::DecodeName(std::string_view(text, strnlen(text, length)));
}

int32_t Mci(const core::String& command, char* reply = nullptr, UINT length = 0) {
  const std::string bytes = core::EncodeName(command);
  const MCIERROR result = mciSendStringA(bytes.c_str(), reply, length, nullptr);
  if (forms::TraceOn()) {
    core::String line = command + u" -> " + core::String::number(result);
    if (reply != nullptr && result == 0) line += u" reply " + UpToNul(reply, length);
    forms::Trace(u"mci", line);
  }
  return static_cast<int32_t>(result);
}

core::String FlagNames(DWORD flags) {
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
  core::String names;
  for (const Name& n : kNames) {
    if ((flags & n.flag) == 0) continue;
    if (!names.isEmpty()) names += u'|';
    names += core::String::fromLatin1(n.name);
  }
  return names.isEmpty() ? core::String(u"SND_SYNC") : names;
}

int32_t Sound(const core::String& name, DWORD flags) {
  const std::string bytes = core::EncodeName(name);
  const BOOL result = PlaySoundA(bytes.c_str(), nullptr, flags);
  if (forms::TraceOn()) {
    forms::Trace(u"playsound", (name.isEmpty() ? core::String(u"\"\"") : name) + u' ' + FlagNames(flags) +
                                   u" -> " + core::String::number(result));
  }
  return result;
}

void SoundNotice(const char* line, void*) { forms::Trace(u"sound", core::String::fromUtf8(line)); }

// A track number as a byte: decimal digits only (leading zeros allowed), at most 255.
std::optional<int> TrackNumber(const core::String& text) {
  if (text.isEmpty() || text.size() > 8) return std::nullopt;
  int v = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    v = v * 10 + (c - u'0');
  }
  if (v > 255) return std::nullopt;
  return v;
}

core::String TrimSpaces(const core::String& s) {
  core::String::size_type b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  return s.mid(b, e - b);
}

void WireLoopCheck() {
  frmMain_t& f = frmMain();
  // Fills the handler only when it is empty, so start-up and the options dialog may both call
  // this, in either order.
  if (!f.tmrMidiChk.Tick) f.tmrMidiChk.Tick = MidiLoopCheck;
}

}  // namespace

int32_t StopMusic() { return Mci(u"stop midifile"); }

int32_t CloseMusic() { return Mci(u"close midifile"); }

int32_t OpenMusic(const core::String& path) {
  if (path.isEmpty()) return 0;
  Mci(u"stop midifile");
  Mci(u"close midifile");
  return Mci(u"open \"" + path + u"\" type sequencer alias midifile");
}

int32_t PlayMusic() {
  if (!Player().blnMidiOn) return 0;
  Mci(u"stop midifile");
  return Mci(u"play midifile");
}

int32_t StopSounds() { return Sound(core::String(), SND_PURGE | SND_NODEFAULT); }

void PlayCdTrack() {
  Mci(u"status cdaudio position track " + Player().strCdTrack, strMciBuffer.data(), kMciBufferLength);
  Mci(u"seek cdaudio to " + UpToNul(strMciBuffer.data(), kMciBufferLength));
  Mci(u"play cdaudio");
}

void MidiLoopCheck() {
  if (Player().blnCdReady && !Player().strCdTrack.isEmpty()) {
    Mci(u"status cdaudio current track", strMciBuffer.data(), kMciBufferLength);
    // Track numbers compare as numbers, so "02" or " 2" in a script loops like "2". A reply that
    // is not a number (no disc, a busy device) leaves the CD alone this time.
    const std::optional<int> current =
        TrackNumber(TrimSpaces(UpToNul(strMciBuffer.data(), kMciBufferLength)));
    if (current) {
      const std::optional<int> wanted = TrackNumber(TrimSpaces(Player().strCdTrack));
      if (wanted != current) {
        Mci(u"stop cdaudio");
        PlayCdTrack();
      }
    }
  }
  std::array<char, 17> mode{};
  std::memset(mode.data(), ' ', 16);
  if (Mci(u"status midifile mode", mode.data(), 16) == static_cast<int32_t>(MCIERR_INVALID_DEVICE_NAME)) {
    return;
  }
  if (core::String::fromLatin1(std::string_view(mode.data(), 7))
          .compare(u"stopped", core::Case::Insensitive) == 0) {
    Player().lngRet = Mci(u"play midifile from 0");
  }
}

void MidiCommand(const core::String& argument) {
  if (engine::IsOff(argument)) {
    StopMusic();
    CloseMusic();
    return;
  }
  StopMusic();
  CloseMusic();
  // A missing file ends the program here, whatever the BGM switch says.
  const core::String path = ContentPath(argument);
  Player().lngRet = OpenMusic(path);
  PlayMusic();
}

void WaveCommand(const core::String& argument) {
  if (engine::IsOff(argument)) {
    StopSounds();
    return;
  }
  if (!Player().blnWaveOn) return;  // not even looked up
  const core::String path = ContentPath(argument);
  Player().lngRet = Sound(path, SND_ASYNC | SND_NODEFAULT);
}

void CdaCommand(const core::String& argument) {
  if (engine::IsOff(argument)) {
    Mci(u"stop cdaudio");
    Player().strCdTrack.clear();
    return;
  }
  Player().strCdTrack = argument;
  PlayCdTrack();
}

void SetSoundFontSetting(const core::String& path) { PlatformSetSoundFont(core::EncodeName(path).c_str()); }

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
  const core::String dir = Player().strAppPath.isEmpty() ? ProgramDir() : Player().strAppPath;
  PlatformSetMediaDirectory(core::EncodeName(dir).c_str());
  Player().lngRet = Mci(u"open cdaudio shareable");
  Player().blnCdReady = Player().lngRet == 0;
  WireLoopCheck();
  f.tmrMidiChk.SetEnabled(Player().blnMidiOn);
}

void CloseSoundDevices() {
  StopMusic();
  StopSounds();
  if (frmMainExists() && Player().blnCdReady) {
    Mci(u"stop cdaudio");
    Mci(u"close all");
  }
}

void ApplySoundSwitches(bool bgm, bool wave) {
  frmMain_t& f = frmMain();
  WireLoopCheck();
  if (bgm) {
    // Must be set before PlayMusic, which returns at once while the switch is off.
    Player().blnMidiOn = true;
    f.tmrMidiChk.SetEnabled(true);
    PlayMusic();
  } else {
    // The timer goes off before the music stops; a tick in between would find it stopped and start
    // it again.
    f.tmrMidiChk.SetEnabled(false);
    StopMusic();
    Player().blnMidiOn = false;
  }
  if (wave) {
    // Switching effects on plays nothing by itself; the next WAVE command is the first to be
    // heard.
    Player().blnWaveOn = true;
  } else {
    StopSounds();
    Player().blnWaveOn = false;
  }
}
