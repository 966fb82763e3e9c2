#pragma once

#include "platform/foundation/KeyValueObserver.h"
#include "ui/core/controls/GXControl.h"

#include <cstdint>

class GXCursorLayer;
class GXHorizontalSegmentedWidget;
namespace pf {
class Notification;
class Timer;
}

// Posted by a control, as object, when its badge changed.
inline constexpr const char* kCursorTrackedBadgeUpdated = "CursorTrackedBadgeUpdated";

// The glowing frame around the focused item of a screen. A child of a screen's (or a list's)
// control, it follows the chain of focused controls below that parent, asks the control it
// reaches for the frame to surround, its corner radius and halo, and places its cursor layer
// there; the layer's own animations carry it from place to place. A copy of the control's badge
// rides above the cursor, pinned to the badge, and the copy of the control just left fades out.
// Main thread.
class GXCursorControl final : public GXControl, public pf::KeyValueObserver {
public:
    // 0 standard, 1 text entry, 2 standard with a wider halo, 3 round; others act as 0.
    static constexpr int32_t kStandardStyle = 0;
    static constexpr int32_t kTextEntryStyle = 1;
    static constexpr int32_t kWideHaloStyle = 2;
    static constexpr int32_t kRoundStyle = 3;

    GXCursorControl();

    int32_t cursorStyle() const { return _style; }
    void setCursorStyle(int32_t style);
    bool cursorInactive() const { return _cursorInactive; }
    void setCursorInactive(bool inactive);
    GXCursorLayer* cursorLayer() const { return _cursorLayer.get(); }
    bool cursorTrackingDisabledWhenAvoidsCursor() const {
        return _cursorTrackingDisabledWhenAvoidsCursor;
    }
    void setCursorTrackingDisabledWhenAvoidsCursor(bool disabled) {
        _cursorTrackingDisabledWhenAvoidsCursor = disabled;
    }
    GXControl* trackedControl() const { return _trackedControl.get(); }
    GXControl* previousTrackedControl() const { return _previousTrackedControl.get(); }
    // The badge copies above the cursor, of the tracked and of the previous control.
    // (Not badge(): that is what a control shows of its own.)
    GXHorizontalSegmentedWidget* badgeCopy() const { return _badge.get(); }
    GXHorizontalSegmentedWidget* previousBadgeCopy() const { return _previousBadge.get(); }

    void controlWasActivated() override;
    void layoutSubcontrols() override;
    void setAlpha(double alpha) override;
    pf::Ref<pf::Object> preferredActionForKey(std::string_view key) override;
    void observeValueForKeyPathOfObjectChangeContext(const std::string& keyPath, pf::Object* object,
                                                     const pf::Value& change,
                                                     void* context) override;

private:
    ~GXCursorControl() override;

    void _focusChanged(pf::Notification* notification);
    void _badgeUpdated(pf::Notification* notification);
    void _trackFocusedControl(GXControl* control);
    void _resolveCursorStyleForControl(GXControl* control);
    void _removePreviousTrackedControl();
    void _removePreviousBadgeTimerFired();
    void _addCursor();
    void _addCursorForStyle(int32_t style);
    void _removeCursor();
    void _updateCursorPositioning();
    void _updateCursorPositioningWithoutAnimation();
    void _updateMyBadge(pf::Ref<GXHorizontalSegmentedWidget>& copy, GXControl* control);
    void observeLayerOf(GXControl* control);
    void stopObservingLayerOf(GXControl* control);

    pf::Ref<GXControl> _trackedControl;
    pf::Ref<GXControl> _previousTrackedControl;
    pf::Ref<GXCursorLayer> _cursorLayer;
    int32_t _style = kStandardStyle;
    bool _cursorInactive = false;
    pf::Ref<GXHorizontalSegmentedWidget> _previousBadge;
    pf::Ref<GXHorizontalSegmentedWidget> _badge;
    pf::Ref<pf::Timer> _removePreviousBadgeTimer;
    bool _cursorTrackingDisabledWhenAvoidsCursor = false;
};
