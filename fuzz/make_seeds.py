#!/usr/bin/env python3
"""Writes the seed corpora of the sound fuzz targets (fuzz/corpus/midi, wave, cd): small files of our
own, made here. FLAC and Ogg go through the system's libsndfile. Run from anywhere:
python3 fuzz/make_seeds.py"""
import ctypes
import math
import os
import struct
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---- MIDI -------------------------------------------------------------------------------------------
def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def track(events):
    body = b"".join(vlq(delta) + bytes(msg) for delta, msg in events) + b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + body


def smf(fmt, division, tracks):
    return b"MThd" + struct.pack(">IHHH", 6, fmt, len(tracks), division) + b"".join(tracks)


melody = [(0, [0xC0, 5]), (0, [0x90, 60, 100]), (96, [0x80, 60, 0]), (0, [0x90, 64, 90]), (96, [0x80, 64, 0])]
put("midi", "format0", smf(0, 96, [track(melody)]))
conductor = track([(0, [0xFF, 0x51, 3, 0x07, 0xA1, 0x20]), (192, [0xFF, 0x51, 3, 0x0F, 0x42, 0x40])])
running = track([(0, [0x91, 67, 80]), (48, [67, 0]), (0, [69, 80]), (48, [69, 0]), (0, [0xB1, 7, 100]),
                 (0, [0xE1, 0, 0x40])])
put("midi", "format1_tempo_running_status", smf(1, 96, [conductor, track(melody), running]))
put("midi", "smpte", smf(0, 0xE728, [track(melody)]))  # 25 frames, 40 ticks a frame
put("midi", "sysex", smf(0, 96, [track([(0, [0xF0, 5, 0x7E, 0x7F, 9, 1, 0xF7]), (0, [0x90, 60, 100]),
                                        (96, [0x80, 60, 0])])]))
song = smf(0, 96, [track(melody)])
data = b"RMID" + b"data" + struct.pack("<I", len(song)) + song
put("midi", "rmid", b"RIFF" + struct.pack("<I", len(data)) + data)


# ---- sound files ----------------------------------------------------------------------------------------
def wave(rate, channels, bits, frames):
    samples = bytearray()
    for i in range(frames):
        for c in range(channels):
            v = math.sin(2 * math.pi * 440 * i / rate + c)
            if bits == 8:
                samples.append(int(128 + 100 * v))
            else:
                samples += struct.pack("<h", int(12000 * v))
    fmt = struct.pack("<HHIIHH", 1, channels, rate, rate * channels * bits // 8, channels * bits // 8, bits)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(samples)) + samples
    return b"RIFF" + struct.pack("<I", len(body)) + body


class SfInfo(ctypes.Structure):
    _fields_ = [("frames", ctypes.c_int64), ("samplerate", ctypes.c_int), ("channels", ctypes.c_int),
                ("format", ctypes.c_int), ("sections", ctypes.c_int), ("seekable", ctypes.c_int)]


def encoded(fmt, rate, channels, frames, title=None, floats=None):
    """A short tone through libsndfile in the given major/minor format (with a title: a LIST INFO
    chunk in a WAVE, a comment header in an Ogg); `floats`, interleaved, instead of the tone."""
    lib = ctypes.CDLL("libsndfile.so.1")
    lib.sf_open.restype = ctypes.c_void_p
    lib.sf_open.argtypes = [ctypes.c_char_p, ctypes.c_int, ctypes.POINTER(SfInfo)]
    lib.sf_writef_short.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_short), ctypes.c_int64]
    lib.sf_close.argtypes = [ctypes.c_void_p]
    info = SfInfo(0, rate, channels, fmt, 0, 0)
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "x")
        sf = lib.sf_open(path.encode(), 0x20, ctypes.byref(info))  # SFM_WRITE
        if not sf:
            raise SystemExit("libsndfile cannot write format %#x" % fmt)
        if title is not None:
            lib.sf_set_string(ctypes.c_void_p(sf), 0x01, title.encode())  # SF_STR_TITLE
        tone = [math.sin(2 * math.pi * 330 * (i // channels) / rate) for i in range(frames * channels)]
        if floats is not None or fmt & 0xFFFF in (0x0006, 0x0007):  # FLOAT, DOUBLE: kept as they are
            values = floats if floats is not None else [0.27 * v for v in tone]
            lib.sf_writef_float.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_float), ctypes.c_int64]
            lib.sf_writef_float(sf, (ctypes.c_float * len(values))(*values), len(values) // channels)
        else:
            lib.sf_writef_short(sf, (ctypes.c_short * len(tone))(*[int(9000 * v) for v in tone]), frames)
        lib.sf_close(sf)
        with open(path, "rb") as f:
            return f.read()


put("wave", "pcm16_mono_22050", wave(22050, 1, 16, 400))
put("wave", "pcm8_stereo_11025", wave(11025, 2, 8, 200))
put("wave", "pcm16_stereo_44100", wave(44100, 2, 16, 300))
put("wave", "flac_mono", encoded(0x170000 | 0x0002, 16000, 1, 800))  # SF_FORMAT_FLAC | PCM_16
put("wave", "ogg_vorbis_stereo", encoded(0x200000 | 0x0060, 22050, 2, 2000))  # OGG | VORBIS
# The kinds real effects and ripped tracks come in, each written by libsndfile as a program would.
WAV, OGG = 0x010000, 0x200000
put("wave", "pcm8_unsigned_mono_8000", encoded(WAV | 0x0005, 8000, 1, 300))  # PCM_U8
put("wave", "pcm24_stereo_48000", encoded(WAV | 0x0003, 48000, 2, 300))  # PCM_24
put("wave", "pcm32_mono_44100", encoded(WAV | 0x0004, 44100, 1, 200))  # PCM_32
put("wave", "float_stereo_44100", encoded(WAV | 0x0006, 44100, 2, 300))  # FLOAT
put("wave", "double_mono_22050", encoded(WAV | 0x0007, 22050, 1, 200))  # DOUBLE
put("wave", "ima_adpcm_mono_22050", encoded(WAV | 0x0012, 22050, 1, 1500))  # IMA_ADPCM
put("wave", "ima_adpcm_stereo_44100", encoded(WAV | 0x0012, 44100, 2, 1500))  # IMA_ADPCM
put("wave", "ms_adpcm_mono_11025", encoded(WAV | 0x0013, 11025, 1, 1500))  # MS_ADPCM
put("wave", "ms_adpcm_stereo_22050", encoded(WAV | 0x0013, 22050, 2, 1500))  # MS_ADPCM
put("wave", "ulaw_mono_8000", encoded(WAV | 0x0010, 8000, 1, 400))  # ULAW
put("wave", "alaw_mono_8000", encoded(WAV | 0x0011, 8000, 1, 400))  # ALAW
put("wave", "wavex_pcm16_stereo_44100", encoded(0x130000 | 0x0002, 44100, 2, 300))  # WAVEX | PCM_16
put("wave", "pcm16_titled_mono_22050", encoded(WAV | 0x0002, 22050, 1, 300, title="chime"))
put("wave", "ogg_vorbis_mono_44100", encoded(OGG | 0x0060, 44100, 1, 6000))
put("wave", "ogg_vorbis_titled_mono_22050", encoded(OGG | 0x0060, 22050, 1, 3000, title="bell"))
# A float file holds any 32 bits: not-a-number and infinities among ordinary samples (one such sample
# once reached the mix).
put("wave", "float_not_numbers_stereo_22050", encoded(WAV | 0x0006, 22050, 2, 0, floats=(
    [0.2, -0.2] * 50 + [math.nan, 0.1, math.inf, -math.inf] * 10 + [-1e30, 3e38] * 20 + [0.2, -0.2] * 50)))
put("wave", "ogg_vorbis_stereo_48000_long", encoded(OGG | 0x0060, 48000, 2, 30000))  # several pages


def ogg_crc(data):
    crc = 0
    for b in data:
        crc ^= b << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7 if crc & 0x80000000 else crc << 1) & 0xFFFFFFFF
    return crc


def ogg_pages(data):
    pages, at = [], 0
    while at < len(data):
        lacing = data[at + 27:at + 27 + data[at + 26]]
        end = at + 27 + len(lacing) + sum(lacing)
        pages.append(data[at:end])
        at = end
    return pages


def comment_header_then_end(ogg):
    """The identification page, then the comment header alone on a page of its own, then nothing:
    the setup header never comes. libsndfile gives up on such a stream without clearing what
    libvorbis made of the comments."""
    first, second = ogg_pages(ogg)[:2]
    lacing = second[27:27 + second[26]]
    comment = 0
    while lacing[comment] == 255:
        comment += 1
    size = sum(lacing[:comment + 1])
    page = (bytearray(second[:26]) + bytes([comment + 1]) + lacing[:comment + 1] +
            second[27 + len(lacing):27 + len(lacing) + size])
    page[22:26] = b"\0\0\0\0"
    page[22:26] = struct.pack("<I", ogg_crc(bytes(page)))
    return first + bytes(page)


put("wave", "ogg_comment_header_then_end_leaks_in_libvorbis",
    comment_header_then_end(encoded(OGG | 0x0060, 22050, 1, 3000, title="bell")))


# ---- discs ----------------------------------------------------------------------------------------------
SECTOR = 2352


def disc(sheet, image):
    sheet = sheet.encode("latin-1") if isinstance(sheet, str) else sheet
    return bytes([0, len(sheet) & 0xFF, len(sheet) >> 8]) + sheet + image


tone = bytearray()
for i in range(SECTOR * 4 // 4):
    tone += struct.pack("<hh", int(8000 * math.sin(i / 7)), int(8000 * math.cos(i / 9)))
two = "FILE \"disc.bin\" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n" \
      "  TRACK 02 AUDIO\r\n    INDEX 00 00:00:01\r\n    INDEX 01 00:00:02\r\n"
put("cd", "cue_two_tracks", disc(two, bytes(tone)))
put("cd", "cue_byte_order_mark", disc(b"\xef\xbb\xbf" + two.encode(), bytes(tone)))
put("cd", "cue_motorola_pregap", disc("FILE \"DISC.BIN\" MOTOROLA\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
                                      "  TRACK 02 AUDIO\n    PREGAP 00:00:10\n    INDEX 01 00:00:01\n", bytes(tone)))
put("cd", "cue_cp932_name", disc(b"FILE \"\x83\x66\x83\x42\x83\x58\x83\x4e.bin\" BINARY\n  TRACK 01 AUDIO\n"
                                 b"    INDEX 01 00:00:00\n", bytes(tone)))
# Track numbers that go back: libcdio read such a sheet's table before its start.
put("cd", "cue_track_numbers_going_back", disc("FILE \"disc.bin\" BINARY\r\n  TRACK 99 AUDIO\r\n"
                                              "    INDEX 01 00:00:00\r\n  TRACK 02 AUDIO\r\n"
                                              "    INDEX 00 00:00:01\r\n    INDEX 01 00:00:02\r\n", bytes(tone)))
put("cd", "ripped_track", b"\x01" + wave(44100, 2, 16, 1200))
# Ripped tracks come in the sound files' other kinds too (read by libsndfile whatever the name says).
put("cd", "ripped_float_track", b"\x01" + encoded(WAV | 0x0006, 44100, 2, 1200))
put("cd", "ripped_ima_adpcm_track", b"\x01" + encoded(WAV | 0x0012, 22050, 2, 2000))
put("cd", "ripped_ogg_vorbis_track", b"\x01" + encoded(OGG | 0x0060, 44100, 2, 6000))
put("cd", "ripped_float_not_numbers_track", b"\x01" + encoded(WAV | 0x0006, 44100, 1, 0, floats=(
    [0.3] * 200 + [math.nan, math.inf, -math.inf, 5e30] * 50 + [0.3] * 200)))
