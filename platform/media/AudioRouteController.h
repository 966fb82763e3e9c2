#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>

namespace pf {

class SystemAudioController;
struct AudioSink;

// Keys of a route description.
inline constexpr const char* kAudioRouteUIDKey = "RouteUID";
inline constexpr const char* kAudioRouteTypeKey = "RouteType";
inline constexpr const char* kAudioRouteNameKey = "RouteName";
inline constexpr const char* kAudioRoutePortHasPasswordKey = "PortHasPassword";
inline constexpr const char* kAudioRouteRequiresPINKey = "RouteRequiresPIN";
inline constexpr const char* kAudioRouteSupportsVideoKey = "RouteSupportsVideo";
inline constexpr const char* kAudioRouteSupportsScreenKey = "RouteSupportsScreen";
// A dictionary of what the receiver behind the route says of itself: "deviceID", "model".
inline constexpr const char* kAudioRouteExtendedInfoKey = "OlventPortExtendedInfo";
inline constexpr const char* kAudioRouteDeviceIDKey = "deviceID";
inline constexpr const char* kAudioRouteModelKey = "model";
// The type of the box's own output, and of every other output.
inline constexpr const char* kAudioRouteTypeDefault = "Default";
inline constexpr const char* kAudioRouteTypeSpeaker = "Speaker";
inline constexpr const char* kAudioRouteBoxOutputUID = "BoxOutput";

// Sink properties a speaker's output carries ("device.description" is its name).
inline constexpr const char* kAudioSinkDeviceIDProperty = "vimmera.route.device-id";
inline constexpr const char* kAudioSinkModelProperty = "vimmera.route.model";
inline constexpr const char* kAudioSinkVideoProperty = "vimmera.route.video";
inline constexpr const char* kAudioSinkScreenProperty = "vimmera.route.screen";
inline constexpr const char* kAudioSinkPINProperty = "vimmera.route.pin";
inline constexpr const char* kAudioSinkPasswordProperty = "vimmera.route.password";

// Posted on the main thread, object the controller.
inline constexpr const char* kAudioRouteControllerActiveAudioRouteDidChangeNotification =
    "PFAudioRouteControllerActiveAudioRouteDidChangeNotification";
inline constexpr const char* kAudioRouteControllerPortStatusDidChangeNotification =
    "PFAudioRouteControllerPortStatusDidChangeNotification";
inline constexpr const char* kAudioRouteControllerPickableRoutesDidChangeNotification =
    "PFAudioRouteControllerPickableRoutesDidChangeNotification";
// Port-status user info: the port's route description with the reason, a four-character code.
inline constexpr const char* kAudioRoutePortStatusReasonKey = "Reason";
// 'psaf': the password or code was refused.
inline constexpr int64_t kAudioRoutePortStatusAuthenticationFailed = 0x70736166;

inline constexpr const char* kAudioCategoryMediaPlayback = "MediaPlayback";

// The audio outputs the box can play to, from the sound server of the shared system audio
// controller: the output that is the default when the controller first sees the server is the
// box's own; every other one is a speaker, its route UID the output's name. Without a sound
// server the box's own output is the only route, always picked. Main-thread object.
class AudioRouteController final : public Object {
public:
    static Ref<AudioRouteController> sharedInstance();
    AudioRouteController();

    bool isDiscoveryEnabled() const { return _discovery; }
    // While discovery is on, outputs coming, going or changing post the pickable-routes
    // notification; turning it on posts it once.
    void setDiscoveryEnabled(bool enabled);
    Value pickedRoute();
    Value pickableRoutes();
    // True when the request was taken; the outcome follows as an active-route change, or, for a
    // refused password or code, a port-status change with reason 'psaf'. Only routes on offer
    // are taken.
    bool pickRouteWithPassword(const Value& route, const std::string& password);

    float volumeForCategory(const std::string& category) const;
    bool isMuted() const;
    void changeVolumeForCategoryBy(const std::string& category, float delta);

private:
    ~AudioRouteController() override;
    static Value boxOutput();
    Value routeOfSink(const AudioSink& sink) const;
    // The shared controller, its changes handed to this one.
    Ref<SystemAudioController> sound();
    void outputsChanged();
    void postActiveRouteChange();

    bool _discovery = false;
    std::string _boxSink;      // the box's own output on the sound server; "" before one was seen
    std::string _lastDefault;  // the default last announced
    const SystemAudioController* _watched = nullptr;
};

}  // namespace pf
