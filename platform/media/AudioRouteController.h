#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>

namespace pf {

// Keys of a route description.
inline constexpr const char* kAudioRouteUIDKey = "RouteUID";
inline constexpr const char* kAudioRouteTypeKey = "RouteType";
inline constexpr const char* kAudioRouteNameKey = "RouteName";
inline constexpr const char* kAudioRoutePortHasPasswordKey = "PortHasPassword";
inline constexpr const char* kAudioRouteRequiresPINKey = "RouteRequiresPIN";
inline constexpr const char* kAudioRouteSupportsVideoKey = "RouteSupportsVideo";
inline constexpr const char* kAudioRouteSupportsScreenKey = "RouteSupportsScreen";
// The type of the box's own output.
inline constexpr const char* kAudioRouteTypeDefault = "Default";
inline constexpr const char* kAudioRouteBoxOutputUID = "BoxOutput";

// Posted on the main thread, object the controller.
inline constexpr const char* kAudioRouteControllerActiveAudioRouteDidChangeNotification =
    "PFAudioRouteControllerActiveAudioRouteDidChangeNotification";
inline constexpr const char* kAudioRouteControllerPortStatusDidChangeNotification =
    "PFAudioRouteControllerPortStatusDidChangeNotification";
inline constexpr const char* kAudioRouteControllerPickableRoutesDidChangeNotification =
    "PFAudioRouteControllerPickableRoutesDidChangeNotification";
// Port-status user info: the reason, a four-character code ('psaf': the password was refused).
inline constexpr const char* kAudioRoutePortStatusReasonKey = "Reason";

inline constexpr const char* kAudioCategoryMediaPlayback = "MediaPlayback";

// The audio outputs the box can play to. Until wireless speakers are found on the network,
// there is one: the box's own output, always picked, at full volume and never muted.
// Main-thread object.
class AudioRouteController final : public Object {
public:
    static Ref<AudioRouteController> sharedInstance();
    AudioRouteController();

    bool isDiscoveryEnabled() const { return _discovery; }
    // Turning discovery on reads the routes afresh and tells the pickable-routes observers.
    void setDiscoveryEnabled(bool enabled);
    Value pickedRoute() const { return boxOutput(); }
    Value pickableRoutes() const { return Value::array({boxOutput()}); }
    // True when the request was taken; the outcome follows as an active-route change, or, for a
    // refused password, a port-status change with reason 'psaf'. Only routes on offer are taken.
    bool pickRouteWithPassword(const Value& route, const std::string& password);

    float volumeForCategory(const std::string& category) const;
    bool isMuted() const { return false; }

private:
    ~AudioRouteController() override;
    static Value boxOutput();
    bool _discovery = false;
};

}  // namespace pf
