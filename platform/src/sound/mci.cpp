// The multimedia command interpreter (the MIDI sequencer and the CD-audio device), WAVE playback
// and the sound services' set-up entry points.
//
// Devices keep their mode and position on timeGetTime(): a playing device remembers where and when
// it started, and every command first brings it up to date, so a piece stops (and a CD moves on
// to its next track) exactly when its length has passed, on the real or the virtual clock. The
// mixer plays the same thing at the output's own pace.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mci_parse.h"
#include "mixer.h"

namespace plat::snd {

namespace {

using mci::Command;
using mci::Format;
using mci::Item;
using mci::Verb;

// Runs command strings against the open MIDI sequences and at most one audio CD, and holds the C
// entry points for commands, WAVE playback and sound settings. A command goes from mciSendStringA
// through the parser to Execute, which finds the device by its lower-case name and hands it to
// SequencerCommand or CdCommand. These bring the device up to date, check the arguments, change
// its state and then start or stop the mixer. The state behind D() is shared under the mixer's
// lock; Open takes that lock itself, so Execute calls it before locking.
struct Sequencer {
  std::string name;  // lower-case alias, or the element as written
  std::shared_ptr<const MidiSong> song;
  uint64_t id = 0;
  // Never both true: starting clears paused, and pausing clears playing. With both false the
  // device is stopped.
  bool playing = false, paused = false;
  // While playing, base is where the current run began and t0 when; pos is derived from them by
  // Update and is stale until then. to is the end of the run and survives a pause, so that resume
  // can go on to it.
  uint32_t pos = 0, base = 0, to = 0;  // milliseconds
  DWORD t0 = 0;
};

// The one CD device. Unlike the sequencer it counts in CD frames, so each conversion to or from
// clock time goes through kCdFramesPerSecond.
struct CdAudio {
  std::string name;
  std::shared_ptr<Disc> disc;
  // Shareable opens of the same name add to this count, and the device goes away when as many
  // closes have come.
  int opens = 1;
  bool playing = false, paused = false;
  uint32_t pos = 0, base = 0, to = 0;  // addresses
  DWORD t0 = 0;
  Format format = Format::Msf;
};

// Guarded by the mixer's lock.
struct Devices {
  std::vector<Sequencer> sequencers;
  std::optional<CdAudio> cd;
  // Handed out in rising order and not reset when devices close, so an id the mixer still knows
  // cannot come to mean a newer sequence.
  uint64_t nextId = 1;
  std::string mediaDir;
  bool probeDrive = true;
};

// Built on first use. It takes no lock itself: the caller must hold the mixer's lock for as long
// as it uses the reference or a pointer into it.
Devices& D() {
  static Devices d;
  return d;
}

// Multiplies before dividing, in 64 bits, to keep the precision and avoid overflow. The result is
// rounded down: at 44100 Hz, 1 ms gives 44 frames.
uint64_t MsToFrames(uint64_t ms) { return ms * PLATFORM_SOUND_RATE / 1000; }

void Update(Sequencer& s, DWORD now) {
  if (!s.playing) return;
  // The subtraction is done in DWORD so that it stays right when the millisecond clock wraps: from
  // 0xFFFFFF00 to 0x00000100 gives 512 ms. The sum is 64-bit, so it cannot wrap below s.to.
  const uint64_t p = uint64_t{s.base} + static_cast<DWORD>(now - s.t0);
  if (p >= s.to) {
    s.playing = false;
    s.pos = s.to;
  } else {
    s.pos = static_cast<uint32_t>(p);
  }
}

void Update(CdAudio& c, DWORD now) {
  if (!c.playing) return;
  // Elapsed time is counted from the start of the run, not from the last update, so rounding down
  // does not add up over many commands. 1000 ms is 75 frames; 13 ms is still 0 and 14 ms is 1.
  const uint64_t p = uint64_t{c.base} + uint64_t{static_cast<DWORD>(now - c.t0)} * kCdFramesPerSecond / 1000;
  if (p >= c.to) {
    c.playing = false;
    // Played to the end of the disc, the head goes back to the first track, as drives do; a play
    // that stopped at its "to" stays there.
    c.pos = c.to >= c.disc->end ? c.disc->Start() : c.to;
  } else {
    c.pos = static_cast<uint32_t>(p);
  }
}

// Two digits are a minimum, not a limit: 7 gives "07" and 100 gives "100". The buffer holds the
// ten digits of the largest uint32_t.
std::string Two(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02u", v);
  return b;
}

// Frame 150 is 150 / 75 = 2 seconds with no remainder, hence "00:02:00". Minutes do not roll over
// into hours.
std::string Msf(uint32_t frames) {
  return Two(frames / kCdFramesPerSecond / 60) + ":" + Two(frames / kCdFramesPerSecond % 60) + ":" +
         Two(frames % kCdFramesPerSecond);
}

std::string FormatAddress(const CdAudio& c, uint32_t address) {
  switch (c.format) {
    case Format::Milliseconds:
      return std::to_string(uint64_t{address} * 1000 / kCdFramesPerSecond);
    case Format::Tmsf: {
      const DiscTrack* t = c.disc->TrackAt(address);
      // An address in the gap before a track belongs to the track that follows, so it lies below
      // t->start; it is shown as offset 0 rather than wrapping to a huge unsigned number.
      const uint32_t offset = t && address > t->start ? address - t->start : 0;
      return Two(t ? static_cast<uint32_t>(t->number) : 0) + ":" + Msf(offset);
    }
    case Format::Msf:
      break;
  }
  return Msf(address);
}

// A length has no track to name, so in TMSF format it is written as plain minutes, seconds and
// frames.
std::string FormatLength(const CdAudio& c, uint32_t frames) {
  return c.format == Format::Milliseconds ? std::to_string(uint64_t{frames} * 1000 / kCdFramesPerSecond)
                                          : Msf(frames);
}

// Reads the parts according to the device's current time format; address is written only on
// success. The parser delivers at least one part for a numeric position, which v[0] relies on, and
// "start" or "end" must be handled before calling.
MCIERROR ParseAddress(const CdAudio& c, const mci::Position& p, uint32_t& address) {
  const auto& v = p.parts;
  uint64_t a = 0;
  switch (c.format) {
    case Format::Milliseconds:
      if (v.size() != 1) return MCIERR_BAD_INTEGER;
      a = uint64_t{v[0]} * kCdFramesPerSecond / 1000;
      break;
    case Format::Msf:
      if (v.size() > 3 || (v.size() > 1 && v[1] >= 60) || (v.size() > 2 && v[2] >= kCdFramesPerSecond)) {
        return MCIERR_OUTOFRANGE;
      }
      // Missing parts count as zero from the right, so a bare "5" means five minutes. "1:02:03" is
      // (60 + 2) * 75 + 3 = frame 4653. The leading minutes have no limit of 59; the 64-bit sum is
      // checked against the disc's end below.
      a = (uint64_t{v[0]} * 60 + (v.size() > 1 ? v[1] : 0)) * kCdFramesPerSecond + (v.size() > 2 ? v[2] : 0);
      break;
    case Format::Tmsf: {
      // The number is capped before the cast because a large uint32_t would turn into a negative
      // int.
      const DiscTrack* t = c.disc->Track(static_cast<int>(std::min<uint32_t>(v[0], 1000)));
      if (!t || (v.size() > 2 && v[2] >= 60) || (v.size() > 3 && v[3] >= kCdFramesPerSecond)) {
        return MCIERR_OUTOFRANGE;
      }
      // The offset counts from the track's own start: "2:00:10" is 750 frames into track 2, and a
      // bare "2" is its first frame.
      a = uint64_t{t->start} +
          (uint64_t{v.size() > 1 ? v[1] : 0} * 60 + (v.size() > 2 ? v[2] : 0)) * kCdFramesPerSecond +
          (v.size() > 3 ? v[3] : 0);
      break;
    }
  }
  if (a > c.disc->end) return MCIERR_OUTOFRANGE;
  address = static_cast<uint32_t>(a);
  return 0;
}

Sequencer* FindSequencer(const std::string& lowerName) {
  for (Sequencer& s : D().sequencers) {
    if (s.name == lowerName) return &s;
  }
  return nullptr;
}

// Sets the flags but leaves pos alone, so Update must run first if the position reached is to be
// kept. The sequence stays open and keeps its id.
void StopSequencer(Sequencer& s, bool paused) {
  s.playing = false;
  s.paused = paused;
  Mixer::Get().StopMidi(s.id, false);
}

MCIERROR SequencerCommand(Sequencer& s, const Command& c, std::string& reply, DWORD now, uint32_t& waitMs) {
  Update(s, now);
  const uint32_t length = s.song->lengthMs;
  // The sequencer knows milliseconds only, so a position with colons is refused.
  const auto ms = [](const mci::Position& p, uint32_t& out) -> MCIERROR {
    if (p.parts.size() != 1) return MCIERR_BAD_INTEGER;
    out = p.parts[0];
    return 0;
  };
  switch (c.verb) {
    case Verb::Play:
    case Verb::Resume: {
      if (c.verb == Verb::Resume && !s.paused) return 0;
      // Without "from", play starts at the current position, not at the beginning. Resume keeps
      // the end of the paused run, while play defaults to the end of the song.
      uint32_t from = s.pos, to = c.verb == Verb::Resume ? s.to : length;
      if (c.from.given) {
        if (const MCIERROR e = ms(c.from, from)) return e;
      }
      if (c.to.given) {
        if (const MCIERROR e = ms(c.to, to)) return e;
      }
      // Checked before anything changes, so a refused play leaves this sequence and the others as
      // they were.
      if (from > length || to > length || to < from) return MCIERR_OUTOFRANGE;
      // One sequence plays at a time.
      for (Sequencer& other : D().sequencers) {
        if (&other != &s && other.playing) {
          // Brings the other sequence up to date first, so its position is frozen where it was cut
          // off and not where it was last asked for.
          Update(other, now);
          other.playing = false;
        }
      }
      s.pos = s.base = from;
      s.to = to;
      s.t0 = now;
      s.playing = from < to;
      s.paused = false;
      // For the whole song the exact frame count is passed, since converting the length back from
      // whole milliseconds could miss the last frames.
      Mixer::Get().StartMidi(s.song, MsToFrames(from), to == length ? s.song->lengthFrames : MsToFrames(to),
                             s.id);
      if (c.wait) waitMs = to - from;
      return 0;
    }
    case Verb::Stop:
      StopSequencer(s, false);
      return 0;
    case Verb::Pause:
      if (s.playing) StopSequencer(s, true);
      return 0;
    case Verb::Seek: {
      uint32_t to = 0;
      if (c.to.end) {
        to = length;
      } else if (!c.to.start) {
        if (const MCIERROR e = ms(c.to, to)) return e;
        if (to > length) return MCIERR_OUTOFRANGE;
      }
      // Reached only once the target is known to be valid. The stop comes first, then the new
      // position; a seek leaves the device stopped and does not play on.
      StopSequencer(s, false);
      s.pos = to;
      return 0;
    }
    case Verb::Status:
      switch (c.item) {
        case Item::Mode:
          reply.assign(std::string_view(s.playing ? "playing" : s.paused ? "paused" : "stopped"));
          return 0;
        case Item::Position:
        case Item::Length:
          // A sequence counts as a single track, number 1, which starts at 0 and lasts the whole
          // song.
          if (c.hasTrack && c.track != 1) return MCIERR_OUTOFRANGE;
          reply = std::to_string(c.item == Item::Length ? length : c.hasTrack ? 0 : s.pos);
          return 0;
        case Item::CurrentTrack:
        case Item::NumberOfTracks:
          reply = std::to_string(1);
          return 0;
        case Item::Ready:
        case Item::MediaPresent:
          reply.assign(std::string_view("true"));
          return 0;
        case Item::TimeFormat:
          reply.assign(std::string_view("milliseconds"));
          return 0;
        case Item::StartPosition:
          reply = std::to_string(0);
          return 0;
      }
      return MCIERR_UNRECOGNIZED_KEYWORD;
    case Verb::Set:
      return c.format == Format::Milliseconds ? 0 : MCIERR_BAD_TIME_FORMAT;
    case Verb::Open:
    case Verb::Close:
      break;
  }
  return MCIERR_UNRECOGNIZED_COMMAND;
}

MCIERROR CdCommand(CdAudio& cd, const Command& c, std::string& reply, DWORD now, uint32_t& waitMs) {
  Update(cd, now);
  const Disc& disc = *cd.disc;
  switch (c.verb) {
    case Verb::Play:
    case Verb::Resume: {
      if (c.verb == Verb::Resume && !cd.paused) return 0;
      uint32_t from = cd.pos, to = c.verb == Verb::Resume ? cd.to : disc.end;
      if (c.from.given) {
        if (const MCIERROR e = ParseAddress(cd, c.from, from)) return e;
      }
      if (c.to.given) {
        if (const MCIERROR e = ParseAddress(cd, c.to, to)) return e;
      }
      if (to < from) return MCIERR_OUTOFRANGE;
      // With the first track at 150, a play from 0 to 300 starts at 150. The inner min keeps from
      // at or below to: a play from 0 to 100 becomes 100 to 100, which plays nothing and does not
      // make to - from wrap.
      from = std::max(from, std::min(disc.Start(), to));  // the lead-in holds no audio
      cd.pos = cd.base = from;
      cd.to = to;
      cd.t0 = now;
      cd.playing = from < to;
      cd.paused = false;
      if (cd.playing) {
        // The reader shares ownership of the disc, so the tracks stay alive for the mixer even if
        // the device is closed.
        Mixer::Get().StartCd(std::make_unique<DiscReader>(cd.disc, from, to));
      } else {
        Mixer::Get().StopCd();
      }
      if (c.wait) waitMs = static_cast<uint32_t>(uint64_t{to - from} * 1000 / kCdFramesPerSecond);
      return 0;
    }
    case Verb::Stop:
    case Verb::Pause:
      // Pausing an idle CD changes nothing; otherwise a later resume would start a run that had
      // already stopped.
      if (c.verb == Verb::Pause && !cd.playing) return 0;
      cd.paused = c.verb == Verb::Pause;
      cd.playing = false;
      Mixer::Get().StopCd();
      return 0;
    case Verb::Seek: {
      uint32_t to = 0;
      if (c.to.start) {
        to = disc.Start();
      } else if (c.to.end) {
        to = disc.end;
      } else if (const MCIERROR e = ParseAddress(cd, c.to, to)) {
        return e;
      }
      cd.playing = cd.paused = false;
      Mixer::Get().StopCd();
      cd.pos = to;
      return 0;
    }
    case Verb::Status: {
      const DiscTrack* track = nullptr;
      if (c.hasTrack) {
        track = disc.Track(static_cast<int>(std::min<uint32_t>(c.track, 1000)));
        if (!track) return MCIERR_OUTOFRANGE;
      }
      switch (c.item) {
        case Item::Mode:
          reply.assign(std::string_view(cd.playing ? "playing" : cd.paused ? "paused" : "stopped"));
          return 0;
        case Item::Position:
          reply = FormatAddress(cd, track ? track->start : cd.pos);
          return 0;
        case Item::Length:
          // The disc's length runs from the first track to the end and leaves out the lead-in,
          // whereas positions are counted from address 0.
          reply = FormatLength(cd, track ? track->length : disc.end - disc.Start());
          return 0;
        case Item::CurrentTrack:
          reply = std::to_string(disc.TrackAt(cd.pos)->number);
          return 0;
        case Item::NumberOfTracks:
          // Gives the highest track number, not the count of entries, so that with numbers missing
          // (say 2 to 5) a caller looping up to it still reaches the last track.
          reply = std::to_string(disc.LastNumber());
          return 0;
        case Item::Ready:
        case Item::MediaPresent:
          reply.assign(std::string_view("true"));
          return 0;
        case Item::TimeFormat:
          reply.assign(std::string_view(cd.format == Format::Msf    ? "msf"
                                        : cd.format == Format::Tmsf ? "tmsf"
                                                                    : "milliseconds"));
          return 0;
        case Item::StartPosition:
          reply = FormatAddress(cd, disc.Start());
          return 0;
      }
      return MCIERR_UNRECOGNIZED_KEYWORD;
    }
    case Verb::Set:
      cd.format = c.format;
      return 0;
    case Verb::Open:
    case Verb::Close:
      break;
  }
  return MCIERR_UNRECOGNIZED_COMMAND;
}

// Tells the mixer first, while the id can still be read from the entry. The erase moves later
// entries, so pointers and indexes into the list are no longer valid.
void CloseSequencer(size_t index) {
  Mixer::Get().StopMidi(D().sequencers[index].id, true);
  D().sequencers.erase(D().sequencers.begin() + static_cast<std::ptrdiff_t>(index));
}

// Expects the mixer's lock to be held. "all" drops the CD whatever its open count, while closing
// by name takes off one open at a time.
MCIERROR Close(const Command& c) {
  Devices& d = D();
  if (c.all) {
    while (!d.sequencers.empty()) CloseSequencer(d.sequencers.size() - 1);
    if (d.cd) Mixer::Get().StopCd();
    d.cd.reset();
    return 0;
  }
  const std::string name = mci::Lower(c.device);
  for (size_t i = 0; i < d.sequencers.size(); ++i) {
    if (d.sequencers[i].name == name) {
      CloseSequencer(i);
      return 0;
    }
  }
  if (d.cd && d.cd->name == name) {
    if (--d.cd->opens == 0) {
      Mixer::Get().StopCd();
      d.cd.reset();
    }
    return 0;
  }
  return MCIERR_INVALID_DEVICE_NAME;
}

// Looks at what follows the last dot of the whole path. A dot in a folder name does no harm:
// "a.mid/song" gives "mid/song", which matches nothing.
bool IsMidiName(const std::string& element) {
  const std::string lower = mci::Lower(element);
  const size_t dot = lower.rfind('.');
  if (dot == std::string::npos) return false;
  const std::string ext = lower.substr(dot + 1);
  return ext == "mid" || ext == "midi" || ext == "rmi" || ext == "kar";
}

// Open does its slow work (reading the file, looking for a disc, loading the synthesizer) before
// it takes the lock, so the output never waits on it.
MCIERROR Open(const Command& c) {
  const std::string device = mci::Lower(c.device);
  // An explicit type decides; the device name counts only when no type is given. The parser has
  // already lowered the type.
  const bool cdaudio = c.type == "cdaudio" || (c.type.empty() && device == "cdaudio");
  if (cdaudio) {
    const std::string name = c.alias.empty() ? "cdaudio" : mci::Lower(c.alias);
    std::string dir;
    bool probe;
    {
      std::lock_guard lock(Mixer::Get().Lock());
      Devices& d = D();
      if (d.cd) {
        // A second open succeeds only with the same name and "shareable". It then joins the disc
        // already found, without a new search.
        if (d.cd->name != name || !c.shareable) return MCIERR_DEVICE_OPEN;
        ++d.cd->opens;
        return 0;
      }
      // Sequences and the CD share one set of names, because commands are routed by name alone.
      if (FindSequencer(name)) return MCIERR_DUPLICATE_ALIAS;
      dir = d.mediaDir;
      probe = d.probeDrive;
    }
    std::shared_ptr<Disc> disc = FindDisc(dir, probe);
    if (!disc) return MCIERR_DEVICE_NOT_READY;
    std::lock_guard lock(Mixer::Get().Lock());
    CdAudio cd;
    cd.name = name;
    cd.disc = std::move(disc);
    cd.pos = cd.disc->Start();
    D().cd = std::move(cd);
    return 0;
  }
  const bool sequencer = c.type == "sequencer" || (c.type.empty() && IsMidiName(c.device));
  if (!sequencer) {
    // Other device types, and the names of known ones, are reported as not installed. What remains
    // is taken for a file whose extension belongs to no device.
    if (!c.type.empty() || device == "waveaudio" || device == "avivideo" || device == "mpegvideo" ||
        device == "videodisc" || device == "vcr" || device == "sequencer") {
      return MCIERR_DEVICE_NOT_INSTALLED;
    }
    return MCIERR_EXTENSION_NOT_FOUND;
  }
  // Lowered for lookup only; the file is loaded below by c.device, with its spelling kept.
  const std::string name = c.alias.empty() ? mci::Lower(c.device) : mci::Lower(c.alias);
  {
    std::lock_guard lock(Mixer::Get().Lock());
    if (FindSequencer(name) || (D().cd && D().cd->name == name)) return MCIERR_DUPLICATE_ALIAS;
  }
  MCIERROR err = 0;
  std::shared_ptr<const MidiSong> song = LoadMidiFile(c.device, err);
  if (!song) return err;
  Mixer::Get().EnsureSynth();  // without a soundfont the sequence still runs, silently
  std::lock_guard lock(Mixer::Get().Lock());
  Sequencer s;
  s.name = name;
  s.song = std::move(song);
  s.id = D().nextId++;
  s.to = s.song->lengthMs;
  D().sequencers.push_back(std::move(s));
  return 0;
}

MCIERROR Execute(const Command& c, std::string& reply) {
  if (c.verb == Verb::Open) return Open(c);
  uint32_t waitMs = 0;
  MCIERROR err = 0;
  {
    std::lock_guard lock(Mixer::Get().Lock());
    Devices& d = D();
    // Read once, so that all devices touched by one command are judged at the same moment.
    const DWORD now = timeGetTime();
    if (c.verb == Verb::Close) {
      err = Close(c);
    } else if (c.all) {  // stop all
      for (Sequencer& s : d.sequencers) {
        Update(s, now);
        StopSequencer(s, false);
      }
      if (d.cd) {
        Update(*d.cd, now);
        d.cd->playing = d.cd->paused = false;
        Mixer::Get().StopCd();
      }
    } else {
      const std::string name = mci::Lower(c.device);
      if (Sequencer* s = FindSequencer(name)) {
        err = SequencerCommand(*s, c, reply, now, waitMs);
      } else if (d.cd && d.cd->name == name) {
        err = CdCommand(*d.cd, c, reply, now, waitMs);
      } else {
        err = MCIERR_INVALID_DEVICE_NAME;
      }
    }
  }
  // Sleeps after the lock is released, so the mixer can render and other threads can send commands
  // during the wait. waitMs is the length of the run just started; pause and stop leave it at 0.
  if (err == 0 && waitMs > 0) Sleep(waitMs);
  return err;
}

}  // namespace

}  // namespace plat::snd

using plat::snd::D;
using plat::snd::Mixer;

extern "C" {

MCIERROR mciSendStringA(const char* command, char* reply, UINT replyLength, HWND callback) {
  (void)callback;  // no notifications: every command returns when it is done
  // Cleared first, so a failed command or one without an answer leaves an empty string and not old
  // contents.
  if (reply && replyLength > 0) reply[0] = '\0';
  if (!command) return MCIERR_MISSING_COMMAND_STRING;
  plat::mci::Command c;
  MCIERROR err = plat::mci::Parse(command, c);
  std::string text;
  if (err == 0) err = plat::snd::Execute(c, text);
  Mixer::Get().SyncOutput();
  if (err != 0 || !reply || replyLength == 0) return err;
  // The terminator must fit as well: "true" needs five bytes. An answer that does not fit is not
  // cut short; the reply stays empty.
  if (text.size() + 1 > replyLength) return MCIERR_PARAM_OVERFLOW;
  std::memcpy(reply, text.c_str(), text.size() + 1);
  return 0;
}

// Checks the wording alone. No device is looked up, so a command for a name that is not open still
// passes.
MCIERROR PlatformMciParse(const char* command) {
  if (!command) return MCIERR_MISSING_COMMAND_STRING;
  plat::mci::Command c;
  return plat::mci::Parse(command, c);
}

BOOL PlaySoundA(const char* sound, HANDLE module, DWORD flags) {
  (void)module;  // sounds come from files only
  Mixer& m = Mixer::Get();
  // A purge, a null name and an empty name all mean silence, and this succeeds even when nothing
  // is playing.
  if ((flags & SND_PURGE) || !sound || !*sound) {
    {
      std::lock_guard lock(m.Lock());
      m.StopWave();
    }
    m.SyncOutput();
    return TRUE;
  }
  if (flags & SND_MEMORY) return FALSE;
  if (flags & SND_NOSTOP) {
    std::lock_guard lock(m.Lock());
    if (m.WavePlaying()) return FALSE;
  }
  std::shared_ptr<const plat::snd::Pcm> pcm = plat::snd::DecodeSoundFile(sound);
  {
    // Looping needs SND_ASYNC as well as SND_LOOP: a synchronous call sleeps for one length of the
    // sound below, so it plays once.
    std::lock_guard lock(m.Lock());
    // A new sound cuts off the playing one, also when the new one cannot be played.
    m.StartWave(pcm, pcm && (flags & SND_LOOP) && (flags & SND_ASYNC));
  }
  m.SyncOutput();
  if (!pcm) return FALSE;
  if (!(flags & SND_ASYNC)) Sleep(pcm->Ms());
  return TRUE;
}

// Read when a CD is opened, so a disc already open is not affected. Null counts as an empty
// string.
void PlatformSetMediaDirectory(const char* dir) {
  std::lock_guard lock(Mixer::Get().Lock());
  D().mediaDir = dir ? dir : "";
}

void PlatformSetCdDriveProbe(BOOL on) {
  std::lock_guard lock(Mixer::Get().Lock());
  D().probeDrive = on != FALSE;
}

void PlatformSetSoundFont(const char* path) { Mixer::Get().SetSoundFontSetting(path ? path : ""); }

// Returns the full length even when the copy is cut to size - 1 characters, so a result of size or
// more tells the caller to retry with a larger buffer. A null out or a zero size just asks for the
// length.
size_t PlatformSoundFontInUse(char* out, size_t size) {
  const std::string font = Mixer::Get().SoundFontInUse();
  if (out && size > 0) {
    const size_t n = std::min(size - 1, font.size());
    std::memcpy(out, font.data(), n);
    out[n] = '\0';
  }
  return font.size();
}

void PlatformSoundUseDevice(BOOL on) { Mixer::Get().SetUseDevice(on != FALSE); }

void PlatformSoundRender(float* out, int frames) {
  if (!out || frames <= 0) return;
  Mixer& m = Mixer::Get();
  std::lock_guard lock(m.Lock());
  m.Render(out, frames);
}

BOOL PlatformSoundActive(void) {
  Mixer& m = Mixer::Get();
  std::lock_guard lock(m.Lock());
  return m.Active() ? TRUE : FALSE;
}

BOOL PlatformSoundDeviceRunning(void) { return Mixer::Get().DeviceRunning() ? TRUE : FALSE; }

// Closes the devices and stops the mixer under one lock, so no command can come in between; the
// output is closed after the lock is released. The media directory and the drive setting are kept.
void PlatformSoundReset(void) {
  Mixer& m = Mixer::Get();
  {
    std::lock_guard lock(m.Lock());
    plat::mci::Command all;
    all.verb = plat::mci::Verb::Close;
    all.all = true;
    plat::snd::Close(all);
    m.StopAll();
  }
  m.CloseOutput();
}

void PlatformSetSoundVolume(int source, int percent) {
  Mixer& m = Mixer::Get();
  std::lock_guard lock(m.Lock());
  m.SetVolume(source, percent);
}

void PlatformSetSoundMute(BOOL on) {
  Mixer& m = Mixer::Get();
  std::lock_guard lock(m.Lock());
  m.SetMute(on != FALSE);
}

}  // extern "C"
