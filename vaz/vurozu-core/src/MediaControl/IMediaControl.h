#pragma once

namespace duzuraz::mediacontrol {

// The media control as the rest of the client reaches it. Only the operation the download path
// needs stands here so far; the media control items add the others before it.
class IMediaControl {
public:
    virtual ~IMediaControl() = default;
    // The playback engine behind a media control; the engine itself answers null.
    virtual IMediaControl* getInternalMediaControl() = 0;
};

}  // namespace duzuraz::mediacontrol
