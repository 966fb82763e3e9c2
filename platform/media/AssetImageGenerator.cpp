#include "platform/media/AssetImageGenerator.h"

#include "platform/graphics/Image.h"
#include "platform/media/MediaCaps.h"
#include "platform/media/MediaLoadContext.h"
#include "platform/media/MediaRuntime.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFURLAsset.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <vector>

namespace pf {

namespace {

// Opening and seeking a file or a stream's first segment never takes this long on a working box.
constexpr GstClockTime kStepTimeout = 15 * GST_SECOND;

Ref<Error> imageError(const std::string& why) {
    return Error::withDescription(PFMediaErrorDomain, PFMediaErrorCannotOpen, "No picture could be made: " + why + ".");
}

}  // namespace

Ref<AssetImageGenerator> AssetImageGenerator::assetImageGeneratorWithAsset(Ref<PFAsset> asset) {
    if (!dynamic_cast<PFURLAsset*>(asset.get())) return nullptr;
    return make<AssetImageGenerator>(std::move(asset));
}

AssetImageGenerator::AssetImageGenerator(Ref<PFAsset> asset) : _asset(std::move(asset)) {}
AssetImageGenerator::~AssetImageGenerator() = default;

Ref<Image> AssetImageGenerator::copyImageAtTimeActualTimeError(MediaTime time, MediaTime* actualTime, Ref<Error>* error) {
    auto* asset = static_cast<PFURLAsset*>(_asset.get());
    MediaRuntime::shared();
    if (!time.isNumeric()) {
        setError(error, imageError("the time is not a number"));
        return nullptr;
    }
    Ref<MediaLoadContext> context = asset->makeLoadContext();
    MediaLoadContext::registerContext(context);
    GstElement* pipeline = gst_element_factory_make("playbin", nullptr);
    GstElement* sink = gst_element_factory_make("appsink", nullptr);
    GstElement* audio = gst_element_factory_make("fakesink", nullptr);
    if (!pipeline || !sink || !audio) {
        for (GstElement* e : {pipeline, sink, audio})
            if (e) gst_object_unref(e);
        MediaLoadContext::unregisterContext(context.get());
        setError(error, imageError("the decoder is missing"));
        return nullptr;
    }
    GstCaps* caps = newFrameCaps();
    g_object_set(sink, "caps", caps, "sync", FALSE, nullptr);
    gst_caps_unref(caps);
    g_object_set(pipeline, "uri", asset->URL().absoluteString().c_str(), "video-sink", sink, "audio-sink", audio, nullptr);

    Ref<Image> image;
    std::string why = "the media cannot be opened";
    if (gst_element_set_state(pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE &&
        gst_element_get_state(pipeline, nullptr, nullptr, kStepTimeout) == GST_STATE_CHANGE_SUCCESS) {
        double seconds = time.seconds();
        gint64 target = seconds <= 0 ? 0 : gint64(seconds * 1e9);
        bool sought = target == 0 || gst_element_seek_simple(pipeline, GST_FORMAT_TIME,
                                                             GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), target);
        if (sought && gst_element_get_state(pipeline, nullptr, nullptr, kStepTimeout) == GST_STATE_CHANGE_SUCCESS) {
            if (GstSample* sample = gst_app_sink_try_pull_preroll(GST_APP_SINK(sink), kStepTimeout)) {
                int width = 0, height = 0;
                std::vector<uint32_t> pixels;
                if (copyFramePixels(sample, &width, &height, &pixels)) {
                    image = Image::imageWithPixels(width, height, pixels.data());
                    GstBuffer* buffer = gst_sample_get_buffer(sample);
                    if (actualTime)
                        *actualTime = GST_BUFFER_PTS_IS_VALID(buffer) ? MediaTime::make(gint64(GST_BUFFER_PTS(buffer)), 1000000000)
                                                                      : time;
                }
                gst_sample_unref(sample);
            } else {
                why = "the media has no picture there";
            }
        } else {
            why = "the media cannot be sought there";
        }
    }
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    MediaLoadContext::unregisterContext(context.get());
    if (!image) setError(error, imageError(why));
    return image;
}

}  // namespace pf
