#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace duzuraz::mediacontrol {

// The media control as the rest of the client reaches it. Only the operation the download path
// needs stands here so far; the media control items add the others before it.
class IMediaControl {
public:
    // How an audio track serves the viewer.
    enum AudioTrackType : int32_t {
        UNKNOWN = -1,
        PRIMARY = 0,
        COMMENTARY = 1,
        ASSISTIVE = 2,
    };
    // The kind of a stream of a title.
    enum StreamType : int32_t {
        AUDIO = 0,
        VIDEO = 1,
        TIMED_TEXT = 2,
    };

    // An audio track of a title as the player offers it. Codec: -1 other, 0 WMA, 1 Ogg Vorbis,
    // 2 AAC, 3 Dolby Digital (Plus).
    struct AudioTrackInfo {
        std::string bcp47, iso6391, iso6392, description;
        AudioTrackType type = UNKNOWN;
        int32_t codec = -1;
        int32_t numChannels = 0;
        bool isNative = false;
        std::string trackId;
        std::vector<std::string> disallowedTimedTextTrackIds;
    };
    // A subtitle track of a title. Type: 0 subtitles, 1 closed captions, -1 other.
    struct SubtitleTrackInfo {
        std::string bcp47, iso6391, iso6392, description;
        int32_t type = -1;
        bool canRender = false;
        std::string trackId;
    };

    virtual ~IMediaControl() = default;
    // The playback engine behind a media control; the engine itself answers null.
    virtual IMediaControl* getInternalMediaControl() = 0;
};

}  // namespace duzuraz::mediacontrol
