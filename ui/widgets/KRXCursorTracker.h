#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

class GXControl;
class GXCursorLayer;
class GXKeyValueObservingRegistry;
namespace pf {
class Notification;
}

// Keeps one focus cursor on whatever control has the focus inside the cursor's container (its
// parent), following that control as it moves, resizes or changes its cursor frame, and hiding
// the cursor over controls that avoid it. The tracked control comes only from focus changes.
class KRXCursorTracker final : public pf::Object {
public:
    explicit KRXCursorTracker(pf::Ref<GXCursorLayer> cursorLayer);
    static pf::Ref<KRXCursorTracker> trackerWithCursorLayer(pf::Ref<GXCursorLayer> cursorLayer);

    GXCursorLayer* cursorLayer() const { return _cursorLayer.get(); }
    GXKeyValueObservingRegistry* kvoRegistry() const { return _kvoRegistry.get(); }
    GXControl* trackedControl() const { return _trackedControl.get(); }

    // The container calls it from its layout.
    void layoutCursorLayer();
    // The tracked control's cursor frame with the halo, in the container's coordinates.
    pf::Rect _trackedFocusCursorFrame() const;

private:
    ~KRXCursorTracker() override;
    template <typename T, typename... Args> friend pf::Ref<T> pf::make(Args&&... args);

    void _focusChanged(pf::Notification* notification);

    pf::Ref<GXCursorLayer> _cursorLayer;
    pf::Ref<GXKeyValueObservingRegistry> _kvoRegistry;
    pf::Ref<GXControl> _trackedControl;
};
