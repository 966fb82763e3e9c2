#pragma once

#include <string>

// The master playlist of the playlist tests' title: English subtitles, AAC English 96 kbit/s and
// AC-3 English 192 kbit/s, video of profile 12 at 1750 (720p) and 3000 (1080p) kbit/s, a CDN
// measured at 3000 kbit/s and the built-in figures (1.5, 1.0, 0.3, a 1750 kbit/s cap).
// `audioDefault` is what both audio renditions say: YES when the AAC track is the default.
inline std::string standardMasterPlaylist(bool audioDefault) {
    const std::string isDefault = audioDefault ? "YES" : "NO";
    return "#EXTM3U\n#EXT-X-VERSION:6\n#EXT-X-INDEPENDENT-SEGMENTS\n\n"
           "#EXT-X-MEDIA:TYPE=SUBTITLES,GROUP-ID=\"subs\",NAME=\"English\",DEFAULT=NO,AUTOSELECT=YES,FORCED=NO,"
           "LANGUAGE=\"en\",URI=\"dzhls://127.0.0.1/webvtt_en_70001042.m3u8\"\n"
           "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"mp4a.40.5\",LANGUAGE=\"en\",NAME=\"English\",DEFAULT=" +
           isDefault +
           ",AUTOSELECT=YES,URI=\"dzhls://127.0.0.1/audio_en_96000_70001043.m3u8\"\n"
           "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"ac-3\",LANGUAGE=\"en\",NAME=\"English\",DEFAULT=" +
           isDefault +
           ",AUTOSELECT=YES,URI=\"dzhls://127.0.0.1/audio_en_192000_70001044.m3u8\"\n"
           "\n"
           "#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=787500,CODECS=\"avc1.4d001f\",RESOLUTION=1280x720,"
           "URI=\"dzhls://127.0.0.1/videoiframe_1750000_70001045.m3u8\"\n"
           "#EXT-X-STREAM-INF:BANDWIDTH=3009000,AVERAGE-BANDWIDTH=2134000,AUDIO=\"ac-3\",RESOLUTION=1280x720,"
           "CODECS=\"avc1.4d001f,ac-3\",SUBTITLES=\"subs\"\n"
           "dzhls://127.0.0.1/video_1750000_70001045.m3u8\n"
           "#EXT-X-STREAM-INF:BANDWIDTH=2721000,AVERAGE-BANDWIDTH=1846000,AUDIO=\"mp4a.40.5\",RESOLUTION=1280x720,"
           "CODECS=\"avc1.4d001f,mp4a.40.5\",SUBTITLES=\"subs\"\n"
           "dzhls://127.0.0.1/video_1750000_70001045.m3u8\n"
           "#EXT-X-I-FRAME-STREAM-INF:BANDWIDTH=1350000,CODECS=\"avc1.4d001f\",RESOLUTION=1920x1080,"
           "URI=\"dzhls://127.0.0.1/videoiframe_3000000_70001046.m3u8\"\n"
           "#EXT-X-STREAM-INF:BANDWIDTH=4884000,AVERAGE-BANDWIDTH=3384000,AUDIO=\"ac-3\",RESOLUTION=1920x1080,"
           "CODECS=\"avc1.4d001f,ac-3\",SUBTITLES=\"subs\"\n"
           "dzhls://127.0.0.1/video_3000000_70001046.m3u8\n"
           "#EXT-X-STREAM-INF:BANDWIDTH=4596000,AVERAGE-BANDWIDTH=3096000,AUDIO=\"mp4a.40.5\",RESOLUTION=1920x1080,"
           "CODECS=\"avc1.4d001f,mp4a.40.5\",SUBTITLES=\"subs\"\n"
           "dzhls://127.0.0.1/video_3000000_70001046.m3u8\n";
}
