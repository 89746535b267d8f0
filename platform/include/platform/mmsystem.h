// Multimedia services: the command-string interface for the MIDI sequencer and the CD-audio
// device, WAVE playback, and the one audio mixer behind both. Plain C linkage, no Qt.
//
// Everything plays through one SDL2 audio output (44100 Hz stereo, 1024-frame buffers): MIDI
// rendered by FluidSynth, WAVE effects and CD audio decoded by libsndfile (ripped tracks) or read
// by libcdio (.cue/.bin images, a real drive). The output is paused whenever nothing plays.
//
// Positions and modes of the sequencer and the CD follow timeGetTime(), so under the virtual clock
// a piece "stops" and the next CD track begins as soon as their length of virtual time has passed.
#pragma once

#include "platform/win.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef DWORD MCIERROR;

// ---- command strings -----------------------------------------------------------------------------
// Commands: open, close, play, stop, pause, resume, seek, status, set (see the README's table).
// Words are separated by spaces or tabs; a double-quoted word may hold spaces. Replies are written
// NUL-terminated into `reply` when it is given; a command that fails leaves an empty reply.
// `callback` (the notification window) is accepted and ignored.
PLATFORM_API MCIERROR mciSendStringA(const char* command, char* reply, UINT replyLength, HWND callback);
#define mciSendString mciSendStringA

// Only parses: 0 when the string is a well-formed command, else the error mciSendString would give
// for its form. Touches no device.
PLATFORM_API MCIERROR PlatformMciParse(const char* command);

#define MCIERR_BASE 256
#define MCIERR_INVALID_DEVICE_ID (MCIERR_BASE + 1)
#define MCIERR_UNRECOGNIZED_KEYWORD (MCIERR_BASE + 3)
#define MCIERR_UNRECOGNIZED_COMMAND (MCIERR_BASE + 5)
#define MCIERR_HARDWARE (MCIERR_BASE + 6)
#define MCIERR_INVALID_DEVICE_NAME (MCIERR_BASE + 7)  // 263: the alias or device is not open
#define MCIERR_OUT_OF_MEMORY (MCIERR_BASE + 8)
#define MCIERR_DEVICE_OPEN (MCIERR_BASE + 9)
#define MCIERR_CANNOT_LOAD_DRIVER (MCIERR_BASE + 10)
#define MCIERR_MISSING_COMMAND_STRING (MCIERR_BASE + 11)
#define MCIERR_PARAM_OVERFLOW (MCIERR_BASE + 12)  // the reply does not fit the buffer
#define MCIERR_MISSING_STRING_ARGUMENT (MCIERR_BASE + 13)
#define MCIERR_BAD_INTEGER (MCIERR_BASE + 14)
#define MCIERR_MISSING_PARAMETER (MCIERR_BASE + 17)
#define MCIERR_UNSUPPORTED_FUNCTION (MCIERR_BASE + 18)
#define MCIERR_FILE_NOT_FOUND (MCIERR_BASE + 19)
#define MCIERR_DEVICE_NOT_READY (MCIERR_BASE + 20)
#define MCIERR_CANNOT_USE_ALL (MCIERR_BASE + 23)
#define MCIERR_EXTENSION_NOT_FOUND (MCIERR_BASE + 25)
#define MCIERR_OUTOFRANGE (MCIERR_BASE + 26)
#define MCIERR_FLAGS_NOT_COMPATIBLE (MCIERR_BASE + 28)
#define MCIERR_DUPLICATE_ALIAS (MCIERR_BASE + 33)
#define MCIERR_MISSING_DEVICE_NAME (MCIERR_BASE + 36)
#define MCIERR_BAD_TIME_FORMAT (MCIERR_BASE + 37)
#define MCIERR_NO_CLOSING_QUOTE (MCIERR_BASE + 38)
#define MCIERR_DUPLICATE_FLAGS (MCIERR_BASE + 39)
#define MCIERR_INVALID_FILE (MCIERR_BASE + 40)
#define MCIERR_EXTRA_CHARACTERS (MCIERR_BASE + 49)
#define MCIERR_DEVICE_NOT_INSTALLED (MCIERR_BASE + 50)

// ---- WAVE playback -------------------------------------------------------------------------------
// `sound` is a file path. One effect plays at a time: a new one cuts off the one playing.
// An empty or NULL name, or SND_PURGE, stops the playing effect. FALSE when the file cannot be
// read or decoded (nothing plays then; no default sound exists here). Without SND_ASYNC the call
// returns when the effect has played.
#define SND_SYNC 0x0000u
#define SND_ASYNC 0x0001u
#define SND_NODEFAULT 0x0002u
#define SND_MEMORY 0x0004u
#define SND_LOOP 0x0008u
#define SND_NOSTOP 0x0010u
#define SND_PURGE 0x0040u
#define SND_FILENAME 0x00020000u
PLATFORM_API BOOL PlaySoundA(const char* sound, HANDLE module, DWORD flags);
#define PlaySound PlaySoundA

// ---- set-up of the sound services ------------------------------------------------------------------
// Where "open cdaudio" looks for ripped tracks (trackNN.flac/.ogg/.opus/.mp3/.wav, track numbers as
// on the disc) and disc images (a .cue and the raw .bin files it names): this directory and its "cd"
// folder.
PLATFORM_API void PlatformSetMediaDirectory(const char* dir);
// Whether "open cdaudio" falls back to a real drive when no tracks or image are found (default on).
PLATFORM_API void PlatformSetCdDriveProbe(BOOL on);
// A soundfont named by the program's settings (NULL or "": none). The TIRU_SOUNDFONT environment
// variable comes first, then this, then FluidSynth's own default, then the usual Debian places.
// Takes effect at the next MIDI open when no synthesizer is loaded yet.
PLATFORM_API void PlatformSetSoundFont(const char* path);
// Tests: FALSE keeps the search to the environment variable and the setting, so a machine with a
// soundfont installed can show what happens without one. Default TRUE.
PLATFORM_API void PlatformSetSoundFontSystemSearch(BOOL on);
// Starts loading the synthesizer and its soundfont on a thread of its own (sound start-up), once:
// the first MIDI open then waits only for what is left of the load. Without it, the first MIDI
// open loads them itself.
PLATFORM_API void PlatformSoundStartSynth(void);
// Benchmarks: frees the synthesizer (after a load under way), so the next start or MIDI open
// loads it again.
PLATFORM_API void PlatformSoundUnloadSynth(void);
// Copies the path of the soundfont in use ("" when none is loaded) into `out`; its full length.
// Waits for a load under way.
PLATFORM_API size_t PlatformSoundFontInUse(char* out, size_t size);
// Notices of the sound services (the one about a missing soundfont) go to this hook, and always to
// standard error as well.
typedef void (*PlatformSoundNoticeFn)(const char* line, void* context);
PLATFORM_API void PlatformSetSoundNotice(PlatformSoundNoticeFn fn, void* context);

// ---- the mixer -------------------------------------------------------------------------------------
#define PLATFORM_SOUND_RATE 44100
#define PLATFORM_SOUND_BUFFER_FRAMES 1024
// TRUE (default): the SDL output is opened when something first plays. FALSE: no device at all;
// the mix is pulled with PlatformSoundRender (tests, benchmarks).
PLATFORM_API void PlatformSoundUseDevice(BOOL on);
// Renders `frames` interleaved stereo float frames of the mix, exactly as the output's callback
// does (it advances every playing source).
PLATFORM_API void PlatformSoundRender(float* out, int frames);
// TRUE while anything is audible or pending in the mixer.
PLATFORM_API BOOL PlatformSoundActive(void);
// TRUE while the SDL output is open and running (not paused).
PLATFORM_API BOOL PlatformSoundDeviceRunning(void);
// Closes every device, stops everything and closes the output; the synthesizer stays loaded.
PLATFORM_API void PlatformSoundReset(void);
// The volume of one source, 0 (silent) to 100 (as decoded, the default); the amplitude follows it
// in proportion. Mute silences all three and keeps their volumes. Changes take effect at once but
// glide over about 5 ms of output, so a sound playing through them does not click.
#define PLATFORM_SOUND_MUSIC 0
#define PLATFORM_SOUND_EFFECTS 1
#define PLATFORM_SOUND_CD 2
PLATFORM_API void PlatformSetSoundVolume(int source, int percent);
PLATFORM_API void PlatformSetSoundMute(BOOL on);

#ifdef __cplusplus
}  // extern "C"
#endif
