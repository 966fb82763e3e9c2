#include "platform/media/AudioRouteController.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace pf {

Ref<AudioRouteController> AudioRouteController::sharedInstance() {
    static AudioRouteController* controller = make<AudioRouteController>().leakRef();  // lives until exit
    return Ref<AudioRouteController>(controller);
}

AudioRouteController::AudioRouteController() = default;
AudioRouteController::~AudioRouteController() = default;

Value AudioRouteController::boxOutput() {
    return Value::dictionary({{kAudioRouteUIDKey, kAudioRouteBoxOutputUID},
                              {kAudioRouteTypeKey, kAudioRouteTypeDefault},
                              {kAudioRouteNameKey, "Vimmera"},
                              {kAudioRoutePortHasPasswordKey, false},
                              {kAudioRouteRequiresPINKey, false},
                              {kAudioRouteSupportsVideoKey, true},
                              {kAudioRouteSupportsScreenKey, true}});
}

void AudioRouteController::setDiscoveryEnabled(bool enabled) {
    if (enabled == _discovery) return;
    _discovery = enabled;
    if (!enabled) return;
    Weak<AudioRouteController> weakThis(this);
    RunLoop::main()->perform([weakThis] {
        if (auto self = weakThis.strongRef(); self && self->_discovery)
            NotificationCenter::defaultCenter()->postNotificationNameObject(kAudioRouteControllerPickableRoutesDidChangeNotification,
                                                                            self.get());
    });
}

bool AudioRouteController::pickRouteWithPassword(const Value& route, const std::string&) {
    // The box's own output needs no password; it is the only route there is.
    if (route[kAudioRouteUIDKey].stringValue() != kAudioRouteBoxOutputUID) return false;
    Weak<AudioRouteController> weakThis(this);
    RunLoop::main()->perform([weakThis] {
        if (auto self = weakThis.strongRef())
            NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
                kAudioRouteControllerActiveAudioRouteDidChangeNotification, self.get(), self->pickedRoute());
    });
    return true;
}

float AudioRouteController::volumeForCategory(const std::string&) const { return 1.0f; }

}  // namespace pf
