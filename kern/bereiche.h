#pragma once
// The ranges of the numbers that the page sends and that reach an argument list or a reply: each
// is refused outside its range where it is read, with a text in both languages. Wide enough for
// every real video and every value the core itself hands the page, narrow enough that no number
// becomes an absurd argument (hundreds of digits, a 32-bit maximum) or overflows a float.

#include "kern/lesen.h"
#include "kern/texte.h"

namespace zarvik::bereiche {

// Frame rates (Info.fps, fpsMax), where 0 is unknown or no limit: 0.01 fps is a frame every
// 100 s, 1000 fps beyond what cameras record.
inline constexpr lesen::Bereich bildrate{0.01, 1000.0, texte::bildrate_ausserhalb, true};
// Lengths and positions in seconds (Info.dauer, start, ende, a clip's dauer, a still frame's
// sek): more than eleven days either way. Negative values keep their own meaning (a start
// before 0 is 0, a clip of no length is refused by the encode's own check).
inline constexpr lesen::Bereich zeit{-1e6, 1e6, texte::zeit_ausserhalb};
// The AAC rate the page chooses, per two channels: above 1024 kbit/s a stereo AAC stream gains
// nothing.
inline constexpr lesen::Bereich ton_kbps{0.0, 1024.0, texte::bitrate_ausserhalb};
// A source track's rate as ffprobe gives it, 0 when unknown: 100 Mbit/s is above lossless 7.1
// sound at 192 kHz and 24 bits (about 37 Mbit/s).
inline constexpr lesen::Bereich spur_kbps{0.0, 100000.0, texte::bitrate_ausserhalb};
// A source track's channels: ffmpeg's channel layouts hold at most 64.
inline constexpr lesen::Bereich kanaele{0.0, 64.0, texte::kanaele_ausserhalb};
// The source picture's width and height, 0 when unknown: beyond what H.264 and HEVC encode, and
// AV1's own limit is 65536.
inline constexpr lesen::Bereich bildgroesse{0.0, 65535.0, texte::bildgroesse_ausserhalb};
// Gains and loudness in dB (a track's db, a measurement's LUFS and peaks): the page's gains lie
// within -40..30 dB, the meter's values within -120..+30.
inline constexpr lesen::Bereich pegel{-200.0, 200.0, texte::pegel_ausserhalb};
// A measurement's share of active seconds.
inline constexpr lesen::Bereich anteil{0.0, 1.0, texte::anteil_ausserhalb};

}  // namespace zarvik::bereiche
