// Standard MIDI File reader. Every track is read into one list of events in tick order, then the
// tempo map turns ticks into output frames, so the mixer can play sample-exactly and seek.
#include "midi_file.h"

#include "platform/file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace plat::snd {

namespace {

struct Reader {
  const uint8_t* p;
  const uint8_t* end;
  bool ok = true;
  size_t Left() const { return static_cast<size_t>(end - p); }
  uint8_t U8() {
    if (p >= end) {
      ok = false;
      return 0;
    }
    return *p++;
  }
  uint32_t Be(int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = (v << 8) | U8();
    return v;
  }
  uint32_t Vlq() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      const uint8_t b = U8();
      v = (v << 7) | (b & 0x7Fu);
      if ((b & 0x80u) == 0) return v;
    }
    ok = false;  // longer than the four bytes the format allows
    return 0;
  }
};

struct Raw {
  uint64_t tick;
  uint32_t order;  // track-major, for a stable merge
  MidiEvent event;
};

struct Tempo {
  uint64_t tick;
  uint32_t usPerQuarter;
};

int DataBytes(uint8_t status) {
  switch (status & 0xF0u) {
    case 0xC0:
    case 0xD0:
      return 1;
    default:
      return 2;
  }
}

// System common and real-time messages have no place in a file; writers that put them there
// still give them their data bytes. The undefined ones (F4, F5, F9, FD) have none.
int SystemDataBytes(uint8_t status) {
  switch (status) {
    case 0xF1:
    case 0xF3:
      return 1;
    case 0xF2:
      return 2;
    default:
      return 0;
  }
}

// One MTrk chunk, read the forgiving way: a byte that cannot start a message (an undefined or
// system status, a data byte with no running status) is dropped and reading goes on with the next
// event; a message cut off by the end of the chunk ends the track; only channel messages set the
// running status, so it lasts across system exclusive and meta events. False when the chunk held
// bytes but not one event could be read from them.
bool ReadTrack(Reader r, uint32_t trackIndex, std::vector<Raw>& events, std::vector<Tempo>& tempos,
               std::vector<uint8_t>& sysex, uint64_t& endTick) {
  const bool empty = r.Left() == 0;
  uint64_t tick = 0;
  uint8_t running = 0;
  uint32_t seq = 0;
  bool read = false;
  bool sameTime = false;  // the last message was cut short by the status byte that comes next
  const uint32_t base = trackIndex << 24;
  while (r.Left() > 0) {
    uint64_t at = tick;
    if (!sameTime) at += r.Vlq();
    sameTime = false;
    if (!r.ok) break;
    uint8_t status = r.U8();
    if (!r.ok) break;
    if (status == 0xFF) {
      const uint8_t type = r.U8();
      const uint32_t len = r.Vlq();
      if (!r.ok || len > r.Left()) break;
      if (type == 0x51 && len == 3) {
        const uint32_t us = (uint32_t{r.p[0]} << 16) | (uint32_t{r.p[1]} << 8) | r.p[2];
        if (us > 0) tempos.push_back({at, us});
      }
      r.p += len;
      tick = at;
      read = true;
      if (type == 0x2F) break;
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      const uint32_t len = r.Vlq();
      if (!r.ok || len > r.Left()) break;
      uint32_t n = len;
      if (n > 0 && r.p[n - 1] == 0xF7) --n;  // the closing F7 is not part of the message
      if (status == 0xF0 && n > 0) {
        MidiEvent e;
        e.status = 0xF0;
        e.sysexOffset = static_cast<uint32_t>(sysex.size());
        e.sysexLength = n;
        sysex.insert(sysex.end(), r.p, r.p + n);
        events.push_back({at, base | (seq++ & 0xFFFFFFu), e});
      }
      r.p += len;
      tick = at;
      read = true;
      continue;
    }
    if (status > 0xF0) {
      for (int i = SystemDataBytes(status); i > 0 && r.Left() > 0 && (*r.p & 0x80u) == 0; --i) ++r.p;
      tick = at;
      continue;
    }
    uint8_t data[2] = {0, 0};
    int have = 0;
    if (status & 0x80u) {
      running = status;
    } else if (running != 0) {
      data[have++] = status;
      status = running;
    } else {
      tick = at;  // a data byte where a status must be
      continue;
    }
    const int want = DataBytes(status);
    while (have < want && r.Left() > 0 && (*r.p & 0x80u) == 0) data[have++] = *r.p++;
    if (have < want) {
      if (r.Left() == 0) break;
      tick = at;
      sameTime = true;  // a status byte came early: it starts the next message
      continue;
    }
    tick = at;
    MidiEvent e;
    e.status = status;
    e.data1 = data[0];
    e.data2 = data[1];
    events.push_back({at, base | (seq++ & 0xFFFFFFu), e});
    read = true;
  }
  if (!read && !empty) return false;
  endTick = std::max(endTick, tick);
  return true;
}

}  // namespace

std::shared_ptr<const MidiSong> ParseMidi(const uint8_t* data, size_t size) {
  if (!data) return nullptr;
  Reader r{data, data + size};
  // RIFF RMID: the file sits in the "data" chunk.
  if (size >= 12 && std::equal(data, data + 4, "RIFF") && std::equal(data + 8, data + 12, "RMID")) {
    r.p += 12;
    bool found = false;
    while (r.Left() >= 8) {
      const uint8_t* id = r.p;
      r.p += 4;
      const uint32_t len =
          uint32_t{r.p[0]} | (uint32_t{r.p[1]} << 8) | (uint32_t{r.p[2]} << 16) | (uint32_t{r.p[3]} << 24);
      r.p += 4;
      if (std::equal(id, id + 4, "data")) {
        r.end = r.p + std::min<size_t>(len, r.Left());
        found = true;
        break;
      }
      const size_t skip = size_t{len} + (len & 1u);
      if (skip > r.Left()) return nullptr;
      r.p += skip;
    }
    if (!found) return nullptr;
  }
  if (r.Left() < 14 || !std::equal(r.p, r.p + 4, "MThd")) return nullptr;
  r.p += 4;
  const uint32_t headerLen = r.Be(4);
  if (headerLen < 6 || headerLen > r.Left()) return nullptr;
  const uint8_t* afterHeader = r.p + headerLen;
  const uint32_t format = r.Be(2);
  const uint32_t tracks = r.Be(2);
  const uint16_t division = static_cast<uint16_t>(r.Be(2));
  r.p = afterHeader;
  if (format > 2 || division == 0) return nullptr;

  auto song = std::make_shared<MidiSong>();
  std::vector<Raw> raw;
  std::vector<Tempo> tempos;
  uint64_t endTick = 0;
  uint32_t read = 0, playable = 0;
  while (read < tracks && r.Left() >= 8) {
    const uint8_t* id = r.p;
    r.p += 4;
    uint32_t len = r.Be(4);
    const bool track = std::equal(id, id + 4, "MTrk");
    if (len > r.Left()) {
      if (!track) break;
      len = static_cast<uint32_t>(r.Left());  // a file cut short ends its last track
    }
    if (track) {
      if (ReadTrack(Reader{r.p, r.p + len}, read, raw, tempos, song->sysex, endTick)) ++playable;
      ++read;
    }
    r.p += len;
  }
  if (playable == 0 && tracks > 0) return nullptr;

  std::stable_sort(raw.begin(), raw.end(), [](const Raw& a, const Raw& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  std::stable_sort(tempos.begin(), tempos.end(),
                   [](const Tempo& a, const Tempo& b) { return a.tick < b.tick; });

  // Ticks to seconds through the tempo map (metrical) or the SMPTE frame rate.
  std::function<double(uint64_t)> seconds;
  if (division & 0x8000u) {
    const int fps = -static_cast<int8_t>(division >> 8);
    const int perFrame = division & 0xFF;
    if (fps <= 0 || perFrame == 0) return nullptr;
    const double rate = (fps == 29 ? 29.97 : fps) * perFrame;
    seconds = [rate](uint64_t tick) { return static_cast<double>(tick) / rate; };
  } else {
    // Start of each tempo segment in seconds.
    struct Segment {
      uint64_t tick;
      double start;
      double perTick;
    };
    auto segments = std::make_shared<std::vector<Segment>>();
    double perTick = 0.5 / division;  // 120 beats a minute until a tempo says otherwise
    segments->push_back({0, 0.0, perTick});
    for (const Tempo& t : tempos) {
      Segment& last = segments->back();
      const double at = last.start + static_cast<double>(t.tick - last.tick) * last.perTick;
      perTick = t.usPerQuarter / 1e6 / division;
      if (t.tick == last.tick) {
        last.perTick = perTick;
      } else {
        segments->push_back({t.tick, at, perTick});
      }
    }
    seconds = [segments](uint64_t tick) {
      auto it = std::upper_bound(segments->begin(), segments->end(), tick,
                                 [](uint64_t v, const Segment& s) { return v < s.tick; });
      const Segment& s = *std::prev(it);
      return s.start + static_cast<double>(tick - s.tick) * s.perTick;
    };
  }
  const auto frameOf = [&](uint64_t tick) {
    return static_cast<uint64_t>(std::llround(seconds(tick) * PLATFORM_SOUND_RATE));
  };
  song->events.reserve(raw.size());
  for (Raw& e : raw) {
    e.event.frame = frameOf(e.tick);
    song->events.push_back(e.event);
  }
  const double length = seconds(endTick);
  if (!std::isfinite(length) || length > 86400.0) return nullptr;
  song->lengthFrames = frameOf(endTick);
  song->lengthMs = static_cast<uint32_t>(std::ceil(length * 1000.0));
  return song;
}

std::shared_ptr<const MidiSong> LoadMidiFile(const std::string& path, MCIERROR& err) {
  std::vector<uint8_t> bytes;
  if (const int error = platform::ReadRegularFile(path.c_str(), platform::kLimitMidi, bytes); error != 0) {
    // Something there that is no file to read (a folder, a pipe, a device, far too large) is a
    // file of the wrong kind; what cannot be opened at all is not found.
    err = error == EISDIR || error == EINVAL || error == EFBIG ? MCIERR_INVALID_FILE : MCIERR_FILE_NOT_FOUND;
    return nullptr;
  }
  auto song = ParseMidi(bytes.data(), bytes.size());
  err = song ? 0 : MCIERR_INVALID_FILE;
  return song;
}

}  // namespace plat::snd
