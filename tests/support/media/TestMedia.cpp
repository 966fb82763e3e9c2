/*
 * Composes ffmpeg command lines around generated pictures and sine tones and runs them through the
 * shell. The public functions supply inputs and codecs as raw shell text, make() adds the common
 * options and the quoted output path, and run() judges the result by its exit status. Chapter
 * files, subtitle files and HLS master playlists are written directly with stdio, before the
 * ffmpeg run that reads them or after the playlists they name. Calls share nothing but the folder,
 * so equal names in one folder overwrite each other.
 */
#include "tests/support/media/TestMedia.h"

#include "platform/foundation/RunLoop.h"
#include "tests/support/ChildProcesses.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <tuple>
#include <utility>

namespace vtest {

namespace {

// Makes one shell word of any text. Nothing can be escaped inside single quotes, so an inner quote
// closes them, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
std::string quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// `arguments` enters the shell line as it is, so callers pass paths and free text in it through
// quoted(). Unless the arguments give -f, ffmpeg picks the container from the extension in `name`.
// -nostdin keeps ffmpeg off the test's input, and -y replaces an existing file without asking.
std::string make(const std::string& folder, const std::string& name, const std::string& arguments) {
    std::string path = folder + "/" + name;
    std::string output;
    if (!TestMedia::run("ffmpeg -nostdin -v error -y " + arguments + " " + quoted(path), &output)) {
        std::fprintf(stderr, "ffmpeg failed for %s: %s\n", name.c_str(), output.c_str());
        return "";
    }
    return path;
}

// An ffmpeg metadata file of chapters, each {start ms, end ms, title}, beside the file to make.
std::string chaptersFile(const std::string& folder, const std::string& name,
                         std::initializer_list<std::tuple<int, int, const char*>> chapters) {
    std::string path = folder + "/" + name + ".chapters";
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs(";FFMETADATA1\n", f);
        // TIMEBASE=1/1000 is what makes START and END milliseconds. The title is written
        // unescaped, so it must hold no character special to ffmpeg's metadata format, such as '='
        // or ';'.
        for (const auto& [start, end, title] : chapters)
            std::fprintf(f, "[CHAPTER]\nTIMEBASE=1/1000\nSTART=%d\nEND=%d\ntitle=%s\n", start, end, title);
        std::fclose(f);
    }
    return path;
}

// Writes the text as the whole file; false when it cannot.
bool writeText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    const bool written = std::fputs(text.c_str(), f) >= 0;
    // fclose stands first so that the file is closed even after a failed write. Its result counts
    // too, because buffered text may reach the file only then.
    return std::fclose(f) == 0 && written;
}

// "master.m3u8" in the folder: the renditions of one group (TYPE=type, GROUP-ID=group), each
// {language, name, playlist}, the first the default when asked, then one variant carrying it.
std::string writeMaster(const std::string& folder, const char* type, const char* group, bool firstIsDefault,
                        std::initializer_list<std::tuple<const char*, const char*, const char*>> renditions,
                        const std::string& variant) {
    std::string text = "#EXTM3U\n";
    // At most one rendition gets DEFAULT=YES: for en and fr the flags are YES, NO with
    // `firstIsDefault`, and NO, NO without it.
    bool first = firstIsDefault;
    for (const auto& [language, name, uri] : renditions) {
        text += std::string("#EXT-X-MEDIA:TYPE=") + type + ",GROUP-ID=\"" + group + "\",LANGUAGE=\"" + language +
                "\",NAME=\"" + name + "\",DEFAULT=" + (first ? "YES" : "NO") + ",AUTOSELECT=YES,URI=\"" + uri + "\"\n";
        first = false;
    }
    // The variant brings its own newlines and must name the same group as the renditions, which is
    // what ties them to it.
    text += variant;
    const std::string master = folder + "/master.m3u8";
    return writeText(master, text) ? master : "";
}

}  // namespace

bool TestMedia::run(const std::string& command, std::string* output) {
    CommandRun run = runCommand(command);
    // The output is handed over after a success as well as a failure; a null `output` drops it.
    if (output) *output = std::move(run.output);
    return run.status == 0;
}

std::string TestMedia::mp4(const std::string& folder, const std::string& name, double seconds) {
    std::string d = std::to_string(seconds);
    // testsrc delivers RGB, which x264 would keep as 4:4:4, a format many decoders refuse, hence
    // yuv420p. -g 25 at 25 frames a second puts key frames at most one second apart.
    return make(folder, name,
                "-f lavfi -i testsrc=size=160x120:rate=25:duration=" + d + " -f lavfi -i sine=frequency=440:duration=" + d +
                    " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac -shortest");
}

std::string TestMedia::noiseMP4(const std::string& folder, const std::string& name, double seconds, int width,
                                int height) {
    // allf=t changes the noise from frame to frame, so prediction between frames saves next to
    // nothing, and -qp 0 keeps all of it. +faststart moves the index ahead of the media data, so a
    // reader has it before the bulk of the file arrives.
    return make(folder, name,
                "-f lavfi -i color=c=gray:size=" + std::to_string(width) + "x" + std::to_string(height) +
                    ":rate=25:duration=" + std::to_string(seconds) +
                    " -vf noise=alls=100:allf=t -c:v libx264 -preset ultrafast -qp 0 -pix_fmt yuv420p -movflags +faststart");
}

std::string TestMedia::m4a(const std::string& folder, const std::string& name, double seconds, const std::string& title) {
    return make(folder, name,
                "-f lavfi -i sine=frequency=440:duration=" + std::to_string(seconds) + " -c:a aac -metadata title=" +
                    quoted(title));
}

std::string TestMedia::mp3(const std::string& folder, const std::string& name, double seconds) {
    // With the ID3v2 header and the Xing frame both switched off, the file begins with a plain
    // audio frame and states its length nowhere.
    return make(folder, name,
                "-f lavfi -i sine=frequency=440:duration=" + std::to_string(seconds) +
                    " -c:a libmp3lame -id3v2_version 0 -write_xing 0");
}

std::string TestMedia::mp3WithTrackGain(const std::string& folder, const std::string& name, double seconds,
                                        double decibels) {
    char gain[32];
    // Two decimals and the unit, as ReplayGain tags are written: -6.5 becomes "-6.50 dB". The
    // space in it is why the value is quoted below.
    std::snprintf(gain, sizeof gain, "%.2f dB", decibels);
    return make(folder, name,
                "-f lavfi -i sine=frequency=440:duration=" + std::to_string(seconds) +
                    " -c:a libmp3lame -id3v2_version 4 -metadata REPLAYGAIN_TRACK_GAIN=" + quoted(gain));
}

std::string TestMedia::adts(const std::string& folder, const std::string& name, double seconds) {
    // The explicit -f adts makes the format independent of the extension in `name`.
    return make(folder, name, "-f lavfi -i sine=frequency=440:duration=" + std::to_string(seconds) + " -c:a aac -f adts");
}

std::string TestMedia::hls(const std::string& folder, double seconds, bool singleFile) {
    std::string d = std::to_string(seconds);
    // ffmpeg replaces %d with the segment's number, counted from 0.
    std::string segments = singleFile ? "-hls_flags single_file -hls_segment_filename " + quoted(folder + "/media.ts")
                                      : "-hls_segment_filename " + quoted(folder + "/seg%d.ts");
    // The muxer can cut only at key frames. -g and -keyint_min of 25 with scene detection off
    // place one exactly every 25 frames, so -hls_time 1 gives segments of one second. The vod type
    // also keeps the whole segment list in the playlist instead of the latest few.
    return make(folder, "media.m3u8",
                "-f lavfi -i testsrc=size=160x120:rate=25:duration=" + d + " -f lavfi -i sine=frequency=440:duration=" + d +
                    " -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -keyint_min 25 -sc_threshold 0 -c:a aac"
                    " -shortest -f hls -hls_time 1 -hls_playlist_type vod " + segments);
}

std::string TestMedia::hlsWithAudioRenditions(const std::string& folder, double seconds) {
    std::string d = std::to_string(seconds);
    // The two pitches let a test tell which rendition is playing.
    for (const auto& [language, frequency] : {std::pair<const char*, int>{"en", 440}, {"fr", 660}}) {
        std::string sub = folder + "/" + language;
        // The folder has to exist first, since ffmpeg does not create it for the segments.
        if (!run("mkdir -p " + quoted(sub))) return "";
        if (make(sub, "media.m3u8",
                 "-f lavfi -i sine=frequency=" + std::to_string(frequency) + ":duration=" + d +
                     " -c:a aac -f hls -hls_time 1 -hls_playlist_type vod -hls_segment_filename " +
                     quoted(sub + "/seg%d.ts"))
                .empty())
            return "";
    }
    // The URIs are relative to the master playlist. The variant points at the English playlist
    // itself, so its CODECS names AAC alone.
    return writeMaster(folder, "AUDIO", "aud", true, {{"en", "English", "en/media.m3u8"}, {"fr", "Français", "fr/media.m3u8"}},
                       "#EXT-X-STREAM-INF:BANDWIDTH=140000,CODECS=\"mp4a.40.2\",AUDIO=\"aud\"\nen/media.m3u8\n");
}

std::string TestMedia::hlsWithSubtitleRenditions(const std::string& folder, double seconds) {
    // Writes media.m3u8 and its segments, which the variant below refers to.
    if (hls(folder, seconds).empty()) return "";
    for (const auto& [language, text] : {std::pair<const char*, const char*>{"en", "Hello"}, {"fr", "Bonjour"}}) {
        const std::string sub = folder + "/" + language;
        if (!run("mkdir -p " + quoted(sub))) return "";
        // The cues' clock starts at ffmpeg's first timestamp (1.4 s in 90 kHz ticks).
        if (!writeText(sub + "/subs.vtt", std::string("WEBVTT\nX-TIMESTAMP-MAP=MPEGTS:126000,LOCAL:00:00:00.000\n\n"
                                                       "00:00:00.000 --> 00:10:00.000\n") +
                                               text + "\n") ||
            !writeText(sub + "/subs.m3u8", "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" +
                                               std::to_string(int(seconds) + 1) + "\n#EXT-X-PLAYLIST-TYPE:VOD\n#EXTINF:" +
                                               std::to_string(seconds) + ",\nsubs.vtt\n#EXT-X-ENDLIST\n"))
            return "";
    }
    // Neither is the default: a default subtitle rendition would show unasked.
    return writeMaster(folder, "SUBTITLES", "subs", false,
                       {{"en", "English", "en/subs.m3u8"}, {"fr", "Français", "fr/subs.m3u8"}},
                       "#EXT-X-STREAM-INF:BANDWIDTH=300000,CODECS=\"avc1.42e00a,mp4a.40.2\",SUBTITLES=\"subs\"\n"
                       "media.m3u8\n");
}

std::string TestMedia::mkvWithChoices(const std::string& folder, const std::string& name) {
    std::string chapters = chaptersFile(folder, name, {{0, 1000, "Opening"}, {1000, 2000, "Second"}});
    std::string subtitles = folder + "/" + name + ".srt";
    if (FILE* f = std::fopen(subtitles.c_str(), "w")) {
        std::fputs("1\n00:00:00,000 --> 00:00:01,500\nHello\n", f);
        std::fclose(f);
    }
    // The -map numbers follow the order of the inputs: 0 picture, 1 and 2 the sines, 3 subtitles,
    // 4 chapters. An input added or moved shifts them, and -map_metadata and -map_chapters with
    // them.
    return make(folder, name,
                "-f lavfi -i testsrc=size=160x120:rate=25:duration=2 -f lavfi -i sine=frequency=440:duration=2"
                " -f lavfi -i sine=frequency=660:duration=2 -i " + quoted(subtitles) + " -i " + quoted(chapters) +
                " -map 0:v -map 1:a -map 2:a -map 3:s -map_metadata 4 -map_chapters 4 -c:v libx264 -preset ultrafast"
                " -pix_fmt yuv420p -c:a aac -c:s srt -metadata:s:a:0 language=eng -metadata:s:a:1 language=fra"
                " -metadata:s:s:0 language=eng");
}

std::string TestMedia::mkvWithSubtitle(const std::string& folder, const std::string& name, double seconds,
                                       const std::string& text) {
    const std::string subtitles = folder + "/" + name + ".srt";
    // Whole milliseconds, split below into SRT's hours, minutes, seconds and thousandths: 3661.5 s
    // is 3661500, which prints as 01:01:01,500.
    const int end = int(seconds * 1000);
    char cue[128];
    std::snprintf(cue, sizeof cue, "1\n00:00:00,000 --> %02d:%02d:%02d,%03d\n", end / 3600000, end / 60000 % 60,
                  end / 1000 % 60, end % 1000);
    // A blank line ends an SRT cue, so `text` should hold none.
    if (!writeText(subtitles, cue + text + "\n")) return "";
    const std::string d = std::to_string(seconds);
    return make(folder, name,
                "-f lavfi -i color=c=black:size=320x240:rate=25:duration=" + d + " -i " + quoted(subtitles) +
                    " -map 0:v -map 1:s -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:s srt"
                    " -metadata:s:s:0 language=eng");
}

std::string TestMedia::mp4WithChapters(const std::string& folder, const std::string& name) {
    std::string chapters = chaptersFile(folder, name, {{0, 1200, "Intro"}, {1200, 2000, "Main part"}});
    // The chapter file is input 2 here, after picture and sound, and gives only metadata and
    // chapters, no stream.
    return make(folder, name,
                "-f lavfi -i testsrc=size=160x120:rate=25:duration=2 -f lavfi -i sine=frequency=440:duration=2 -i " +
                    quoted(chapters) + " -map 0:v -map 1:a -map_metadata 2 -map_chapters 2 -c:v libx264 -preset ultrafast"
                    " -pix_fmt yuv420p -c:a aac");
}

}  // namespace vtest
