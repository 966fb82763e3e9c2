#include "platform/media/GstMediaPipeline.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/media/AudioSession.h"
#include "platform/media/CaptionDrawing.h"
#include "platform/media/MediaCaps.h"
#include "platform/media/MediaRuntime.h"
#include "platform/media/MediaTransferError.h"
#include "platform/media/MediaLoadContext.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFURLAsset.h"
#include "platform/services/KRXMediaAccessibility.h"

#include <gst/app/gstappsink.h>
#include <gst/base/gstbasesink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace pf {

namespace {

std::mutex& factoryMutex() {
    static std::mutex mutex;
    return mutex;
}

MediaPipeline::Factory& factory() {
    static MediaPipeline::Factory f;
    return f;
}

MediaTime fromClockTime(gint64 ns) { return MediaTime::make(ns, 1000000000); }

// The picture size the `index`th video pad negotiated, when it has.
void videoSizeOfPad(GstElement* playbin, const char* padSignal, gint index, int* width, int* height) {
    GstPad* pad = nullptr;
    g_signal_emit_by_name(playbin, padSignal, index, &pad);
    if (!pad) return;
    if (GstCaps* caps = gst_pad_get_current_caps(pad)) {
        if (const GstStructure* s = gst_caps_get_size(caps) ? gst_caps_get_structure(caps, 0) : nullptr) {
            gst_structure_get_int(s, "width", width);
            gst_structure_get_int(s, "height", height);
        }
        gst_caps_unref(caps);
    }
    gst_object_unref(pad);
}

gint64 toClockTime(const MediaTime& time) {
    double seconds = time.seconds();
    return seconds <= 0 ? 0 : gint64(seconds * 1e9 + 0.5);
}

// The sources that load over the network: the box's own and the stock HTTP ones.
bool isNetworkSource(const char* factory) {
    return std::strcmp(factory, "pfurlsrc") == 0 || g_str_has_suffix(factory, "httpsrc");
}

Ref<Error> errorFromMessage(GstMessage* message) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    int64_t code = PFMediaErrorDecode;
    std::string why = error ? error->message : "an unknown failure";
    if (error && error->domain == GST_RESOURCE_ERROR) {
        code = PFMediaErrorCannotOpen;
        const char* from = GST_OBJECT_NAME(GST_MESSAGE_SRC(message));
        GstElementFactory* f = GST_IS_ELEMENT(GST_MESSAGE_SRC(message))
                                   ? gst_element_get_factory(GST_ELEMENT(GST_MESSAGE_SRC(message)))
                                   : nullptr;
        if (f && g_str_has_suffix(GST_OBJECT_NAME(f), "httpsrc")) code = PFMediaErrorNetwork;
        (void)from;
        if (f && isNetworkSource(GST_OBJECT_NAME(f))) {
            bool answered = error->code != GST_RESOURCE_ERROR_OPEN_READ && error->code != GST_RESOURCE_ERROR_READ;
            Ref<Error> transfer = mediaTransferError(answered, "The media cannot be played: " + why);
            if (transfer->domain() != PFMediaErrorDomain) {
                g_error_free(error);
                return transfer;
            }
        }
    } else if (error && error->domain == GST_STREAM_ERROR &&
               (error->code == GST_STREAM_ERROR_CODEC_NOT_FOUND || error->code == GST_STREAM_ERROR_TYPE_NOT_FOUND ||
                error->code == GST_STREAM_ERROR_WRONG_TYPE)) {
        code = PFMediaErrorNotPlayable;
    } else if (error && error->domain == GST_CORE_ERROR && error->code == GST_CORE_ERROR_MISSING_PLUGIN) {
        code = PFMediaErrorNotPlayable;
    }
    if (error) g_error_free(error);
    return Error::withDescription(PFMediaErrorDomain, code, "The media cannot be played: " + why);
}

// Set on a sink pad of an element that buffers when its stream's end arrives there, before the
// element itself takes the end in; cleared when a new stream starts on the pad or it is flushed.
constexpr const char* kInputEnded = "pf-input-ended";
constexpr const char* kWatched = "pf-input-watched";  // on the elements and pads so marked

// Whether every input of an element has ended. Such an element fills no further, so a level
// under full it reports then is no refill to wait for: the multiqueue, set to buffer just as the
// last of its inputs ends, can report a level it left behind (0 %) and then none again, and a
// hold on that report never ends.
bool inputsEnded(GstObject* object) {
    if (!object || !GST_IS_ELEMENT(object)) return false;
    struct Count {
        int pads = 0, ended = 0;
    } count;
    gst_element_foreach_sink_pad(
        GST_ELEMENT(object),
        [](GstElement*, GstPad* pad, gpointer data) -> gboolean {
            auto* c = static_cast<Count*>(data);
            ++c->pads;
            c->ended += g_object_get_data(G_OBJECT(pad), kInputEnded) != nullptr;
            return TRUE;
        },
        &count);
    return count.pads > 0 && count.ended == count.pads;
}

}  // namespace

Ref<MediaPipeline> MediaPipeline::make(PFPlayerItem* item, MediaPipelineClient* client) {
    Factory f;
    {
        std::lock_guard lock(factoryMutex());
        f = factory();
    }
    if (f) return f(item, client);
    return pf::make<GstMediaPipeline>(item, client);
}

Ref<MediaLoadContext> MediaPipeline::loadContext() const { return nullptr; }

void MediaPipeline::setFactory(Factory f) {
    std::lock_guard lock(factoryMutex());
    factory() = std::move(f);
}

struct GstMediaPipeline::BusContext {
    Weak<GstMediaPipeline> pipeline;
};

// The subtitle cues the text stream brought, by stream time; the frames are drawn with the
// ones they fall in. Filled on the text output's thread, read on the video output's.
struct GstMediaPipeline::SubtitleCues {
    struct Cue {
        gint64 start, end;
        std::string text;
    };
    std::mutex mutex;
    std::vector<Cue> cues;  // by start
    gint64 pictureTime = -1;  // of the latest picture
    Weak<GstMediaPipeline> pipeline;

    void add(gint64 start, gint64 end, std::string text) {
        std::lock_guard lock(mutex);
        // A seek sends the cues after it again.
        for (const Cue& cue : cues)
            if (cue.start == start && cue.text == text) return;
        // A cue that comes after the picture it belongs to (a paused one) has it drawn again.
        if (start <= pictureTime && pictureTime < end)
            RunLoop::performOnMainThread([weak = pipeline] {
                if (auto self = weak.strongRef()) self->redrawCaptions();
            });
        // Those long past go, so that a long stream's cues do not pile up.
        std::erase_if(cues, [&](const Cue& cue) { return cue.end < start - 60 * GST_SECOND; });
        Cue cue{start, end, std::move(text)};
        cues.insert(std::upper_bound(cues.begin(), cues.end(), cue,
                                     [](const Cue& a, const Cue& b) { return a.start < b.start; }),
                    std::move(cue));
    }
    void clear() {
        std::lock_guard lock(mutex);
        cues.clear();
    }
    // The lines to show at `time`, the earliest cue's first; `picture` when that is the time of
    // the latest picture.
    std::vector<std::string> linesAt(gint64 time, bool picture = false) {
        std::lock_guard lock(mutex);
        if (picture) pictureTime = time;
        std::vector<std::string> lines;
        for (const Cue& cue : cues) {
            if (cue.start > time) break;
            if (time >= cue.end) continue;
            size_t from = 0;
            while (from <= cue.text.size()) {
                size_t to = cue.text.find('\n', from);
                if (to == std::string::npos) to = cue.text.size();
                if (to > from) lines.push_back(cue.text.substr(from, to - from));
                from = to + 1;
            }
        }
        return lines;
    }
};

namespace {

gint64 streamTimeOf(GstSample* sample, GstClockTime time) {
    if (!GST_CLOCK_TIME_IS_VALID(time)) return -1;
    const GstSegment* segment = gst_sample_get_segment(sample);
    guint64 streamTime = segment ? gst_segment_to_stream_time(segment, GST_FORMAT_TIME, time) : time;
    return GST_CLOCK_TIME_IS_VALID(streamTime) ? gint64(streamTime) : -1;
}

// The caption lines drawn into a frame of BGRA (ARGB on big-endian machines) pixels, the way
// the active caption style asks. The frame counts as 720 units high, the height the style's
// sizes are made for.
void drawCaptionLines(const std::vector<std::string>& lines, int width, int height, std::vector<uint32_t>& pixels) {
    if (lines.empty() || width <= 0 || height <= 0) return;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                                   CAIRO_FORMAT_ARGB32, width, height, width * 4);
    cairo_t* cr = cairo_create(surface);
    {
        auto context = make<GraphicsContext>(cr, false);
        const double scale = height / 720.0;
        context->scale(scale, scale);
        const CaptionAppearance look = captionAppearanceOfProfile(KRXMediaAccessibility::activeCaptionProfile());
        const double lineStep = kCaptionBaseFontSize * look.relativeSize * 1.3;
        const double bottom = 720 * 0.95;
        for (size_t i = 0; i < lines.size(); ++i) {
            const double lift = double(lines.size() - 1 - i) * lineStep;
            drawCaption(lines[i], look, *context, Rect{0, 0, width / scale, std::max(0.0, bottom - lift)}, 50);
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace

GstElement* GstMediaPipeline::makeTextSink() {
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!sink) return nullptr;
    _cues->pipeline = Weak<GstMediaPipeline>(this);
    GstCaps* caps = gst_caps_from_string("text/x-raw");
    // Cues are kept as they come, ahead of the pictures; a stream whose first cue is late does
    // not hold the others' start.
    g_object_set(sink, "caps", caps, "sync", FALSE, "async", FALSE, "enable-last-sample", FALSE, nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks{};
    // Paused, the sink holds the cue it has (its preroll); the same cue comes again as a sample
    // once playing, and is kept once.
    callbacks.new_preroll = [](GstAppSink* appsink, gpointer data) -> GstFlowReturn {
        if (GstSample* sample = gst_app_sink_pull_preroll(appsink)) {
            takeCue(*static_cast<std::shared_ptr<SubtitleCues>*>(data), sample);
            gst_sample_unref(sample);
        }
        return GST_FLOW_OK;
    };
    callbacks.new_sample = [](GstAppSink* appsink, gpointer data) -> GstFlowReturn {
        if (GstSample* sample = gst_app_sink_pull_sample(appsink)) {
            takeCue(*static_cast<std::shared_ptr<SubtitleCues>*>(data), sample);
            gst_sample_unref(sample);
        }
        return GST_FLOW_OK;
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new std::shared_ptr<SubtitleCues>(_cues),
                               [](gpointer data) { delete static_cast<std::shared_ptr<SubtitleCues>*>(data); });
    return sink;
}

void GstMediaPipeline::takeCue(const std::shared_ptr<SubtitleCues>& cues, GstSample* sample) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    gint64 start = buffer ? streamTimeOf(sample, GST_BUFFER_PTS(buffer)) : -1;
    GstMapInfo map;
    if (start < 0 || !gst_buffer_map(buffer, &map, GST_MAP_READ)) return;
    const GstStructure* s = gst_caps_get_structure(gst_sample_get_caps(sample), 0);
    const char* format = s ? gst_structure_get_string(s, "format") : nullptr;
    std::string text(reinterpret_cast<const char*>(map.data), map.size);
    gst_buffer_unmap(buffer, &map);
    // A cue that says not how long it lasts stays a few seconds.
    GstClockTime duration = GST_BUFFER_DURATION(buffer);
    gint64 end = start + gint64(GST_CLOCK_TIME_IS_VALID(duration) ? duration : 4 * GST_SECOND);
    text = plainCaptionText(text, !format || std::strcmp(format, "utf8") != 0);
    if (!text.empty()) cues->add(start, end, std::move(text));
}

// The latest decoded frame, waiting for the main thread. Frames that come while one waits
// replace it: a slow main thread shows fewer frames, never older ones.
struct GstMediaPipeline::FrameSlot {
    std::mutex mutex;
    Weak<GstMediaPipeline> pipeline;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool waiting = false;
    std::shared_ptr<SubtitleCues> cues;
    // The latest picture as decoded, and its time: a paused picture is drawn again when the
    // caption style changes or its cue comes after it.
    GstSample* last = nullptr;
    gint64 time = -1;
    bool captioned = false;  // the picture shown has captions drawn in

    ~FrameSlot() {
        if (last) gst_sample_unref(last);
    }
};

// Shared with the streaming thread, which learns the stream's own track gain from its tags.
struct GstMediaPipeline::OutputFilter {
    std::mutex mutex;
    GstElement* volume = nullptr;  // owned
    GstElement* depth = nullptr;   // owned
    bool level = false;
    std::optional<float> itemGain;    // decibels, given by the item
    std::optional<double> streamGain;  // decibels, the current stream's ReplayGain track gain
    int sixteenBit = -1;

    ~OutputFilter() {
        if (volume) gst_object_unref(volume);
        if (depth) gst_object_unref(depth);
    }
    void applyGain() {
        double decibels = 0;
        if (level) decibels = itemGain ? double(*itemGain) : streamGain.value_or(0.0);
        // A tag is outside input: a gain past any a track needs is taken as far as it goes.
        decibels = std::isfinite(decibels) ? std::clamp(decibels, -24.0, 12.0) : 0.0;
        g_object_set(volume, "volume", std::pow(10.0, decibels / 20.0), nullptr);
    }
    void setDepth(bool sixteen) {
        if (int(sixteen) == sixteenBit) return;
        sixteenBit = sixteen;
        // Automatic is the deepest format the output takes, in that order of preference, not
        // whatever the decoder happens to give: which decoder plays a stream is not ours to choose.
        const bool little = G_BYTE_ORDER == G_LITTLE_ENDIAN;
        GstCaps* caps = gst_caps_from_string(
            sixteen ? (little ? "audio/x-raw,format=S16LE" : "audio/x-raw,format=S16BE")
                    : (little ? "audio/x-raw,format=(string){F32LE,S32LE,S24LE,S16LE}"
                              : "audio/x-raw,format=(string){F32BE,S32BE,S24BE,S16BE}"));
        // The filter asks upstream to negotiate again: a playing stream changes depth at once.
        g_object_set(depth, "caps", caps, nullptr);
        gst_caps_unref(caps);
    }
};

GstElement* GstMediaPipeline::makeOutputFilter() {
    GstElement* bin = gst_bin_new(nullptr);
    GstElement* in = gst_element_factory_make("audioconvert", nullptr);
    GstElement* volume = gst_element_factory_make("volume", nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* depth = gst_element_factory_make("capsfilter", nullptr);
    if (!bin || !in || !volume || !convert || !depth) {
        for (GstElement* e : {bin, in, volume, convert, depth})
            if (e) gst_object_unref(gst_object_ref_sink(e));
        return nullptr;
    }
    gst_bin_add_many(GST_BIN(bin), in, volume, convert, depth, nullptr);
    if (!gst_element_link_many(in, volume, convert, depth, nullptr)) {
        gst_object_unref(gst_object_ref_sink(bin));
        return nullptr;
    }
    GstPad* sinkPad = gst_element_get_static_pad(in, "sink");
    GstPad* srcPad = gst_element_get_static_pad(depth, "src");
    gst_element_add_pad(bin, gst_ghost_pad_new("sink", sinkPad));
    gst_element_add_pad(bin, gst_ghost_pad_new("src", srcPad));
    gst_object_unref(srcPad);

    _output = std::make_shared<OutputFilter>();
    _output->volume = GST_ELEMENT(gst_object_ref(volume));
    _output->depth = GST_ELEMENT(gst_object_ref(depth));
    gst_pad_add_probe(
        sinkPad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
        [](GstPad*, GstPadProbeInfo* info, gpointer data) -> GstPadProbeReturn {
            auto& output = **static_cast<std::shared_ptr<OutputFilter>*>(data);
            GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
            if (GST_EVENT_TYPE(event) == GST_EVENT_STREAM_START) {
                // Each track of a queue brings its own gain, or none.
                std::lock_guard lock(output.mutex);
                output.streamGain.reset();
                output.applyGain();
            } else if (GST_EVENT_TYPE(event) == GST_EVENT_TAG) {
                GstTagList* tags = nullptr;
                gst_event_parse_tag(event, &tags);
                gdouble gain = 0;
                if (tags && gst_tag_list_get_double(tags, GST_TAG_TRACK_GAIN, &gain)) {
                    std::lock_guard lock(output.mutex);
                    output.streamGain = gain;
                    output.applyGain();
                }
            }
            return GST_PAD_PROBE_OK;
        },
        new std::shared_ptr<OutputFilter>(_output),
        [](gpointer data) { delete static_cast<std::shared_ptr<OutputFilter>*>(data); });
    gst_object_unref(sinkPad);
    return bin;
}

void GstMediaPipeline::applyOutputSettings() {
    if (!_output) return;
    auto session = AudioSession::sharedInstance();
    std::lock_guard lock(_output->mutex);
    _output->setDepth(!session->isHighQualityOutputEnabled());
    _output->level = _item && session->levelsMediaKind(_item->loudnessInfoMediaKind());
    _output->itemGain = _item ? _item->assignedSoundCheckVolumeNormalization() : std::nullopt;
    _output->applyGain();
}

GstElement* GstMediaPipeline::makeFrameSink() {
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    if (!sink) return nullptr;
    GstCaps* caps = newFrameCaps();
    // Like a display's sink: a frame later than 20 ms is left out (and counted), and lateness
    // is told upstream so that decoders skip frames to catch up.
    g_object_set(sink, "caps", caps, "sync", TRUE, "max-buffers", 1, "drop", TRUE, "enable-last-sample", FALSE, "qos",
                 TRUE, "max-lateness", gint64(20 * GST_MSECOND), nullptr);
    gst_caps_unref(caps);
    auto slot = std::make_shared<FrameSlot>();
    slot->pipeline = Weak<GstMediaPipeline>(this);
    slot->cues = _cues;
    _frames = slot;
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = [](GstAppSink* appsink, gpointer data) -> GstFlowReturn {
        GstSample* sample = gst_app_sink_pull_sample(appsink);
        if (!sample) return GST_FLOW_OK;
        takeFrame(*static_cast<std::shared_ptr<FrameSlot>*>(data), sample);
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    };
    callbacks.new_preroll = [](GstAppSink* appsink, gpointer data) -> GstFlowReturn {
        GstSample* sample = gst_app_sink_pull_preroll(appsink);
        if (!sample) return GST_FLOW_OK;
        takeFrame(*static_cast<std::shared_ptr<FrameSlot>*>(data), sample);
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, new std::shared_ptr<FrameSlot>(slot),
                               [](gpointer data) { delete static_cast<std::shared_ptr<FrameSlot>*>(data); });
    return sink;
}

void GstMediaPipeline::takeFrame(const std::shared_ptr<FrameSlot>& slot, GstSample* sample) {
    std::lock_guard lock(slot->mutex);
    if (!copyFramePixels(sample, &slot->width, &slot->height, &slot->pixels)) return;
    // Subtitles are drawn into the picture in the style the user chose, read for each frame so
    // that a change shows on the next one.
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    slot->time = buffer ? streamTimeOf(sample, GST_BUFFER_PTS(buffer)) : -1;
    if (slot->last) gst_sample_unref(slot->last);
    slot->last = gst_sample_ref(sample);
    std::vector<std::string> lines = slot->cues->linesAt(slot->time, true);
    drawCaptionLines(lines, slot->width, slot->height, slot->pixels);
    slot->captioned = !lines.empty();
    if (slot->waiting) return;
    slot->waiting = true;
    RunLoop::performOnMainThread([weak = slot->pipeline, slot] {
        Ref<GstMediaPipeline> self = weak.strongRef();
        if (!self || !self->_client) return;
        Ref<Image> image;
        {
            std::lock_guard lock(slot->mutex);
            slot->waiting = false;
            if (slot->width > 0 && slot->height > 0)
                image = Image::imageWithPixels(slot->width, slot->height, slot->pixels.data());
        }
        if (image) self->_client->pipelineDidProduceFrame(image);
    });
}

GstMediaPipeline::GstMediaPipeline(PFPlayerItem* item, MediaPipelineClient* client)
    : _client(client), _item(item), _cues(std::make_shared<SubtitleCues>()) {
    MediaRuntime& runtime = MediaRuntime::shared();
    auto* asset = dynamic_cast<PFURLAsset*>(item->asset().get());
    if (!asset) return;
    _playbin = gst_element_factory_make("playbin", nullptr);
    if (!_playbin) return;
    gst_object_ref_sink(_playbin);
    g_signal_connect_data(
        _playbin, "deep-element-added",
        G_CALLBACK(+[](GstBin*, GstBin*, GstElement* element, gpointer data) {
            watchInputs(element, *static_cast<Weak<GstMediaPipeline>*>(data));
        }),
        new Weak<GstMediaPipeline>(this), [](gpointer data, GClosure*) { delete static_cast<Weak<GstMediaPipeline>*>(data); },
        GConnectFlags(0));
    _uri = asset->URL().absoluteString();
    g_object_set(_playbin, "uri", _uri.c_str(), nullptr);
    if (GstElement* audio = runtime.makeAudioSink(true)) g_object_set(_playbin, "audio-sink", audio, nullptr);
    if (GstElement* video = makeFrameSink()) g_object_set(_playbin, "video-sink", video, nullptr);
    NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &GstMediaPipeline::captionStyleChanged, KRXMediaAccessibility::kMACaptionAppearanceSettingsChangedNotification,
        nullptr);
    if (GstElement* text = makeTextSink()) g_object_set(_playbin, "text-sink", text, nullptr);
    if (GstElement* filter = makeOutputFilter()) {
        g_object_set(_playbin, "audio-filter", filter, nullptr);
        applyOutputSettings();
        NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
            this, &GstMediaPipeline::outputSettingsChanged, kAudioSessionOutputSettingsChangedNotification, nullptr);
    }
    _loadContext = asset->makeLoadContext();
    _loadContext->setChangeObserver([weak = Weak<GstMediaPipeline>(this)] {
        RunLoop::performOnMainThread([weak] {
            if (auto self = weak.strongRef(); self && self->_client) self->_client->pipelineLoadsChanged();
        });
    });
    MediaLoadContext::registerContext(_loadContext);

    GstBus* bus = gst_element_get_bus(_playbin);
    _watch = gst_bus_create_watch(bus);
    gst_object_unref(bus);
    auto* context = new BusContext{Weak<GstMediaPipeline>(this)};
    g_source_set_callback(_watch, reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(&onBusMessage)),
                          context, [](gpointer data) { delete static_cast<BusContext*>(data); });
    g_source_attach(_watch, runtime.context());
}

GstMediaPipeline::~GstMediaPipeline() { detach(); }

void GstMediaPipeline::redrawCaptions() {
    if (!_client || !_frames) return;
    Ref<Image> image;
    {
        std::lock_guard lock(_frames->mutex);
        if (!_frames->last) return;
        std::vector<std::string> lines = _cues->linesAt(_frames->time);
        if (lines.empty() && !_frames->captioned) return;
        if (!copyFramePixels(_frames->last, &_frames->width, &_frames->height, &_frames->pixels)) return;
        drawCaptionLines(lines, _frames->width, _frames->height, _frames->pixels);
        _frames->captioned = !lines.empty();
        // A picture on its way to the main thread goes as drawn now.
        if (_frames->waiting) return;
        image = Image::imageWithPixels(_frames->width, _frames->height, _frames->pixels.data());
    }
    if (image) _client->pipelineDidProduceFrame(image);
}

void GstMediaPipeline::detach() {
    _client = nullptr;
    _item = nullptr;
    NotificationCenter::defaultCenter()->removeObserver(this);
    setBufferingSource(nullptr);
    if (_loadContext) {
        _loadContext->setChangeObserver(nullptr);
        MediaLoadContext::unregisterContext(_loadContext.get());
    }
    if (_watch) {
        g_source_destroy(_watch);
        g_source_unref(_watch);
        _watch = nullptr;
    }
    if (_playbin) {
        gst_element_set_state(_playbin, GST_STATE_NULL);
        gst_object_unref(_playbin);
        _playbin = nullptr;
    }
}

void GstMediaPipeline::setVideoSink(GstElement* sink) {
    if (_playbin && sink) g_object_set(_playbin, "video-sink", sink, nullptr);
    _frames = nullptr;  // another sink's pictures are not the engine's to draw again
}

void GstMediaPipeline::setAudioSink(GstElement* sink) {
    if (_playbin && sink) g_object_set(_playbin, "audio-sink", sink, nullptr);
}

void GstMediaPipeline::prepare() {
    if (!_playbin) {
        Ref<GstMediaPipeline> protectedThis(this);
        RunLoop::performOnMainThread([weak = Weak<GstMediaPipeline>(this)] {
            if (auto self = weak.strongRef(); self && self->_client)
                self->_client->pipelineDidFail(Error::withDescription(
                    PFMediaErrorDomain, PFMediaErrorNotPlayable, "The media cannot be played here."));
        });
        return;
    }
    _prepared = true;
    GstStateChangeReturn result = gst_element_set_state(_playbin, GST_STATE_PAUSED);
    // A live source does not preroll; it is ready as soon as it runs.
    if (result == GST_STATE_CHANGE_NO_PREROLL)
        RunLoop::performOnMainThread([weak = Weak<GstMediaPipeline>(this)] {
            if (auto self = weak.strongRef()) self->becomeReady();
        });
}

int GstMediaPipeline::onBusMessage(void*, GstMessage* message, void* data) {
    auto* context = static_cast<BusContext*>(data);
    int type = GST_MESSAGE_TYPE(message);
    int percent = 0;
    Ref<Error> error;
    bool lost = false;
    std::shared_ptr<GstObject> source;
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ASYNC_DONE:
    case GST_MESSAGE_EOS:
    case GST_MESSAGE_DURATION_CHANGED: break;
    case GST_MESSAGE_BUFFERING:
        gst_message_parse_buffering(message, &percent);
        if (GstObject* from = GST_MESSAGE_SRC(message))
            source = std::shared_ptr<GstObject>(GST_OBJECT(gst_object_ref(from)), gst_object_unref);
        break;
    case GST_MESSAGE_ERROR: {
        error = errorFromMessage(message);
        // A failure of the audio output (the sound server went, the device was unplugged) is
        // the output lost, not a fault of the media.
        GstObject* top = GST_MESSAGE_SRC(message);
        while (top && GST_OBJECT_PARENT(top)) top = GST_OBJECT_PARENT(top);
        GstElement* audio = nullptr;
        if (top && g_object_class_find_property(G_OBJECT_GET_CLASS(top), "audio-sink"))
            g_object_get(top, "audio-sink", &audio, nullptr);
        if (audio) {
            GstObject* from = GST_MESSAGE_SRC(message);
            lost = from == GST_OBJECT(audio) || gst_object_has_as_ancestor(from, GST_OBJECT(audio));
            gst_object_unref(audio);
        }
        if (lost) {
            std::string why = error->localizedDescription();
            error = Error::withDescription(PFMediaErrorDomain, PFMediaErrorMediaServicesWereReset,
                                          "The audio output was lost: " + why);
        }
        break;
    }
    case GST_MESSAGE_QOS: {
        // The sink counts its own drops (read when asked); the others are decoders that skipped
        // frames to catch up, each reporting its running total.
        GstObject* from = GST_MESSAGE_SRC(message);
        if (!from || GST_IS_BASE_SINK(from)) return G_SOURCE_CONTINUE;
        GstFormat format;
        guint64 processed = 0, dropped = 0;
        gst_message_parse_qos_stats(message, &format, &processed, &dropped);
        if (format != GST_FORMAT_BUFFERS && format != GST_FORMAT_DEFAULT) return G_SOURCE_CONTINUE;
        gchar* name = gst_object_get_path_string(from);
        std::string element = name ? name : "";
        g_free(name);
        RunLoop::performOnMainThread([weak = context->pipeline, element, dropped] {
            if (auto self = weak.strongRef()) {
                int64_t& count = self->_upstreamDrops[element];
                count = std::max(count, int64_t(dropped));
            }
        });
        return G_SOURCE_CONTINUE;
    }
    default: return G_SOURCE_CONTINUE;
    }
    RunLoop::performOnMainThread([weak = context->pipeline, type, percent, error, lost, source] {
        if (auto self = weak.strongRef()) self->handleMessage(type, percent, error, lost, source.get());
    });
    return G_SOURCE_CONTINUE;
}

void GstMediaPipeline::handleMessage(int type, int percent, Ref<Error> error, bool outputLost, GstObject* source) {
    if (!_client || !_playbin) return;
    Ref<GstMediaPipeline> protectedThis(this);
    switch (type) {
    case GST_MESSAGE_ASYNC_DONE:
        if (_reopenPosition && _ready) {
            // Prerolled on the other rendition: on from where it was, at the rate it had.
            long long position = *_reopenPosition;
            _reopenPosition.reset();
            _reopenSeeking = seekFrom(position, GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
            // Refused, the stream plays from where it opened, and its own position is the time.
            if (!_reopenSeeking) _heldPosition.reset();
            applyState();
            if (!_reopenSeeking) finishSeek();
        } else if (!_ready) {
            _reopenPosition.reset();
            _heldPosition.reset();
            becomeReady();
        } else {
            if (_reopenSeeking) {
                _reopenSeeking = false;
                _heldPosition.reset();
            }
            finishSeek();
        }
        break;
    case GST_MESSAGE_EOS: _client->pipelineDidReachEnd(); break;
    case GST_MESSAGE_ERROR:
        // The session hears first: its users set the output up again before the item's failure.
        if (outputLost) AudioSession::sharedInstance()->mediaServicesWereReset();
        if (_client) _client->pipelineDidFail(error);
        break;
    case GST_MESSAGE_DURATION_CHANGED: {
        gint64 duration = 0;
        if (_ready && gst_element_query_duration(_playbin, GST_FORMAT_TIME, &duration))
            _client->pipelineDurationChanged(fromClockTime(duration));
        break;
    }
    case GST_MESSAGE_BUFFERING:
        if (percent < 100 && inputsEnded(source)) {
            // Its buffer fills no further: no refill to wait for, and no news of another's.
            if (_buffering && source != _bufferingSource) break;
            percent = 100;
        }
        setBufferingSource(percent < 100 ? source : nullptr);
        takeBufferingLevel(percent);
        break;
    default: break;
    }
}

void GstMediaPipeline::takeBufferingLevel(int percent) {
    // Standard GStreamer practice for streams: hold still while the buffer refills.
    bool starved = percent < 100;
    if (starved != _buffering) {
        _buffering = starved;
        applyState();
    }
    if (_ready && _client) _client->pipelineBufferingChanged(percent);
}

void GstMediaPipeline::setBufferingSource(GstObject* source) {
    if (source == _bufferingSource) return;
    if (_bufferingSource) gst_object_unref(_bufferingSource);
    _bufferingSource = source ? GST_OBJECT(gst_object_ref(source)) : nullptr;
}

void GstMediaPipeline::inputsMayHaveEnded() {
    if (!_client || !_buffering || !inputsEnded(_bufferingSource)) return;
    setBufferingSource(nullptr);
    takeBufferingLevel(100);
}

void GstMediaPipeline::watchInputPad(GstPad* pad, const Weak<GstMediaPipeline>& pipeline) {
    // Told of from the thread that adds the pad and from the one that lists its element's pads.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SINK ||
        !g_object_replace_data(G_OBJECT(pad), kWatched, nullptr, GINT_TO_POINTER(1), nullptr, nullptr))
        return;
    gst_pad_add_probe(
        pad, GstPadProbeType(GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM | GST_PAD_PROBE_TYPE_EVENT_FLUSH),
        [](GstPad* pad, GstPadProbeInfo* info, gpointer data) -> GstPadProbeReturn {
            switch (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info))) {
            case GST_EVENT_EOS:
                g_object_set_data(G_OBJECT(pad), kInputEnded, GINT_TO_POINTER(1));
                RunLoop::performOnMainThread([weak = *static_cast<Weak<GstMediaPipeline>*>(data)] {
                    if (auto self = weak.strongRef()) self->inputsMayHaveEnded();
                });
                break;
            case GST_EVENT_STREAM_START:
            case GST_EVENT_FLUSH_STOP: g_object_set_data(G_OBJECT(pad), kInputEnded, nullptr); break;
            default: break;
            }
            return GST_PAD_PROBE_OK;
        },
        new Weak<GstMediaPipeline>(pipeline), [](gpointer data) { delete static_cast<Weak<GstMediaPipeline>*>(data); });
}

void GstMediaPipeline::watchInputs(GstElement* element, const Weak<GstMediaPipeline>& pipeline) {
    // The elements that report buffering levels; a bin passes on what its children report.
    if (GST_IS_BIN(element) || !g_object_class_find_property(G_OBJECT_GET_CLASS(element), "use-buffering")) return;
    // An element is told of again when the bin it is in is put back (the output's, as a stream
    // opens anew).
    if (!g_object_replace_data(G_OBJECT(element), kWatched, nullptr, GINT_TO_POINTER(1), nullptr, nullptr)) return;
    // Pads it makes later (a multiqueue's, one for each stream) first, then the ones it has.
    g_signal_connect_data(
        element, "pad-added",
        G_CALLBACK(+[](GstElement*, GstPad* pad, gpointer data) {
            watchInputPad(pad, *static_cast<Weak<GstMediaPipeline>*>(data));
        }),
        new Weak<GstMediaPipeline>(pipeline), [](gpointer data, GClosure*) { delete static_cast<Weak<GstMediaPipeline>*>(data); },
        GConnectFlags(0));
    gst_element_foreach_sink_pad(
        element,
        [](GstElement*, GstPad* pad, gpointer data) -> gboolean {
            watchInputPad(pad, *static_cast<const Weak<GstMediaPipeline>*>(data));
            return TRUE;
        },
        const_cast<Weak<GstMediaPipeline>*>(&pipeline));
}

void GstMediaPipeline::becomeReady() {
    if (_ready || !_client) return;
    _ready = true;
    gint64 duration = 0;
    MediaTime length = gst_element_query_duration(_playbin, GST_FORMAT_TIME, &duration) && duration > 0
                           ? fromClockTime(duration)
                           : MediaTime::indefinite();
    bool seekable = false;
    GstQuery* query = gst_query_new_seeking(GST_FORMAT_TIME);
    if (gst_element_query(_playbin, query)) {
        gboolean can = FALSE;
        gst_query_parse_seeking(query, nullptr, &can, nullptr, nullptr);
        seekable = can;
    }
    gst_query_unref(query);

    std::vector<MediaTrackInfo> tracks;
    struct Kind {
        const char* count;
        const char* padSignal;
        const char* current;
        const char* type;
    } kinds[] = {{"n-video", "get-video-pad", "current-video", "vide"},
                 {"n-audio", "get-audio-pad", "current-audio", "soun"},
                 {"n-text", "get-text-pad", "current-text", "sbtl"}};
    for (const Kind& kind : kinds) {
        gint count = 0, current = -1;
        g_object_get(_playbin, kind.count, &count, kind.current, &current, nullptr);
        for (gint i = 0; i < count; ++i) {
            MediaTrackInfo info;
            info.mediaType = kind.type;
            info.enabled = i == current;
            if (!std::strcmp(kind.type, "vide")) videoSizeOfPad(_playbin, kind.padSignal, i, &info.width, &info.height);
            tracks.push_back(info);
        }
    }
    if (_endTime >= 0 && seekable) (void)seekFrom(0, GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);  // as above
    _client->pipelineDidBecomeReady(length, std::move(tracks), seekable);
}

int64_t GstMediaPipeline::droppedVideoFrames() const {
    if (!_playbin || !_ready) return -1;
    gint videos = 0;
    g_object_get(_playbin, "n-video", &videos, nullptr);
    if (videos <= 0) return -1;
    GstElement* sink = nullptr;
    g_object_get(_playbin, "video-sink", &sink, nullptr);
    if (!sink) return -1;
    if (GST_IS_BIN(sink)) {
        // A sink of several elements: its last one counts.
        GstElement* inner = nullptr;
        GstIterator* sinks = gst_bin_iterate_sinks(GST_BIN(sink));
        GValue found = G_VALUE_INIT;
        if (gst_iterator_next(sinks, &found) == GST_ITERATOR_OK) {
            inner = GST_ELEMENT(g_value_dup_object(&found));
            g_value_unset(&found);
        }
        gst_iterator_free(sinks);
        gst_object_unref(sink);
        sink = inner;
        if (!sink) return -1;
    }
    int64_t dropped = -1;
    if (GST_IS_BASE_SINK(sink)) {
        GstStructure* stats = nullptr;
        g_object_get(sink, "stats", &stats, nullptr);
        guint64 count = 0;
        if (stats && gst_structure_get_uint64(stats, "dropped", &count)) dropped = int64_t(count);
        if (stats) gst_structure_free(stats);
    }
    gst_object_unref(sink);
    if (dropped < 0) return -1;
    for (const auto& [element, count] : _upstreamDrops) dropped += count;
    return dropped;
}

void GstMediaPipeline::selectRendition(const std::string& type, const std::string& groupID, const std::string& url) {
    if (!_loadContext) return;
    if (type == "SUBTITLES") {
        // The main stream's demuxer shows no subtitle rendition: the chosen one's playlist is
        // playbin's subtitle stream, read through this source like the rest, and drawn.
        const bool changed = _loadContext->setChosenRendition(type, groupID, url);
        if (!_playbin) return;
        guint flags = 0;
        g_object_get(_playbin, "flags", &flags, nullptr);
        g_object_set(_playbin, "flags", flags | 0x4, nullptr);
        if (!changed) return;
        _cues->clear();
        // Before the item opens it opens with it. Later playbin takes it only for a stream it
        // opens anew: stopped, it is given its address again with the subtitles'.
        if (!_prepared) {
            g_object_set(_playbin, "suburi", url.c_str(), nullptr);
            return;
        }
        reopenAtPosition([&] { g_object_set(_playbin, "uri", _uri.c_str(), "suburi", url.c_str(), nullptr); });
        return;
    }
    if (!_loadContext->setChosenRendition(type, groupID, url)) return;
    // Master playlist not yet read: it will be read with the choice.
    if (!_playbin || !_prepared || _loadContext->playlistFacts().bandwidths.empty()) return;
    reopenAtPosition();
}

void GstMediaPipeline::reopenAtPosition(const std::function<void()>& whileStopped) {
    // Playbin reads the master playlist and its subtitle address once, when it opens: it opens
    // again, and the source reads the master anew with the chosen rendition in place of the
    // variant's playlist.
    long long position = _ready ? playbackPosition().value_or(0) : 0;
    _reopenPosition = position;
    _reopenSeeking = false;
    if (_ready) _heldPosition = position;
    gst_element_set_state(_playbin, GST_STATE_READY);
    if (whileStopped) whileStopped();
    gst_element_set_state(_playbin, GST_STATE_PAUSED);
}

void GstMediaPipeline::applyState() {
    if (!_playbin) return;
    gst_element_set_state(_playbin, _rate != 0 && !_buffering ? GST_STATE_PLAYING : GST_STATE_PAUSED);
}

void GstMediaPipeline::setRate(double rate) {
    if (!_playbin) return;
    if (rate != 0 && rate != _segmentRate && _ready) {
        long long position = playbackPosition().value_or(0);
        double previous = _segmentRate;
        _segmentRate = rate;
        bool ok = seekFrom(position, GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
        if (!ok) _segmentRate = previous;
    }
    _rate = rate;
    applyState();
}

// A switch during a switch, or a rate change, goes on from where playback was too.
std::optional<long long> GstMediaPipeline::playbackPosition() const {
    if (_heldPosition) return _heldPosition;
    gint64 position = 0;
    if (!_playbin || !gst_element_query_position(_playbin, GST_FORMAT_TIME, &position)) return std::nullopt;
    return position;
}

MediaTime GstMediaPipeline::currentTime() const {
    std::optional<long long> position = playbackPosition();
    return position ? fromClockTime(*position) : MediaTime::invalid();
}

void GstMediaPipeline::seekToTime(MediaTime time, MediaTime before, MediaTime after) {
    if (!_playbin) return;
    if (_reopenPosition && _ready) {
        // Still opening on another rendition: it goes on from the asked time instead, and the
        // seek finishes when that does.
        _reopenPosition = toClockTime(time);
        _heldPosition = _reopenPosition;
        _seeking = true;
        return;
    }
    // A seek supersedes the one back after a rendition switch; the stream's position is the time.
    _heldPosition.reset();
    _reopenSeeking = false;
    bool exact = before == MediaTime::zero() && after == MediaTime::zero();
    int flags = GST_SEEK_FLAG_FLUSH | (exact ? GST_SEEK_FLAG_ACCURATE : GST_SEEK_FLAG_KEY_UNIT | GST_SEEK_FLAG_SNAP_NEAREST);
    bool ok = seekFrom(toClockTime(time), flags);
    if (!ok) {
        RunLoop::performOnMainThread([weak = Weak<GstMediaPipeline>(this)] {
            if (auto self = weak.strongRef(); self && self->_client) self->_client->pipelineSeekDidFinish();
        });
        return;
    }
    _seeking = true;
}

void GstMediaPipeline::finishSeek() {
    if (!_seeking || !_client) return;
    _seeking = false;
    _client->pipelineSeekDidFinish();
}

// One place builds every seek: forward segments stop at the end time, reverse ones play from
// the position back to the start.
bool GstMediaPipeline::seekFrom(long long position, int flags) {
    auto seekFlags = GstSeekFlags(flags);
    if (_segmentRate > 0)
        return gst_element_seek(_playbin, _segmentRate, GST_FORMAT_TIME, seekFlags, GST_SEEK_TYPE_SET, position,
                                _endTime >= 0 ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_NONE,
                                _endTime >= 0 ? _endTime : gint64(GST_CLOCK_TIME_NONE));
    return gst_element_seek(_playbin, _segmentRate, GST_FORMAT_TIME, seekFlags, GST_SEEK_TYPE_SET, 0, GST_SEEK_TYPE_SET,
                            position);
}

void GstMediaPipeline::setPlaybackEndTime(MediaTime end) {
    long long endTime = end.isNumeric() ? toClockTime(end) : -1;
    if (endTime == _endTime) return;
    _endTime = endTime;
    if (!_playbin || !_ready) return;
    (void)seekFrom(playbackPosition().value_or(0), GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);  // a refused seek plays to the media's end
}

void GstMediaPipeline::setVolume(float volume) {
    if (_playbin) g_object_set(_playbin, "volume", double(volume), nullptr);
}

void GstMediaPipeline::setMuted(bool muted) {
    if (_playbin) g_object_set(_playbin, "mute", gboolean(muted), nullptr);
}

}  // namespace pf

namespace pf {

void GstMediaPipeline::selectTrack(const std::string& mediaType, int index) {
    if (!_playbin) return;
    if (mediaType == "soun" && index >= 0) {
        g_object_set(_playbin, "current-audio", index, nullptr);
    } else if (mediaType == "sbtl") {
        // Playbin's third flag bit draws subtitles; without a stream to draw it is cleared.
        guint flags = 0;
        g_object_get(_playbin, "flags", &flags, nullptr);
        flags = index >= 0 ? (flags | 0x4) : (flags & ~0x4u);
        g_object_set(_playbin, "flags", flags, nullptr);
        // Cues of the stream left or turned off are not drawn any more.
        _cues->clear();
        redrawCaptions();
        if (index >= 0) g_object_set(_playbin, "current-text", index, nullptr);
    }
}

}  // namespace pf
