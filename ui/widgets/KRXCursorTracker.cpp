/*
 * Moves a single cursor layer to the focused control and keeps it there. A focus notification
 * picks the control and registers observers on it and on its ancestors below the container.
 * Changes of size, cursor frame or avoidance ask the container for a layout, which is expected to
 * come back through layoutCursorLayer(), while position changes move the cursor directly. Each
 * focus change drops the earlier observers first, so they belong to the current control.
 */
#include "ui/widgets/KRXCursorTracker.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PFLayer.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXNormalization.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/foundation/GXKeyValueObservingRegistry.h"
#include "ui/core/window/GXScreen.h"
#include "ui/lists/GXCursorLayer.h"

#include <cmath>

namespace {

// Where a control keeps its avoids-cursor flag: a value of its layer, observed there.
constexpr const char* kAvoidsCursorLayerKey = "AvoidsCursorKey";

// The container counts as inside itself, and a null control is inside nothing.
bool isInside(const GXControl* control, const GXControl* container) {
    for (const GXControl* c = control; c; c = c->superview())
        if (c == container) return true;
    return false;
}

}  // namespace

KRXCursorTracker::KRXCursorTracker(pf::Ref<GXCursorLayer> cursorLayer)
    : _cursorLayer(std::move(cursorLayer)), _kvoRegistry(pf::make<GXKeyValueObservingRegistry>()) {
    // The cursor stays hidden until a layout finds a tracked control that doesn't avoid it.
    if (_cursorLayer) _cursorLayer->setAlpha(0);
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXCursorTracker::_focusChanged, kGXControlFocusChangedNotification, nullptr);
}

pf::Ref<KRXCursorTracker> KRXCursorTracker::trackerWithCursorLayer(pf::Ref<GXCursorLayer> cursorLayer) {
    if (!cursorLayer) return nullptr;
    return pf::make<KRXCursorTracker>(std::move(cursorLayer));
}

KRXCursorTracker::~KRXCursorTracker() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _kvoRegistry->unregisterAll();
}

pf::Rect KRXCursorTracker::_trackedFocusCursorFrame() const {
    GXControl* container = _cursorLayer->superview();
    if (!container || !_trackedControl) return {};
    // Half the halo's share of the screen height goes on each side. With a height of 1080, a share
    // of 0.1 and no adjustment, grow is 54, and a 200 by 100 frame at (300, 200) becomes 308 by
    // 208 at (246, 146).
    double halo = std::floor(GXScreen::drawingBounds().size.height * _cursorLayer->haloPercentage() * 0.5);
    double grow = halo + KRXNormToWidth(_trackedControl->focusCursorHaloAdjutment());
    pf::Rect frame = _trackedControl->focusCursorFrame();
    frame = {frame.origin.x - grow, frame.origin.y - grow, frame.size.width + 2 * grow, frame.size.height + 2 * grow};
    GXControl* parent = _trackedControl->superview();
    if (!parent) return frame;
    // The frame is in the coordinates of the control's parent, while the cursor is placed in those
    // of the container.
    return parent->layer()->convertRectToLayer(frame, container->layer());
}

void KRXCursorTracker::layoutCursorLayer() {
    if (!_trackedControl) return;
    // Read before the alpha is set below, since it tells whether the cursor was visible until now.
    double alpha = _cursorLayer->alpha();
    // A hidden cursor jumps to its place instead of sliding there.
    pf::Transaction::begin();
    if (alpha == 0) pf::Transaction::setDisableActions(true);
    _cursorLayer->setFrame(_trackedFocusCursorFrame());
    // Laying out inside the transaction keeps the cursor's own contents from animating to the new
    // size as well.
    if (alpha == 0) _cursorLayer->layoutIfNeeded();
    pf::Transaction::commit();
    _cursorLayer->setCornerRadius(_trackedControl->preferredCursorRadius());
    _cursorLayer->setAlpha(_trackedControl->avoidsCursor() ? 0 : 1);
}

void KRXCursorTracker::_focusChanged(pf::Notification* notification) {
    pf::Ref<KRXCursorTracker> protectedThis(this);
    _trackedControl = nullptr;
    _kvoRegistry->unregisterAll();
    pf::Ref<GXControl> container(_cursorLayer->superview());
    auto* object = notification ? dynamic_cast<GXControl*>(notification->object()) : nullptr;
    if (container && isInside(object, container.get())) {
        // Follows the focus down from the container to its deepest focused control; the
        // notification's object only shows that the change concerns this container.
        GXControl* leaf = container.get();
        while (leaf->focusedControl()) leaf = leaf->focusedControl();
        _trackedControl = pf::Ref<GXControl>(leaf);
        pf::Weak<GXControl> weakContainer(container.get());
        auto relayout = [weakContainer](const pf::Value&) {
            if (auto c = weakContainer.strongRef()) c->setNeedsLayout();
        };
        _kvoRegistry->registerObserverOfObjectForKeyPathHandler(this, leaf->layer(), kAvoidsCursorLayerKey, relayout);
        _kvoRegistry->registerObserverOfObjectForKeyPathHandler(this, leaf->layer(), "bounds", relayout);
        _kvoRegistry->registerObserverOfObjectForKeyPathHandler(this, leaf, "focusCursorFrame", relayout);
        pf::Weak<KRXCursorTracker> weakThis(this);
        // A move of any ancestor below the container shifts the control on screen without changing
        // its own position, so each of these layers is observed.
        for (GXControl* c = leaf; c && c != container.get(); c = c->superview()) {
            _kvoRegistry->registerObserverOfObjectForKeyPathHandler(this, c->layer(), "position", [weakThis](const pf::Value&) {
                auto self = weakThis.strongRef();
                if (!self || !self->_trackedControl) return;
                pf::Rect frame = self->_cursorLayer->frame();
                // Only the origin follows a move; the size waits for the next layout. Actions are
                // off so that the cursor doesn't trail behind the control.
                frame.origin = self->_trackedFocusCursorFrame().origin;
                pf::Transaction::begin();
                pf::Transaction::setDisableActions(true);
                self->_cursorLayer->setFrame(frame);
                pf::Transaction::commit();
            });
        }
    }
    if (_trackedControl)
        container->setNeedsLayout();
    else
        _cursorLayer->setAlpha(0);
}
