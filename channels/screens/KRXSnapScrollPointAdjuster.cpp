#include "channels/screens/KRXSnapScrollPointAdjuster.h"

#include "platform/graphics/PFLayer.h"
#include "ui/controls/GXScrollControl.h"
#include "ui/core/controls/GXFocusEngine.h"
#include "ui/core/events/GXEvent.h"

namespace {

constexpr int32_t kUpAction = 3;

// The control the focus rests on below the content: down the focused children (or the initial
// focus where nothing is focused yet), stopping at a control that keeps the cursor or the
// scroller's attention for itself.
GXControl* focusTarget(GXControl& content) {
    GXControl* current = &content;
    while (true) {
        GXControl* candidate = current->focusedControl();
        if (!candidate) candidate = current->initialFocus();
        if (!candidate || candidate->parent() != current) return current;
        if (candidate->avoidsCursor() || candidate->inhibitsScrollFocusForChildren()) return candidate;
        current = candidate;
    }
}

}  // namespace

void KRXSnapScrollPointAdjuster::installMaker() {
    KRXSnapScrollPointAdjusterInterface::setMaker([]() -> pf::IRef<KRXSnapScrollPointAdjusterInterface> {
        return pf::IRef<KRXSnapScrollPointAdjusterInterface>(pf::make<KRXSnapScrollPointAdjuster>());
    });
}

pf::Point KRXSnapScrollPointAdjuster::scrollControlAdjustedScrollPosition(GXScrollControl& scrollControl,
                                                                         pf::Point position) {
    GXControl* content = scrollControl.content();
    if (!content || !_shouldSnapToTopEdge(scrollControl)) return position;
    const double contentHeight = content->bounds().size.height;
    const double scrollerHeight = scrollControl.bounds().size.height;
    // y grows upwards: this puts the content's top edge on the scroller's top edge.
    position.y = content->anchorPoint().y * contentHeight + (scrollerHeight - contentHeight);
    return position;
}

bool KRXSnapScrollPointAdjuster::_shouldSnapToTopEdge(GXScrollControl& scrollControl) {
    GXControl* content = scrollControl.content();
    if (!content) return false;
    GXControl* target = focusTarget(*content);
    if (!target || target == content) return false;
    GXControl* parent = target->parent();
    if (!parent) return false;
    const double y = parent->convertPointToControl(target->frame().origin, content).y;
    if (content->bounds().size.height - y > scrollControl.bounds().size.height) return false;

    pf::Ref<GXEvent> up = GXEvent::eventWithActionValue(kUpAction, 1);
    for (GXControl* control = target; control != content; control = control->parent()) {
        GXControl* container = control->parent();
        if (!container) return false;
        GXFocusEdge edge =
            GXFocusEngine::focusEdgeForEventElementPositionElementBounds(*up, control->center(), control->bounds().size);
        pf::Ref<pf::Object> found =
            GXFocusEngine::newFocusForEdgeCurrentCandidateContainerEvent(edge, control->layer(), *container, *up);
        auto* next = dynamic_cast<GXControl*>(found.get());
        if (!next || next == control) continue;
        // Something above can take the focus: only a header that takes it without regard to
        // direction (and so never keeps the page from snapping) lets it snap.
        return next->parent() == content && next->ignoreDirectionalInfoForFocus();
    }
    return true;
}
