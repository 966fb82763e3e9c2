#pragma once

#include "tests/support/net/MainLoopWait.h"

#include <functional>
#include <string>

namespace vtest {

// Media clips made at test time with ffmpeg, written below `folder`. Each returns the path,
// or "" when ffmpeg failed (the test then fails with the command's output).
struct TestMedia {
    // An MP4 of H.264 test pattern and AAC sine, `seconds` long.
    static std::string mp4(const std::string& folder, const std::string& name, double seconds);
    // An MP4 of incompressible noise at `width` x `height`, losslessly coded: a large file of
    // few seconds.
    static std::string noiseMP4(const std::string& folder, const std::string& name, double seconds, int width, int height);
    // An M4A of AAC sine with a title.
    static std::string m4a(const std::string& folder, const std::string& name, double seconds,
                           const std::string& title);
    // An MP3 of sine, no tags.
    static std::string mp3(const std::string& folder, const std::string& name, double seconds);
    // An MP3 of sine carrying a ReplayGain track gain of `decibels` in its ID3 tag.
    static std::string mp3WithTrackGain(const std::string& folder, const std::string& name, double seconds,
                                        double decibels);
    // A bare ADTS stream of AAC sine, as internet radio stations send.
    static std::string adts(const std::string& folder, const std::string& name, double seconds);

    // An HLS presentation of 1 s segments in `folder`: "media.m3u8" with "seg0.ts" …, or with
    // `singleFile` one "media.ts" that the playlist cuts by byte ranges. Answers the playlist's
    // path.
    static std::string hls(const std::string& folder, double seconds, bool singleFile = false);

    // An audio-only HLS presentation of `seconds` in 1 s segments with two audio renditions in
    // one group: "master.m3u8" names "en/media.m3u8" (440 Hz, the default and the variant's
    // playlist) and "fr/media.m3u8" (660 Hz) in `EXT-X-MEDIA`, each rendition's segments
    // "seg0.ts" … beside its playlist. Answers the master playlist's path.
    static std::string hlsWithAudioRenditions(const std::string& folder, double seconds);
    // "master.m3u8" in the folder: a video stream (media.m3u8, one-second segments) with two
    // WebVTT subtitle renditions, "English" (en/subs.m3u8) and "Français" (fr/subs.m3u8), neither
    // the default, each one cue over the whole length. Empty when ffmpeg fails.
    static std::string hlsWithSubtitleRenditions(const std::string& folder, double seconds);

    // A Matroska file of test pattern with an English and a French audio track, English
    // subtitles and two chapters, "Opening" (0-1 s) and "Second" (1-2 s).
    static std::string mkvWithChoices(const std::string& folder, const std::string& name);

    // A Matroska file of a black picture at 320 x 240 with one subtitle track whose one cue,
    // `text`, lasts the whole length.
    static std::string mkvWithSubtitle(const std::string& folder, const std::string& name, double seconds,
                                       const std::string& text);

    // An MP4 of test pattern and sine, 2 s, with two chapters, "Intro" (0-1.2 s) and "Main part"
    // (1.2-2 s).
    static std::string mp4WithChapters(const std::string& folder, const std::string& name);

    // Runs a shell command; its output is kept for the failure message.
    static bool run(const std::string& command, std::string* output = nullptr);
};


}  // namespace vtest
