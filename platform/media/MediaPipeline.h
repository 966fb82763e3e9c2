#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/media/MediaTime.h"

#include <functional>
#include <string>
#include <vector>

class PFPlayerItem;

namespace pf {

class Image;
class MediaLoadContext;

// One stream of an opened item, as the pipeline found it.
struct MediaTrackInfo {
    std::string mediaType;  // "soun", "vide", "sbtl", "text"
    std::string formatSubType;  // a four-character code where one is known ("mp4a", "avc1" …)
    std::string languageCode;
    bool enabled = true;
    int width = 0, height = 0;  // of a video stream's pictures, 0 when unknown
};

// What a pipeline tells its item, always on the main thread.
class MediaPipelineClient {
public:
    virtual void pipelineDidBecomeReady(MediaTime duration, std::vector<MediaTrackInfo> tracks,
                                        bool seekable) = 0;
    virtual void pipelineDidFail(Ref<Error> error) = 0;
    virtual void pipelineDidReachEnd() = 0;
    // Buffering of a streamed item: how full the buffer is, 0 to 100.
    virtual void pipelineBufferingChanged(int percent) = 0;
    virtual void pipelineDurationChanged(MediaTime duration) = 0;
    virtual void pipelineSeekDidFinish() = 0;
    // The item's loads noted a transfer or read a playlist (loadContext() has the details).
    virtual void pipelineLoadsChanged() {}
    // A video frame to show, the latest only when frames come faster than they are taken.
    virtual void pipelineDidProduceFrame(Ref<Image> frame) {}

protected:
    ~MediaPipelineClient() = default;
};

// The engine under one player item: opens its URL, prerolls, plays at a rate, seeks. The item
// owns it; the client pointer is cleared by detach() before the item goes, and no call reaches
// the client after that.
class MediaPipeline : public Object {
public:
    virtual void detach() = 0;
    // Opens and prerolls, paused. Ready or failed comes back through the client.
    virtual void prepare() = 0;
    // 0 pauses; 1 plays; other rates play faster, slower or backwards where the media allows.
    virtual void setRate(double rate) = 0;
    virtual MediaTime currentTime() const = 0;
    // Exact when both tolerances are zero, else the nearest key frame within them.
    virtual void seekToTime(MediaTime time, MediaTime toleranceBefore, MediaTime toleranceAfter) = 0;
    virtual void setVolume(float volume) = 0;
    virtual void setMuted(bool muted) = 0;
    // Plays the index-th stream of a kind ("soun", "sbtl"); -1 for subtitles turns them off.
    virtual void selectTrack(const std::string& mediaType, int index) {}
    // Plays the rendition of a master playlist's group (type "AUDIO", or "SUBTITLES", then also
    // drawn) whose playlist is at `url`: before the item opens, from the start; later, from
    // where playback is.
    virtual void selectRendition(const std::string& type, const std::string& groupID, const std::string& url) {}
    // Playing forward ends there (the item's end comes early); an invalid time for none.
    virtual void setPlaybackEndTime(MediaTime end) {}
    // The item's loudness media kind or its normalisation changed: its levelling follows.
    virtual void loudnessChanged() {}
    // Video frames the engine decoded late and left out, counted from the start; -1 when it
    // does not know (no video, or no output that counts them).
    virtual int64_t droppedVideoFrames() const { return -1; }
    // What the item's loads learnt (transfers, playlist facts); null for a source of its own.
    virtual Ref<MediaLoadContext> loadContext() const;

    // Makes the engine for an item; tests put a scripted one in place.
    using Factory = std::function<Ref<MediaPipeline>(PFPlayerItem* item, MediaPipelineClient* client)>;
    static Ref<MediaPipeline> make(PFPlayerItem* item, MediaPipelineClient* client);
    // Left empty on the box: a test's scripted engine stands in here. An empty factory restores the GStreamer one.
    static void setFactory(Factory factory);

protected:
    ~MediaPipeline() override = default;
};

}  // namespace pf
