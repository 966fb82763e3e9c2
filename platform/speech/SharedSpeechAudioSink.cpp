/*
 * Plays an utterance's samples through a GStreamer pipeline that doBegin() builds anew and that
 * goes away when the utterance finishes, fails to start or is cancelled. The engine thread uses
 * _pipeline, _source, _rate and _samplesPushed without a lock. GStreamer's callbacks and
 * interrupt() reach that thread through flags and a counter under _mutex, and _changed wakes a
 * waiting doWrite() or doFinish(). A false result without an error means a stop, or that no
 * pipeline is open.
 */
#include "platform/speech/SharedSpeechAudioSink.h"

#include "platform/media/MediaRuntime.h"
#include "platform/services/KRXLog.h"
#include "platform/speech/SpeechError.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <chrono>

namespace pf {

namespace {

Ref<Error> outputFailed(const std::string& description) {
    return speechError(kPFSpeechErrorOutputFailed, description);
}

// What may wait in the appsrc, in seconds of audio.
constexpr int kQueuedSeconds = 1;
// Beyond the audio still queued, how long a sink may take to report its end.
constexpr double kDrainGraceSeconds = 5.0;

}  // namespace

Ref<SharedSpeechAudioSink> SharedSpeechAudioSink::sharedInstance() {
    // Lives until exit: the engine thread may still hold it while the process ends.
    static SharedSpeechAudioSink* instance = make<SharedSpeechAudioSink>().leakRef();
    return Ref<SharedSpeechAudioSink>(instance);
}

SharedSpeechAudioSink::SharedSpeechAudioSink(std::string sinkElement) : _sinkElement(std::move(sinkElement)) {}

SharedSpeechAudioSink::~SharedSpeechAudioSink() { tearDown(); }

// Leaves the pipeline to the engine thread, because _pipeline has no lock; the woken write or
// finish returns false.
void SharedSpeechAudioSink::interrupt() {
    std::lock_guard lock(_mutex);
    _interrupted = true;
    _changed.notify_all();
}

// A sync handler, run on whichever thread posts the message, so no main loop is needed. It only
// leaves a flag: tearing down here could make a streaming thread wait for itself.
int SharedSpeechAudioSink::busMessage(GstBus*, GstMessage* message, void* data) {
    auto* self = static_cast<SharedSpeechAudioSink*>(data);
    GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_EOS || type == GST_MESSAGE_ERROR) {
        if (type == GST_MESSAGE_ERROR) {
            GError* gerror = nullptr;
            gst_message_parse_error(message, &gerror, nullptr);
            _KRXLog(3, kPFSpeechLog, "Audio output error %d", gerror ? gerror->code : 0);
            if (gerror) g_error_free(gerror);
        }
        std::lock_guard lock(self->_mutex);
        (type == GST_MESSAGE_EOS ? self->_ended : self->_failed) = true;
        self->_changed.notify_all();
    }
    return GST_BUS_DROP;
}

void SharedSpeechAudioSink::needData(GstElement*, unsigned, void* data) {
    auto* self = static_cast<SharedSpeechAudioSink*>(data);
    std::lock_guard lock(self->_mutex);
    // A counter needs no reset: the writer compares it with the value it saw before waiting.
    ++self->_needDataCount;
    self->_changed.notify_all();
}

bool SharedSpeechAudioSink::doBegin(int sampleRate, Ref<Error>* error) {
    // The old pipeline goes before the flags are cleared, so that a late end or error from it
    // cannot be taken for this utterance's.
    tearDown();
    {
        std::lock_guard lock(_mutex);
        _interrupted = _ended = _failed = false;
    }
    _rate = sampleRate;
    _samplesPushed = 0;
    MediaRuntime& runtime = MediaRuntime::shared();
    GstElement* sink = _sinkElement.empty() ? runtime.makeAudioSink(false)
                                            : gst_element_factory_make(_sinkElement.c_str(), nullptr);
    GstElement* source = gst_element_factory_make("appsrc", nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    _pipeline = gst_pipeline_new("speech");
    if (!sink || !source || !convert || !resample || !_pipeline) {
        // Before gst_bin_add_many() no element belongs to the pipeline, so those that were made
        // are released one by one; after it tearDown() releases them with the pipeline.
        for (GstElement* element : {sink, source, convert, resample})
            if (element) gst_object_unref(element);
        tearDown();
        setError(error, outputFailed("The audio output cannot be made."));
        return false;
    }
    gst_bin_add_many(GST_BIN(_pipeline), source, convert, resample, sink, nullptr);
    if (!gst_element_link_many(source, convert, resample, sink, nullptr)) {
        tearDown();
        setError(error, outputFailed("The audio output cannot be linked."));
        return false;
    }
    GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate", G_TYPE_INT,
                                        sampleRate, "channels", G_TYPE_INT, 1, "layout", G_TYPE_STRING,
                                        "interleaved", nullptr);
    // need-data is emitted again once the queue has fallen below half its bound.
    g_object_set(source, "caps", caps, "format", GST_FORMAT_TIME, "max-bytes",
                 static_cast<guint64>(sampleRate) * 2 * kQueuedSeconds, "min-percent", 50, nullptr);
    gst_caps_unref(caps);
    g_signal_connect(source, "need-data", G_CALLBACK(needData), this);
    _source = source;
    GstBus* bus = gst_element_get_bus(_pipeline);
    gst_bus_set_sync_handler(bus, reinterpret_cast<GstBusSyncHandler>(busMessage), this, nullptr);
    gst_object_unref(bus);
    // An asynchronous state change passes here, as a sink usually waits for its first buffer; a
    // later failure arrives through busMessage() and is reported by doWrite() or doFinish().
    if (gst_element_set_state(_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        tearDown();
        setError(error, outputFailed("The audio output cannot be started."));
        return false;
    }
    return true;
}

bool SharedSpeechAudioSink::doWrite(const int16_t* samples, size_t count, Ref<Error>* error) {
    if (!_source) return false;
    // Two bytes per sample: at 22050 Hz the bound is 44100 bytes. The level is checked before the
    // push, so the queue can pass the bound by up to one buffer.
    guint64 bound = static_cast<guint64>(_rate) * 2 * kQueuedSeconds;
    for (;;) {
        std::unique_lock lock(_mutex);
        if (_interrupted) return false;
        if (_failed) {
            setError(error, outputFailed("The audio output failed."));
            return false;
        }
        if (gst_app_src_get_current_level_bytes(GST_APP_SRC(_source)) < bound) break;
        // need-data tells when the queue has room; the slice covers a signal between the
        // level's reading and the wait.
        uint64_t seen = _needDataCount;
        _changed.wait_for(lock, std::chrono::milliseconds(50),
                          [&] { return _interrupted || _failed || _needDataCount != seen; });
    }
    GstBuffer* buffer = gst_buffer_new_memdup(samples, count * sizeof(int16_t));
    // Start times come from the running total, not from added durations, so rounding does not pile
    // up: after 11025 samples at 22050 Hz the next buffer starts at 0.5 s.
    GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(_samplesPushed, GST_SECOND, static_cast<guint64>(_rate));
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(count, GST_SECOND, static_cast<guint64>(_rate));
    _samplesPushed += count;
    // The push takes over the buffer even when it is refused, so the failure path must not release
    // it.
    if (gst_app_src_push_buffer(GST_APP_SRC(_source), buffer) != GST_FLOW_OK) {
        setError(error, outputFailed("The audio output refused samples."));
        return false;
    }
    return true;
}

bool SharedSpeechAudioSink::doFinish(Ref<Error>* error) {
    if (!_source) return false;
    if (gst_app_src_end_of_stream(GST_APP_SRC(_source)) != GST_FLOW_OK) {
        tearDown();
        setError(error, outputFailed("The audio output refused its end."));
        return false;
    }
    // An upper limit counted from the whole utterance, not from what is still queued: 66150
    // samples at 22050 Hz allow 3 + 5 = 8 s.
    double seconds = static_cast<double>(_samplesPushed) / _rate + kDrainGraceSeconds;
    bool ended, failed, interrupted;
    {
        std::unique_lock lock(_mutex);
        _changed.wait_for(lock, std::chrono::duration<double>(seconds),
                          [&] { return _ended || _failed || _interrupted; });
        ended = _ended;
        failed = _failed;
        interrupted = _interrupted;
    }
    tearDown();
    if (ended) return true;
    if (!interrupted)
        setError(error, outputFailed(failed ? "The audio output failed." : "The audio output did not end."));
    return false;
}

void SharedSpeechAudioSink::doCancel() { tearDown(); }

// Must be called without _mutex: going to NULL waits for the streaming threads, which may be in
// needData() or busMessage() waiting for that lock. A second call does nothing. _source is only
// cleared, because the pipeline owns it.
void SharedSpeechAudioSink::tearDown() {
    if (!_pipeline) return;
    gst_element_set_state(_pipeline, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(_pipeline);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    gst_object_unref(_pipeline);
    _pipeline = nullptr;
    _source = nullptr;
}

}  // namespace pf
