/*
 * Decodes short AIFF files into memory and plays each request through a GStreamer pipeline of its
 * own, so plays can overlap. Creating a sound reads and checks the file on the calling thread and
 * stores the samples under an id. Playing looks the id up and hands the samples to the audio
 * context, where the pipeline is built and later torn down on its end or error message. Samples
 * are reference counted, so disposing of an id does not cut off a play already requested. One
 * mutex guards the sound table, the id counter and the observer.
 */
#include "platform/media/AudioServices.h"

#include "platform/foundation/WorkInFlight.h"
#include "platform/media/MediaRuntime.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace pf {

namespace {

constexpr const char* kAudioErrorDomain = "PFAudioServicesErrorDomain";
constexpr int64_t kUnsupportedFileError = 1;

// One decoded sound: interleaved signed 16-bit samples in host order.
struct Sound {
    std::vector<int16_t> samples;
    int rate = 0;
    int channels = 0;
};

// The casts come before the shifts because a byte promotes to int, where a shift by 24 could run
// into the sign bit.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// The 80-bit extended float of the COMM chunk.
double extended80(const uint8_t* p) {
    // The top bit is the sign and the next 15 are the exponent, biased by 16383; the mantissa has
    // 63 bits below its leading one, hence the further 63. Bytes 40 0E AC 44 followed by zeros
    // give exponent 16398, so the mantissa is scaled by 2^-48, leaving 0xAC44, or 44100.
    int exponent = ((p[0] & 0x7F) << 8) | p[1];
    uint64_t mantissa = 0;
    for (int i = 0; i < 8; ++i) mantissa = mantissa << 8 | p[2 + i];
    if (exponent == 0 && mantissa == 0) return 0;
    double value = std::ldexp(double(mantissa), exponent - 16383 - 63);
    return (p[0] & 0x80) ? -value : value;
}

Ref<Error> unsupported(const std::string& path, const std::string& why) {
    return Error::withDescription(kAudioErrorDomain, kUnsupportedFileError,
                                  "The sound file " + path + " cannot be played: " + why + ".");
}

// Reads an AIFF file of 8- or 16-bit PCM. The file comes from the resources, but it is still
// outside input: every length is checked before it is used.
std::shared_ptr<Sound> readAIFF(const std::string& path, Ref<Error>* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        setError(error, Error::posix(errno ? errno : ENOENT, path));
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The twelve bytes are "FORM", a size and "AIFF". That size is not consulted: the walk below
    // is bounded by the bytes actually read.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "FORM", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "AIFF", 4) != 0) {
        setError(error, unsupported(path, "not an AIFF file"));
        return nullptr;
    }
    const uint8_t* comm = nullptr;
    const uint8_t* ssnd = nullptr;
    size_t ssndSize = 0;
    size_t pos = 12;
    while (pos + 8 <= bytes.size()) {
        uint32_t size = be32(&bytes[pos + 4]);
        // The loop condition has shown that the eight header bytes fit, so this subtraction cannot
        // wrap.
        if (size > bytes.size() - pos - 8) {
            setError(error, unsupported(path, "a chunk runs past the end of the file"));
            return nullptr;
        }
        const uint8_t* body = &bytes[pos + 8];
        // The minimum sizes cover the fixed fields read later: 18 bytes of COMM up to the end of
        // the rate, 8 bytes ahead of the SSND data. A shorter chunk is passed over and ends up
        // reported as missing; of repeated chunks the last one counts.
        if (std::memcmp(&bytes[pos], "COMM", 4) == 0 && size >= 18) comm = body;
        if (std::memcmp(&bytes[pos], "SSND", 4) == 0 && size >= 8) {
            ssnd = body;
            ssndSize = size;
        }
        // An odd-sized chunk is followed by a pad byte, so a size of 5 advances by 14. If the file
        // ends without that byte, pos lands past the end and the loop stops.
        pos += 8 + size + (size & 1);
    }
    if (!comm || !ssnd) {
        setError(error, unsupported(path, "the format or sound data chunk is missing"));
        return nullptr;
    }
    int channels = int16_t(be16(comm));
    uint32_t frames = be32(comm + 2);
    int bits = int16_t(be16(comm + 6));
    double rate = extended80(comm + 8);
    // An exponent too large for a double leaves ldexp as infinity and fails the rate range here,
    // before the conversion to int below.
    if (channels < 1 || channels > 8 || (bits != 8 && bits != 16) || !(rate >= 4000 && rate <= 192000)) {
        setError(error, unsupported(path, "only 8- or 16-bit PCM with 1 to 8 channels is played"));
        return nullptr;
    }
    uint32_t offset = be32(ssnd);
    size_t bytesPerSample = size_t(bits / 8);
    size_t wanted = size_t(frames) * size_t(channels) * bytesPerSample;
    // ssndSize is at least 8 and the offset is tested first, so neither subtraction wraps. A
    // 108-byte chunk with offset 0 holds 100 bytes of samples: enough for 25 frames of 16-bit
    // stereo, not for 26.
    if (offset > ssndSize - 8 || wanted > ssndSize - 8 - offset) {
        setError(error, unsupported(path, "the sound data is shorter than its format says"));
        return nullptr;
    }
    auto sound = std::make_shared<Sound>();
    sound->rate = int(rate);
    sound->channels = channels;
    sound->samples.resize(size_t(frames) * size_t(channels));
    const uint8_t* data = ssnd + 8 + offset;
    for (size_t i = 0; i < sound->samples.size(); ++i) {
        // 8-bit samples are signed and are scaled to the 16-bit range: -128 becomes -32768 and 127
        // becomes 32512.
        sound->samples[i] = bits == 16 ? int16_t(be16(data + 2 * i)) : int16_t(int8_t(data[i]) * 256);
    }
    return sound;
}

// The audio thread: a GLib main loop that owns every playing pipeline.
class Engine {
public:
    static Engine& shared() {
        static Engine* engine = new Engine;  // lives until exit, with its thread
        return *engine;
    }

    uint32_t add(std::shared_ptr<Sound> sound) {
        std::lock_guard lock(_mutex);
        // Ids start at 1 because createSystemSoundID() returns 0 for failure.
        uint32_t id = _nextID++;
        _sounds[id] = std::move(sound);
        return id;
    }

    void remove(uint32_t id) {
        std::lock_guard lock(_mutex);
        _sounds.erase(id);
    }

    void play(uint32_t id) {
        std::shared_ptr<Sound> sound;
        {
            std::lock_guard lock(_mutex);
            auto it = _sounds.find(id);
            if (it == _sounds.end()) return;
            // The copied pointer keeps the samples alive if the id is removed before the audio
            // thread gets to the request.
            sound = it->second;
        }
        auto* request = new PlayRequest{id, std::move(sound)};
        // Counted before the hand-over, so a waiter cannot see zero while the start is still
        // queued. The matching end() is in notify(), reached from the failure branch of start() or
        // from onBusMessage().
        _inFlight.begin();
        g_main_context_invoke_full(MediaRuntime::shared().context(), G_PRIORITY_DEFAULT,
                                   &Engine::startOnAudioThread, request, nullptr);
    }

    bool waitUntilNoPlays(std::chrono::milliseconds timeout) { return _inFlight.waitUntilNone(timeout); }

    void setObserver(AudioServices::PlaybackObserver observer) {
        std::lock_guard lock(_mutex);
        _observer = std::move(observer);
    }

private:
    struct PlayRequest {
        uint32_t id;
        std::shared_ptr<Sound> sound;
    };
    struct Playing {
        uint32_t id;
        GstElement* pipeline;
    };

    Engine() = default;

    static gboolean startOnAudioThread(gpointer data) {
        // Takes over the request allocated in play(), so it is freed whichever way start()
        // returns.
        std::unique_ptr<PlayRequest> request(static_cast<PlayRequest*>(data));
        shared().start(*request);
        return G_SOURCE_REMOVE;
    }

    void start(const PlayRequest& request) {
        GstElement* pipeline = gst_pipeline_new(nullptr);
        GstElement* source = gst_element_factory_make("appsrc", nullptr);
        GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
        GstElement* resample = gst_element_factory_make("audioresample", nullptr);
        GstElement* sink = MediaRuntime::shared().makeAudioSink(false);
        if (!pipeline || !source || !convert || !resample || !sink) {
            // Nothing is in a bin yet, so each element that was made has to be released by hand.
            // Once added below, the other four belong to the pipeline.
            for (GstElement* e : {pipeline, source, convert, resample, sink})
                if (e) gst_object_unref(e);
            notify(request.id, false);
            return;
        }
        gst_bin_add_many(GST_BIN(pipeline), source, convert, resample, sink, nullptr);
        gst_element_link_many(source, convert, resample, sink, nullptr);

        // Bare samples carry no description, so the caps state their format, rate and channels.
        // The convert and resample elements then adapt them to what the sink accepts.
        GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING,
                                            G_BYTE_ORDER == G_LITTLE_ENDIAN ? "S16LE" : "S16BE",
                                            "layout", G_TYPE_STRING, "interleaved", "rate",
                                            G_TYPE_INT, request.sound->rate, "channels", G_TYPE_INT,
                                            request.sound->channels, nullptr);
        g_object_set(source, "caps", caps, "format", GST_FORMAT_TIME, nullptr);
        gst_caps_unref(caps);

        // The buffer shares the decoded samples; the sound stays alive until GStreamer lets go.
        auto* hold = new std::shared_ptr<Sound>(request.sound);
        const auto& samples = request.sound->samples;
        GstBuffer* buffer = gst_buffer_new_wrapped_full(
            GST_MEMORY_FLAG_READONLY, const_cast<int16_t*>(samples.data()),
            samples.size() * sizeof(int16_t), 0, samples.size() * sizeof(int16_t), hold,
            [](gpointer p) { delete static_cast<std::shared_ptr<Sound>*>(p); });
        // The push takes over the buffer, so no unref follows. Ending the stream right after this
        // only buffer is what brings the end message, and with it the cleanup, once the samples
        // are played.
        gst_app_src_push_buffer(GST_APP_SRC(source), buffer);
        gst_app_src_end_of_stream(GST_APP_SRC(source));

        // Used by the bus watch from here on and deleted in onBusMessage().
        auto* playing = new Playing{request.id, pipeline};
        // The watch joins this thread's default context, the audio loop's own.
        GstBus* bus = gst_element_get_bus(pipeline);
        gst_bus_add_watch(bus, &Engine::onBusMessage, playing);
        gst_object_unref(bus);

        if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            // The bus still delivers the error that explains the failure and ends the play.
            g_debug("interface sound pipeline refused to start");
        }
    }

    static gboolean onBusMessage(GstBus*, GstMessage* message, gpointer data) {
        auto* playing = static_cast<Playing*>(data);
        bool finished = GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
        // Other messages, such as state changes, leave the watch in place. The first end or error
        // message tears the play down, and G_SOURCE_REMOVE then keeps later messages from reaching
        // the deleted Playing.
        if (!finished && GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR) return G_SOURCE_CONTINUE;
        // GStreamer requires an element to be in the NULL state before its last reference is
        // dropped.
        gst_element_set_state(playing->pipeline, GST_STATE_NULL);
        gst_object_unref(playing->pipeline);
        uint32_t id = playing->id;
        delete playing;
        shared().notify(id, finished);
        return G_SOURCE_REMOVE;
    }

    // The observer is copied and called without the lock, so it may itself play or dispose of
    // sounds; the mutex is not recursive. end() comes last, so a waiter is released only after the
    // observer has returned.
    void notify(uint32_t id, bool finished) {
        AudioServices::PlaybackObserver observer;
        {
            std::lock_guard lock(_mutex);
            observer = _observer;
        }
        if (observer) observer(id, finished);
        _inFlight.end();
    }

    std::mutex _mutex;
    std::map<uint32_t, std::shared_ptr<Sound>> _sounds;
    uint32_t _nextID = 1;
    AudioServices::PlaybackObserver _observer;
    WorkInFlight _inFlight;
};

}  // namespace

uint32_t AudioServices::createSystemSoundID(const std::string& path, Ref<Error>* error) {
    std::shared_ptr<Sound> sound = readAIFF(path, error);
    if (!sound) return 0;
    return Engine::shared().add(std::move(sound));
}

void AudioServices::playSystemSound(uint32_t soundID) {
    // 0 is what a failed create returns, so callers can pass that result on without testing it.
    if (soundID == 0) return;
    Engine::shared().play(soundID);
}

void AudioServices::disposeSystemSoundID(uint32_t soundID) {
    if (soundID == 0) return;
    Engine::shared().remove(soundID);
}

void AudioServices::setPlaybackObserver(PlaybackObserver observer) {
    Engine::shared().setObserver(std::move(observer));
}

bool AudioServices::waitUntilNoPlaysForTesting(std::chrono::milliseconds timeout) {
    return Engine::shared().waitUntilNoPlays(timeout);
}

}  // namespace pf
