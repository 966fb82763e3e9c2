/*
 * Turns PulseAudio's callback interface into blocking calls for the volume, mute and route of the
 * default sink. A public method asks Connection, whose run() starts an operation and sleeps while
 * the loop's thread fills the caller's Call and wakes it. The volume and mute methods cache
 * nothing: they look up the default sink's name and then its state anew. State changes drive the
 * connection itself: a ready context subscribes to events, a failed one is dropped and a timer
 * makes its successor. Methods that wait must not be called on the loop's own thread, which has to
 * deliver their answer.
 */
#include "platform/media/PulseAudioSystemController.h"

#include "platform/foundation/RunLoop.h"
#include "platform/media/AudioSession.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace pf {

namespace {

// Bounds one round trip, not a whole method: reading the default sink's state takes two, so up to
// 4 s.
constexpr auto kCallTimeout = std::chrono::seconds(2);
// A server that is not there is looked for again this often.
constexpr pa_usec_t kReconnectMicroseconds = 250 * 1000;
constexpr const char* kMediaPlaybackCategory = "MediaPlayback";

// What a call learns of the default sink.
struct SinkState {
    // Set when the server has described the sink, so that an empty answer is told apart from a
    // sink whose fields are all at their defaults.
    bool found = false;
    std::string name;
    // The raw levels per channel; setVolume() takes the channel count from here.
    pa_cvolume volume{};
    bool muted = false;
    bool acceptsAC3 = false;
    // In seconds.
    double latency = 0;
};

}  // namespace

// One threaded main loop with one context. A call starts its operation under the loop's lock
// and waits on a condition of its own, so that a server that does not answer costs at most the
// time-out; an operation still running then is cancelled under the lock, after which its
// callback can no longer run.
struct PulseAudioSystemController::Connection {
    std::string server;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;  // guarded by the loop's lock
    pa_time_event* retry = nullptr;
    bool everReady = false;

    // The mailbox of one operation, on the stack of the waiting caller. Nothing resets `finished`,
    // so a second operation needs a fresh Call. The result fields are written by callbacks on the
    // loop's thread and read after run() has returned.
    struct Call {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
        bool success = false;
        SinkState sink;
        std::string defaultSink;
        std::vector<AudioSink> sinks;
        std::vector<uint32_t> streams;
        // Comes last in a callback: results written before it are visible to the waiter through
        // the lock.
        void finish(bool ok) {
            std::lock_guard guard(lock);
            finished = true;
            success = ok;
            done.notify_all();
        }
    };

    // Needs the loop's lock, or the loop's thread, which holds that lock while it runs callbacks.
    void connect() {
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), "vimmera");
        pa_context_set_state_callback(context, &Connection::stateChanged, this);
        // Kept apart because pa_context_connect may report the failure through stateChanged()
        // before it returns. lost() has then released the context and set the member to null, and
        // a second lost() would release it twice.
        pa_context* made = context;
        // An empty name becomes null, which lets the library pick the server. Without autospawn a
        // missing server shows up as a failure, and the retry timer deals with it.
        int result = pa_context_connect(made, server.empty() ? nullptr : server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr);
        // The state callback may already have given the failed context up.
        if (result < 0 && context == made) lost(made);
    }

    static void stateChanged(pa_context* context, void* data) {
        auto* self = static_cast<Connection*>(data);
        pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY) {
            self->everReady = true;
            // A subscription belongs to its context, so it is made again after each reconnect.
            self->subscribe(context);
        }
        if (state == PA_CONTEXT_FAILED) self->lost(context);
    }

    // The server went away, or was never there: once it had answered, the session's users set
    // the output up again; a new context looks for the server a little later.
    void lost(pa_context* lostContext) {
        // The callback goes first, so that this context can report nothing more while it is
        // released.
        pa_context_set_state_callback(lostContext, nullptr, nullptr);
        pa_context_unref(lostContext);
        context = nullptr;
        // True at most once per established connection. While no server is there, the attempts
        // every 250 ms fail without posting a reset.
        if (everReady) {
            everReady = false;
            // The task captures nothing of this object, so it may run after the controller is
            // gone.
            RunLoop::performOnMainThread([] { AudioSession::sharedInstance()->mediaServicesWereReset(); });
        }
        scheduleReconnect();
    }

    // Arms the single retry timer, replacing one still pending so that two attempts never overlap.
    // Runs under the loop's lock.
    void scheduleReconnect() {
        timeval when{};
        pa_gettimeofday(&when);
        pa_timeval_add(&when, kReconnectMicroseconds);
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
        if (retry) api->time_free(retry);
        retry = api->time_new(
            api, &when,
            [](pa_mainloop_api* api, pa_time_event* event, const timeval*, void* data) {
                auto* self = static_cast<Connection*>(data);
                // The event is freed and forgotten before connect(), which can fail at once and
                // arm a new timer in `retry`. Clearing the field afterwards would lose that new
                // timer.
                api->time_free(event);
                self->retry = nullptr;
                self->connect();
            },
            this);
    }

    // Outputs coming, going or changing, and a new default, reach the handler.
    std::mutex handlerLock;
    // Guarded by handlerLock rather than the loop's lock, so setting it does not wait for the
    // loop.
    std::function<void()> sinksChanged;

    void subscribe(pa_context* context) {
        pa_context_set_subscribe_callback(
            context,
            [](pa_context*, pa_subscription_event_type_t type, uint32_t, void* data) {
                auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
                // The event type packs the facility and the kind of change into one value; the
                // mask keeps the facility. A new default sink arrives as a server event.
                if (facility != PA_SUBSCRIPTION_EVENT_SINK && facility != PA_SUBSCRIPTION_EVENT_SERVER) return;
                auto* self = static_cast<Connection*>(data);
                std::function<void()> handler;
                {
                    // The handler is copied and called outside handlerLock, so it may replace
                    // itself without deadlock. It runs on the loop's thread and must hand over
                    // work that queries this controller.
                    std::lock_guard guard(self->handlerLock);
                    handler = self->sinksChanged;
                }
                if (handler) handler();
            },
            this);
        auto mask = pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SINK | PA_SUBSCRIPTION_MASK_SERVER);
        if (pa_operation* operation = pa_context_subscribe(context, mask, nullptr, nullptr)) pa_operation_unref(operation);
    }

    // Needs the loop's lock; `context` is null between a loss and the next attempt.
    bool ready() const { return context && pa_context_get_state(context) == PA_CONTEXT_READY; }

    // Runs `start` under the lock (it returns the operation or null) and waits for `call`.
    bool run(Call& call, const std::function<pa_operation*()>& start) {
        pa_threaded_mainloop_lock(loop);
        // Readiness is checked and the operation started under one hold of the lock, so the
        // context cannot be dropped in between. Without a ready context the call fails at once
        // instead of waiting.
        pa_operation* operation = ready() ? start() : nullptr;
        pa_threaded_mainloop_unlock(loop);
        if (!operation) return false;
        bool finished;
        {
            std::unique_lock guard(call.lock);
            // The wait happens without the loop's lock, since the loop's thread needs it to
            // dispatch the answer. The predicate also covers an answer that came before the wait
            // began.
            finished = call.done.wait_for(guard, kCallTimeout, [&] { return call.finished; });
        }
        pa_threaded_mainloop_lock(loop);
        // After this no callback can touch `call`, which lets the caller's stack frame go.
        if (!finished && pa_operation_get_state(operation) == PA_OPERATION_RUNNING) pa_operation_cancel(operation);
        pa_operation_unref(operation);
        pa_threaded_mainloop_unlock(loop);
        // Reads the flags again instead of using `finished`: an answer that lands between the
        // time-out and the cancellation still counts.
        std::lock_guard guard(call.lock);
        return call.finished && call.success;
    }

    // Empty both when the server did not answer and when it names no default sink.
    std::string defaultSinkName() {
        Call serverCall;
        bool ok = run(serverCall, [&] {
            return pa_context_get_server_info(
                context,
                [](pa_context*, const pa_server_info* info, void* data) {
                    auto* call = static_cast<Call*>(data);
                    if (info && info->default_sink_name) call->defaultSink = info->default_sink_name;
                    call->finish(info != nullptr);
                },
                &serverCall);
        });
        return ok ? serverCall.defaultSink : std::string();
    }

    // An answer without sinks gives an empty list; nullopt means the list could not be read in
    // full.
    std::optional<std::vector<AudioSink>> sinks() {
        Call call;
        bool ok = run(call, [&] {
            return pa_context_get_sink_info_list(
                context,
                [](pa_context*, const pa_sink_info* info, int eol, void* data) {
                    auto* call = static_cast<Call*>(data);
                    // The callback runs once per sink with `eol` 0, then once more with a positive
                    // value at the end or a negative one on error. Three sinks make four calls,
                    // and the last one wakes the waiter.
                    if (eol != 0) {
                        call->finish(eol > 0);
                        return;
                    }
                    if (!info || !info->name) return;
                    AudioSink sink{info->name, {}};
                    void* state = nullptr;
                    // A property whose value is not text yields null and is left out.
                    while (const char* key = pa_proplist_iterate(info->proplist, &state))
                        if (const char* value = pa_proplist_gets(info->proplist, key)) sink.properties[key] = value;
                    call->sinks.push_back(std::move(sink));
                },
                &call);
        });
        if (!ok) return std::nullopt;
        return std::move(call.sinks);
    }

    // Sets the default first and gives up if the server refuses, before a stream has moved. Every
    // step is a round trip with its own time limit: with three playing streams there are five.
    bool routeTo(const std::string& name) {
        Call setCall;
        if (!run(setCall, [&] {
                return pa_context_set_default_sink(context, name.c_str(), &Connection::finished, &setCall);
            }))
            return false;
        Call listCall;
        // If the list cannot be read no stream is moved, and the result is still true.
        bool listed = run(listCall, [&] {
            return pa_context_get_sink_input_info_list(
                context,
                [](pa_context*, const pa_sink_input_info* info, int eol, void* data) {
                    auto* call = static_cast<Call*>(data);
                    if (eol != 0) {
                        call->finish(eol > 0);
                        return;
                    }
                    if (info) call->streams.push_back(info->index);
                },
                &listCall);
        });
        // The new default stands even where a stream would not move.
        for (uint32_t stream : listed ? listCall.streams : std::vector<uint32_t>{}) {
            Call moveCall;
            (void)run(moveCall, [&] {
                return pa_context_move_sink_input_by_name(context, stream, name.c_str(), &Connection::finished,
                                                          &moveCall);
            });
        }
        return true;
    }

    // Leaves `*sink` untouched on failure, which covers no connection, no default sink and a
    // time-out.
    bool defaultSink(SinkState* sink) {
        std::string name = defaultSinkName();
        if (name.empty()) return false;
        Call sinkCall;
        bool ok = run(sinkCall, [&] {
            return pa_context_get_sink_info_by_name(
                context, name.c_str(),
                [](pa_context*, const pa_sink_info* info, int eol, void* data) {
                    auto* call = static_cast<Call*>(data);
                    if (eol != 0) {
                        // The sink can vanish between the two round trips; the list then ends
                        // without an entry and the call counts as failed.
                        call->finish(call->sink.found);
                        return;
                    }
                    if (!info) return;
                    SinkState& sink = call->sink;
                    sink.found = true;
                    sink.name = info->name ? info->name : "";
                    sink.volume = info->volume;
                    sink.muted = info->mute != 0;
                    // The library gives microseconds, and the larger of the two figures is taken:
                    // 20000 measured and 40000 configured give 0.04 s.
                    sink.latency = double(std::max(info->latency, info->configured_latency)) / 1e6;
                    // AC-3 framed as IEC 61937 is what a sink lists when it passes the encoded
                    // stream through.
                    for (uint8_t i = 0; i < info->n_formats; ++i)
                        if (info->formats[i] && info->formats[i]->encoding == PA_ENCODING_AC3_IEC61937)
                            sink.acceptsAC3 = true;
                },
                &sinkCall);
        });
        if (!ok) return false;
        *sink = sinkCall.sink;
        return true;
    }

    bool setVolume(const SinkState& sink, pa_volume_t volume) {
        // Starts from the sink's own levels to keep its channel count, then gives every channel
        // the same volume: 40% and 60% set to one half become 50% and 50%.
        pa_cvolume levels = sink.volume;
        if (levels.channels == 0) levels.channels = 1;
        pa_cvolume_set(&levels, levels.channels, volume);
        Call call;
        return run(call, [&] {
            return pa_context_set_sink_volume_by_name(context, sink.name.c_str(), &levels, &Connection::finished,
                                                      &call);
        });
    }

    bool setMute(const SinkState& sink, bool muted) {
        Call call;
        return run(call, [&] {
            return pa_context_set_sink_mute_by_name(context, sink.name.c_str(), muted ? 1 : 0, &Connection::finished,
                                                    &call);
        });
    }

    static void finished(pa_context*, int success, void* data) { static_cast<Call*>(data)->finish(success != 0); }
};

namespace {

// The mean over the channels, relative to the normal volume of 65536: channels at 65536 and 32768
// average 49152, which reads as 0.75.
float fractionOf(const pa_cvolume& volume) {
    double level = double(pa_cvolume_avg(&volume)) / double(PA_VOLUME_NORM);
    return float(std::clamp(level, 0.0, 1.0));
}

}  // namespace

// Returns without waiting for the server. Until the context is ready, queries fail at once and the
// getters give their fallback values.
PulseAudioSystemController::PulseAudioSystemController(std::string server) : _connection(std::make_unique<Connection>()) {
    _connection->server = std::move(server);
    _connection->loop = pa_threaded_mainloop_new();
    pa_threaded_mainloop_set_name(_connection->loop, "PulseAudio");
    // The first attempt is set up before the loop's thread starts, so its callbacks run once
    // pa_threaded_mainloop_start has been called.
    pa_threaded_mainloop_lock(_connection->loop);
    _connection->connect();
    pa_threaded_mainloop_unlock(_connection->loop);
    pa_threaded_mainloop_start(_connection->loop);
}

// Takes away the timer and the state callback under the lock, so that neither can start a
// reconnect during the teardown.
PulseAudioSystemController::~PulseAudioSystemController() {
    pa_threaded_mainloop_lock(_connection->loop);
    if (_connection->retry) pa_threaded_mainloop_get_api(_connection->loop)->time_free(_connection->retry);
    _connection->retry = nullptr;
    if (pa_context* context = _connection->context) {
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        _connection->context = nullptr;
    }
    // Must come before the stop, which waits for the loop's thread; that thread could not finish
    // while this one held the lock.
    pa_threaded_mainloop_unlock(_connection->loop);
    pa_threaded_mainloop_stop(_connection->loop);
    pa_threaded_mainloop_free(_connection->loop);
}

bool PulseAudioSystemController::isConnected() {
    pa_threaded_mainloop_lock(_connection->loop);
    bool ready = _connection->ready();
    pa_threaded_mainloop_unlock(_connection->loop);
    return ready;
}

float PulseAudioSystemController::volumeForCategory(const std::string& category) {
    if (category != kMediaPlaybackCategory) return SystemAudioController::volumeForCategory(category);
    SinkState sink;
    // Without a reachable default sink the volume reads as silent, unlike the base class, which
    // starts at full.
    if (!_connection->defaultSink(&sink)) return 0;
    return fractionOf(sink.volume);
}

void PulseAudioSystemController::changeVolumeByForCategory(float delta, const std::string& category) {
    if (category != kMediaPlaybackCategory) return SystemAudioController::changeVolumeByForCategory(delta, category);
    SinkState sink;
    if (!_connection->defaultSink(&sink)) return;
    // Works from the clamped reading: a sink at 150% reads as 1, so a delta of -0.1 sets it to
    // 90%.
    setVolumeForCategory(fractionOf(sink.volume) + delta, category);
}

void PulseAudioSystemController::setVolumeForCategory(float volume, const std::string& category) {
    if (category != kMediaPlaybackCategory) return SystemAudioController::setVolumeForCategory(volume, category);
    SinkState sink;
    if (!_connection->defaultSink(&sink)) return;
    // Clamping keeps this path from amplifying above the normal volume; 0.5 becomes 32768.
    double level = std::clamp(double(volume), 0.0, 1.0);
    (void)_connection->setVolume(sink, pa_volume_t(std::lround(level * double(PA_VOLUME_NORM))));
}

bool PulseAudioSystemController::isActiveCategoryMuted() {
    SinkState sink;
    // False also stands for an output that could not be read.
    return _connection->defaultSink(&sink) && sink.muted;
}

void PulseAudioSystemController::setActiveCategoryMuted(bool muted) {
    SinkState sink;
    if (_connection->defaultSink(&sink)) (void)_connection->setMute(sink, muted);
}

bool PulseAudioSystemController::currentRouteHasVolumeControl() {
    SinkState sink;
    return _connection->defaultSink(&sink);
}

std::optional<bool> PulseAudioSystemController::outputAcceptsAC3() {
    SinkState sink;
    // nullopt keeps "not known" apart from a sink that answered and does not list AC-3.
    if (!_connection->defaultSink(&sink)) return std::nullopt;
    return sink.acceptsAC3;
}

std::optional<std::vector<AudioSink>> PulseAudioSystemController::sinks() { return _connection->sinks(); }

std::string PulseAudioSystemController::defaultSinkName() { return _connection->defaultSinkName(); }

bool PulseAudioSystemController::routeOutputToSink(const std::string& name) { return _connection->routeTo(name); }

// An empty function ends the notifications, though a copy the loop's thread has just taken may
// still run once.
void PulseAudioSystemController::setSinksChangedHandler(std::function<void()> handler) {
    std::lock_guard guard(_connection->handlerLock);
    _connection->sinksChanged = std::move(handler);
}

std::optional<double> PulseAudioSystemController::outputLatency() {
    SinkState sink;
    if (!_connection->defaultSink(&sink)) return std::nullopt;
    return sink.latency;
}

}  // namespace pf
