// Standard MIDI Files: read into one list of timed events at the mixer's rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/mmsystem.h"

namespace plat::snd {

struct MidiEvent {
  uint64_t frame = 0;  // output frame (PLATFORM_SOUND_RATE) from the start of the song
  uint8_t status = 0;  // channel message status, or 0xF0 for a system exclusive message
  uint8_t data1 = 0, data2 = 0;
  uint32_t sysexOffset = 0, sysexLength = 0;  // into MidiSong::sysex, without F0 / F7
};

struct MidiSong {
  std::vector<MidiEvent> events;  // in time order; ties keep their track order
  std::vector<uint8_t> sysex;
  uint64_t lengthFrames = 0;  // up to the last end of track
  uint32_t lengthMs = 0;
};

// Format 0, 1 (and 2, read as 1), metrical or SMPTE timing, running status, a RIFF RMID wrapper.
// Stray bytes are skipped and a file cut short plays up to where it ends; nullptr when the bytes
// are not a MIDI file or no track of it can be read at all.
std::shared_ptr<const MidiSong> ParseMidi(const uint8_t* data, size_t size);
// Reads and parses; err is MCIERR_FILE_NOT_FOUND or MCIERR_INVALID_FILE on failure.
std::shared_ptr<const MidiSong> LoadMidiFile(const std::string& path, MCIERROR& err);

}  // namespace plat::snd
