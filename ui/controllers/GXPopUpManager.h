#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Value.h"
#include "ui/core/foundation/GXSingleton.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class GXControl;
class GXPopPanelControl;
class GXWindow;

namespace pf {
class Animation;
class Notification;
class Timer;
}

// Options of a posted pop-up.
inline constexpr const char* kGXPopUpTimeoutValueKey = "GXPopUpTimeoutValueKey";
inline constexpr const char* kGXPopUpPostImmediately = "GXPopUpPostImmediately";
inline constexpr const char* kGXPopUpShouldSpeakControlAfterPosting =
    "GXPopUpShouldSpeakControlAfterPosting";

// Shows small transient controls over whatever screen is up (status, volume, badges), each at one
// of nine positions of a shared pop-up window, fading out by itself after its display time.
// Pop-ups posted while nobody has used the remote for 45 s wait and appear, newest first, at the
// next user action. Main thread only.
class GXPopUpManager final : public GXSingleton<GXPopUpManager> {
public:
    static constexpr double kDefaultDisplayTime = 5;
    static constexpr double kMaximumDisplayTime = 120;
    static constexpr double kIdleTimeBeforeQueueing = 45;

    explicit GXPopUpManager(SingletonKey);

    // `size` holds the width and height as fractions of the screen's shorter side.
    void postPopUpWithControlIdentifierPositionSizeOptions(pf::Ref<GXControl> control,
                                                           const std::string& identifier,
                                                           uint32_t position, pf::Size size,
                                                           const pf::Value& options);
    void removePopUpWithIdentifier(const std::string& identifier);

    // What is shown and what waits (for tests and diagnostics).
    GXWindow* popUpContainerWindow() const { return _popUpContainerWindow.get(); }
    GXPopPanelControl* panel() const { return _panel.get(); }
    size_t queuedPopUpCount() const { return _queuedPopUps.size(); }

    void _removeAnimationFinished(pf::Animation& animation, bool finished);
    // Takes every pop-up down at once, shown or waiting, with its fade-out timer: the manager
    // outlives a run of the screens, and a timer dated on that run's clock would otherwise start
    // its fade in a later run, on a window no longer shown, where it never ends.
    void _removeAllPopUpsForTesting();

private:
    ~GXPopUpManager() override;

    bool _canDisplay() const;
    void _processPopUps();
    void _displayPopUp(const pf::Ref<GXControl>& control);
    void _removePopup(GXControl& control);
    void _animateRemovePopupWithIdentifier(const std::string& identifier);
    void userDidAct(pf::Notification* notification);
    GXControl* shownPopUpWithIdentifier(const std::string& identifier) const;
    void cancelFadeOut(GXControl& control);

    std::vector<pf::Ref<GXControl>> _queuedPopUps;
    pf::Ref<GXWindow> _popUpContainerWindow;
    pf::Ref<GXPopPanelControl> _panel;
    // Monotonic seconds (the clock's uptime) of the last user action.
    double _lastUpdate = 0;
    std::map<const GXControl*, pf::Ref<pf::Timer>> _fadeOutTimers;
};
