#pragma once

#include <cstdint>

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

    virtual ~IMediaControl() = default;
    // The playback engine behind a media control; the engine itself answers null.
    virtual IMediaControl* getInternalMediaControl() = 0;
};

}  // namespace duzuraz::mediacontrol
