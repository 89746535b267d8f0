// Music, sound effects and CD audio: the entry points the rest of the program calls. The MIDI,
// WAVE and CDA commands themselves are operations (engine/operations.h).
#pragma once

#include <cstdint>

#include "toolkit/core/String.h"

// Each returns the multimedia result it describes (0 success).
int32_t StopMusic();                          // "stop midifile"
int32_t CloseMusic();                         // "close midifile"
int32_t OpenMusic(const core::String& path);  // stop, close, open the sequence under the alias midifile
int32_t PlayMusic();                          // nothing while BGM is off; stop, then play
int32_t StopSounds();                         // purges the playing WAVE effect
void PlayCdTrack();                           // seeks to the start of strCdTrack and plays

// Start-up: starts loading the synthesizer in the background, opens the CD device shareable
// (blnCdReady) and wires the loop check; the loop check is enabled exactly when blnMidiOn, so call
// this after the settings are read.
void OpenSoundDevices();
// Shutdown: music and sounds stopped; the CD stopped and every device closed when it was ready.
void CloseSoundDevices();
// Options dialog OK: the BGM and WAVE switches with the loop check and the music that go with them.
void ApplySoundSwitches(bool bgm, bool wave);

// The loop check, tmrMidiChk's Tick (once a second while enabled): pulls the CD back to the start
// of strCdTrack once the next track has begun, and restarts stopped MIDI music from its start.
void MidiLoopCheck();

// The soundfont named in our own settings file (empty: none). TIRU_SOUNDFONT still comes first;
// after it FluidSynth's default and the usual Debian places are tried. Call before the first MIDI.
void SetSoundFontSetting(const core::String& path);
// Our own volumes (0 to 100) and mute, applied in the mixer under the game's switches: a switched
// off music or effect stays off whatever its volume.
void SetSoundVolumes(int music, int effects, int cd);
void SetSoundMute(bool on);
