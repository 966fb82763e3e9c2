/*
 * Presents the sound server's sinks as route dictionaries and turns a picked route back into a
 * change of the default sink. Code that lists or compares routes calls sound() first, which
 * subscribes to sink changes and learns which sink is the box's own, so _boxSink and _lastDefault
 * are settled before use. A default moved by someone else comes in through outputsChanged(), while
 * a pick made here queues its own announcement on the main run loop. Volume and mute calls go
 * straight to the shared SystemAudioController.
 */
#include "platform/media/AudioRouteController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/SystemAudioController.h"

#include <algorithm>

namespace pf {

namespace {

std::string property(const AudioSink& sink, std::string_view key) {
    auto found = sink.properties.find(key);
    return found == sink.properties.end() ? std::string() : found->second;
}

// The value is lowercased first, so "Yes", "TRUE" and "1" count as true. A missing property
// arrives from property() as an empty string and counts as false, like any other text.
bool flag(const AudioSink& sink, std::string_view key) {
    std::string value = property(sink, key);
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return value == "yes" || value == "true" || value == "1";
}

}  // namespace

Ref<AudioRouteController> AudioRouteController::sharedInstance() {
    static AudioRouteController* controller = make<AudioRouteController>().leakRef();  // lives until exit
    return Ref<AudioRouteController>(controller);
}

AudioRouteController::AudioRouteController() = default;

AudioRouteController::~AudioRouteController() {
    if (_watched) SystemAudioController::shared()->setSinksChangedHandler({});
}

Value AudioRouteController::boxOutput() {
    return Value::dictionary({{kAudioRouteUIDKey, kAudioRouteBoxOutputUID},
                              {kAudioRouteTypeKey, kAudioRouteTypeDefault},
                              {kAudioRouteNameKey, "Vimmera"},
                              {kAudioRoutePortHasPasswordKey, false},
                              {kAudioRouteRequiresPINKey, false},
                              {kAudioRouteSupportsVideoKey, true},
                              {kAudioRouteSupportsScreenKey, true}});
}

Value AudioRouteController::routeOfSink(const AudioSink& sink) const {
    if (sink.name == _boxSink) return boxOutput();
    // The password and code stay on the server: a route only says that there is one.
    Value route = Value::dictionary({{kAudioRouteUIDKey, sink.name},
                                     {kAudioRouteTypeKey, kAudioRouteTypeSpeaker},
                                     {kAudioRouteNameKey, property(sink, "device.description")},
                                     {kAudioRoutePortHasPasswordKey, sink.properties.count(kAudioSinkPasswordProperty) > 0},
                                     {kAudioRouteRequiresPINKey, sink.properties.count(kAudioSinkPINProperty) > 0},
                                     {kAudioRouteSupportsVideoKey, flag(sink, kAudioSinkVideoProperty)},
                                     {kAudioRouteSupportsScreenKey, flag(sink, kAudioSinkScreenProperty)}});
    // Extended info is attached only when the sink carries at least one of the two properties, so
    // readers must expect the key to be absent.
    Value extended = Value::dictionary();
    if (sink.properties.count(kAudioSinkDeviceIDProperty))
        extended.setObjectForKey(property(sink, kAudioSinkDeviceIDProperty), kAudioRouteDeviceIDKey);
    if (sink.properties.count(kAudioSinkModelProperty))
        extended.setObjectForKey(property(sink, kAudioSinkModelProperty), kAudioRouteModelKey);
    if (extended.count() > 0) route.setObjectForKey(std::move(extended), kAudioRouteExtendedInfoKey);
    return route;
}

Ref<SystemAudioController> AudioRouteController::sound() {
    Ref<SystemAudioController> sound = SystemAudioController::shared();
    // A different shared controller may have other sinks, so the handler is installed on it and
    // _boxSink is cleared to be learned again below. The stored pointer serves for comparison only
    // and is never dereferenced.
    if (sound.get() != _watched) {
        _watched = sound.get();
        _boxSink.clear();
        Weak<AudioRouteController> weakThis(this);
        // The handler hops to the main thread before it touches the controller. Both closures hold
        // it weakly, so a late event neither keeps the controller alive nor reaches one that is
        // gone.
        sound->setSinksChangedHandler([weakThis] {
            RunLoop::performOnMainThread([weakThis] {
                if (auto self = weakThis.strongRef()) self->outputsChanged();
            });
        });
    }
    // While no default sink has been seen the name stays empty, and each later call tries again.
    // Seeding _lastDefault with the same name keeps this first sighting from being announced as a
    // change.
    if (_boxSink.empty()) {
        _boxSink = sound->defaultSinkName();
        _lastDefault = _boxSink;
    }
    return sound;
}

void AudioRouteController::outputsChanged() {
    // sound() may itself set _lastDefault, so it has to run before the comparison. With "a" last
    // announced and "b" now the default, "b" is stored and posted once; a further event with "b"
    // still in place posts no active-route change.
    std::string current = sound()->defaultSinkName();
    if (!current.empty() && current != _lastDefault) {
        // Someone else moved the output.
        _lastDefault = current;
        postActiveRouteChange();
    }
    if (_discovery)
        NotificationCenter::defaultCenter()->postNotificationNameObject(kAudioRouteControllerPickableRoutesDidChangeNotification,
                                                                        this);
}

void AudioRouteController::postActiveRouteChange() {
    NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(kAudioRouteControllerActiveAudioRouteDidChangeNotification,
                                                                            this, pickedRoute());
}

void AudioRouteController::setDiscoveryEnabled(bool enabled) {
    if (enabled == _discovery) return;
    _discovery = enabled;
    if (!enabled) return;
    (void)sound();
    Weak<AudioRouteController> weakThis(this);
    RunLoop::main()->perform([weakThis] {
        // Discovery may have been turned off again before this block runs, so the flag is tested a
        // second time.
        if (auto self = weakThis.strongRef(); self && self->_discovery)
            NotificationCenter::defaultCenter()->postNotificationNameObject(kAudioRouteControllerPickableRoutesDidChangeNotification,
                                                                            self.get());
    });
}

Value AudioRouteController::pickedRoute() {
    Ref<SystemAudioController> sound = this->sound();
    std::string current = sound->defaultSinkName();
    // A missing default name, or one not found in the sink list, falls back to the box output, so
    // callers get a complete route dictionary in every case.
    if (current.empty() || current == _boxSink) return boxOutput();
    for (const AudioSink& sink : sound->sinks().value_or(std::vector<AudioSink>{}))
        if (sink.name == current) return routeOfSink(sink);
    return boxOutput();
}

Value AudioRouteController::pickableRoutes() {
    auto sinks = sound()->sinks();
    // The box output leads the list and stands alone when the sinks cannot be had. Its sink is
    // skipped below to avoid a double entry: with _boxSink "a" and sinks a, b, c the result is
    // box, b, c.
    Value routes = Value::array({boxOutput()});
    if (!sinks) return routes;
    for (const AudioSink& sink : *sinks)
        if (sink.name != _boxSink) routes.append(routeOfSink(sink));
    return routes;
}

bool AudioRouteController::pickRouteWithPassword(const Value& route, const std::string& password) {
    Ref<SystemAudioController> sound = this->sound();
    const std::string& uid = route[kAudioRouteUIDKey].stringValue();
    std::string target;
    if (uid == kAudioRouteBoxOutputUID) {
        // _boxSink can still be empty here. Then no server call is made below, and the pick still
        // counts as taken.
        target = _boxSink;
    } else {
        auto sinks = sound->sinks();
        if (!sinks) return false;
        auto sink = std::find_if(sinks->begin(), sinks->end(), [&](const AudioSink& s) { return s.name == uid; });
        // The box's sink is refused under its server name, because pickableRoutes() offers it only
        // as kAudioRouteBoxOutputUID.
        if (sink == sinks->end() || sink->name == _boxSink) return false;
        for (const char* secret : {kAudioSinkPasswordProperty, kAudioSinkPINProperty}) {
            auto expected = sink->properties.find(secret);
            // An absent property demands nothing; a present one must equal the given text exactly.
            // The first mismatch ends the pick with the default sink left as it was.
            if (expected == sink->properties.end() || expected->second == password) continue;
            Value status = routeOfSink(*sink);
            status.setObjectForKey(kAudioRoutePortStatusAuthenticationFailed, kAudioRoutePortStatusReasonKey);
            Weak<AudioRouteController> weakThis(this);
            RunLoop::main()->perform([weakThis, status] {
                if (auto self = weakThis.strongRef())
                    NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
                        kAudioRouteControllerPortStatusDidChangeNotification, self.get(), status);
            });
            return true;
        }
        target = sink->name;
    }
    if (!target.empty()) {
        if (!sound->routeOutputToSink(target)) return false;
        // With the name recorded here, the server's change event for this pick finds nothing new
        // in outputsChanged() and the route is not announced twice.
        _lastDefault = target;
    }
    Weak<AudioRouteController> weakThis(this);
    // The route is looked up when the block runs, so the notification carries the default sink of
    // that moment rather than a copy of target.
    RunLoop::main()->perform([weakThis] {
        if (auto self = weakThis.strongRef()) self->postActiveRouteChange();
    });
    return true;
}

float AudioRouteController::volumeForCategory(const std::string& category) const {
    return SystemAudioController::shared()->volumeForCategory(category);
}

bool AudioRouteController::isMuted() const { return SystemAudioController::shared()->isActiveCategoryMuted(); }

void AudioRouteController::changeVolumeForCategoryBy(const std::string& category, float delta) {
    SystemAudioController::shared()->changeVolumeByForCategory(delta, category);
}

}  // namespace pf
