#pragma once

#include "platform/media/MediaLoadContext.h"
#include "platform/media/MediaPipeline.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

typedef struct _GstElement GstElement;
typedef struct _GstMessage GstMessage;
typedef struct _GstObject GstObject;
typedef struct _GstPad GstPad;
typedef struct _GstSample GstSample;
typedef struct _GSource GSource;

namespace pf {

class Notification;

// A player item's engine on GStreamer's playbin: the item's URL with the asset's header fields
// and cookies on every source, audio to the shared sink choice, video to a null sink unless a
// layer asks for frames, with the subtitles drawn into them in the user's caption style; audio
// levelled and given the sample depth the audio session asks for. Bus messages arrive on the audio thread and are handed to the main
// thread, where the client hears of them.
class GstMediaPipeline final : public MediaPipeline {
public:
    GstMediaPipeline(PFPlayerItem* item, MediaPipelineClient* client);

    void detach() override;
    void prepare() override;
    void setRate(double rate) override;
    MediaTime currentTime() const override;
    void seekToTime(MediaTime time, MediaTime toleranceBefore, MediaTime toleranceAfter) override;
    void setVolume(float volume) override;
    void setMuted(bool muted) override;
    void selectTrack(const std::string& mediaType, int index) override;
    void setPlaybackEndTime(MediaTime end) override;

    // Where video frames go: a sink element the caller made (an appsink of a layer); null for
    // the null sink. Takes effect before prepare().
    void setVideoSink(GstElement* sink);
    // Where audio goes in place of the shared sink choice; takes effect before prepare().
    void setAudioSink(GstElement* sink);
    Ref<MediaLoadContext> loadContext() const override { return _loadContext; }
    void selectRendition(const std::string& type, const std::string& groupID, const std::string& url) override;
    // Opens the stream again (what playbin reads only when it opens) and goes on from where
    // playback was once it has prerolled; `whileStopped` runs between the two.
    void reopenAtPosition(const std::function<void()>& whileStopped = nullptr);
    int64_t droppedVideoFrames() const override;
    void loudnessChanged() override { applyOutputSettings(); }

private:
    ~GstMediaPipeline() override;

    struct BusContext;
    struct FrameSlot;
    struct SubtitleCues;
    // Takes the subtitle stream's cues, which the frames are drawn with.
    GstElement* makeTextSink();
    static void takeCue(const std::shared_ptr<SubtitleCues>& cues, GstSample* sample);
    struct OutputFilter;
    // The audio on its way to the output: levelled by the item's gain, then given the sample
    // depth the audio session asks for.
    GstElement* makeOutputFilter();
    void applyOutputSettings();
    void outputSettingsChanged(Notification*) { applyOutputSettings(); }
    GstElement* makeFrameSink();
    static void takeFrame(const std::shared_ptr<FrameSlot>& slot, GstSample* sample);
    // The latest picture drawn again with the captions of its time, as they are now: a
    // paused picture follows the caption style and the cues.
    void redrawCaptions();
    void captionStyleChanged(Notification*) { redrawCaptions(); }
    static int onBusMessage(void* bus, GstMessage* message, void* data);
    void handleMessage(int type, int percent, Ref<Error> error, bool outputLost, GstObject* source);
    // Marks the inputs of each element that buffers as their streams end (see inputsEnded).
    static void watchInputs(GstElement* element, const Weak<GstMediaPipeline>& pipeline);
    static void watchInputPad(GstPad* pad, const Weak<GstMediaPipeline>& pipeline);
    void inputsMayHaveEnded();
    void takeBufferingLevel(int percent);
    void setBufferingSource(GstObject* source);
    void becomeReady();
    void applyState();

    MediaPipelineClient* _client;
    PFPlayerItem* _item;  // the owner; cleared with the client
    std::shared_ptr<OutputFilter> _output;
    std::shared_ptr<SubtitleCues> _cues;  // made with the engine
    std::shared_ptr<FrameSlot> _frames;    // the frame sink's, while it is the engine's own
    Ref<MediaLoadContext> _loadContext;
    GstElement* _playbin = nullptr;
    GSource* _watch = nullptr;
    bool _ready = false;
    bool _buffering = false;  // held paused until the buffer refills
    GstObject* _bufferingSource = nullptr;  // the element whose refill the hold waits for
    double _rate = 0;
    double _segmentRate = 1;
    bool _seeking = false;
    // Opening again on another rendition: where to go on once prerolled.
    std::optional<long long> _reopenPosition;
    // Where playback was when the rendition changed, answered as the time until the stream
    // opened again has been put back there: the rebuilt stream reads 0 before that.
    std::optional<long long> _heldPosition;
    bool _reopenSeeking = false;  // the seek back after opening again is under way
    bool _prepared = false;
    std::string _uri;  // the stream's address, as playbin was given it
    long long _endTime = -1;  // nanoseconds; -1 for the media's own end
    bool seekFrom(long long position, int flags);
    void finishSeek();
    // The time playback is at: the held position, else the stream's; nullopt when unknown.
    std::optional<long long> playbackPosition() const;  // tells the client of a seek it asked for, once
    // Frames left out by elements before the sink (decoders answering lateness), by element.
    std::map<std::string, int64_t> _upstreamDrops;
};

}  // namespace pf
