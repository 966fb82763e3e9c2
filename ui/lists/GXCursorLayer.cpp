/*
 * Chooses the images the focus cursor is drawn from and, for the text-entry kind, times its
 * movement. A changed corner radius goes from setCornerRadius to the kind's own map method, which
 * takes pieces from the shared theme, hands them to the multi-part base layer and asks for a
 * layout. The text-entry kind disregards the radius, but reads the application's current event
 * when an animation is requested, so that a tap and a held key move the cursor with different
 * durations and curves.
 */
#include "ui/lists/GXCursorLayer.h"

#include "platform/graphics/PFBasicAnimation.h"
#include "platform/graphics/TimingFunction.h"
#include "platform/services/KRXImage.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <cmath>

void GXCursorLayer::setCornerRadius(float radius) {
    if (radius == _radius) return;
    _radius = radius;
    applyMapForCornerRadius(radius);
}

// MARK: Standard cursor

GXStandardCursorLayer::GXStandardCursorLayer() {
    setCenterOverlapFactor(0.46f);
    setHaloPercentage(1.0 / 15.0);
    // Radius 0 selects the square pieces, so the layer has corners and edges as soon as it is
    // built.
    setCornerRadius(0);
}

GXStandardCursorLayer::~GXStandardCursorLayer() = default;

void GXStandardCursorLayer::applyMapForCornerRadius(float radius) {
    // The nearest of the drawn roundings; a tie goes to 5, then 12, then 18, then square.
    const float drawn[] = {5, 12, 18, 0};
    // Starts from 5 and moves on only for a strictly smaller distance, which is how the array
    // order settles ties: 15 is 3 away from both 12 and 18 and stays with 12, while 8 is 3 from 5
    // and 4 from 12 and stays with 5.
    float nearest = drawn[0];
    for (float candidate : drawn)
        if (std::fabs(radius - candidate) < std::fabs(radius - nearest)) nearest = candidate;

    auto theme = GXThemeInfo::sharedTheme();
    if (nearest == 5) {
        setSourceArtSceneHeight(720);
        setBottomRightCorner(theme->cursorLowerRight5px());
        setBottomLeftCorner(theme->cursorLowerLeft5px());
        setTopRightCorner(theme->cursorUpperRight5px());
        setTopLeftCorner(theme->cursorUpperLeft5px());
        setLeftEdge(theme->cursorLeftCenter());
        setRightEdge(theme->cursorRightCenter());
        setTopEdge(theme->cursorTopCenter());
        setBottomEdge(theme->cursorBottomCenter());
        setCenterImage(theme->cursorChewyCenter());
        setTopDeco(theme->cursorHighlightTopDeco());
        setBottomDeco(theme->cursorHighlightBottomDeco());
    } else if (nearest == 12) {
        setSourceArtSceneHeight(720);
        setBottomRightCorner(theme->cursorLowerRight12px());
        setBottomLeftCorner(theme->cursorLowerLeft12px());
        setTopRightCorner(theme->cursorUpperRight12px());
        setTopLeftCorner(theme->cursorUpperLeft12px());
        setLeftEdge(theme->cursorLeftCenter12px());
        setRightEdge(theme->cursorRightCenter12px());
        setTopEdge(theme->cursorTopCenter12px());
        setBottomEdge(theme->cursorBottomCenter12px());
    } else {
        // The 18 and square sets share their edges and a scene height of 1080; just the corners
        // differ between them.
        setSourceArtSceneHeight(1080);
        if (nearest == 18) {
            setBottomRightCorner(theme->cursorLowerRight18px());
            setBottomLeftCorner(theme->cursorLowerLeft18px());
            setTopRightCorner(theme->cursorUpperRight18px());
            setTopLeftCorner(theme->cursorUpperLeft18px());
        } else {
            setBottomRightCorner(theme->cursorLowerRightSquare());
            setBottomLeftCorner(theme->cursorLowerLeftSquare());
            setTopRightCorner(theme->cursorUpperRightSquare());
            setTopLeftCorner(theme->cursorUpperLeftSquare());
        }
        setLeftEdge(theme->cursorLeftCenterSquare());
        setRightEdge(theme->cursorRightCenterSquare());
        setTopEdge(theme->cursorTopCenterSquare());
        setBottomEdge(theme->cursorBottomCenterSquare());
    }
    setNeedsLayout();
}

// MARK: Text-entry cursor

GXTextEntryCursorLayer::GXTextEntryCursorLayer() {
    setCenterOverlapFactor(0);
    setHaloPercentage(0.1);
    setCornerRadius(0);
}

GXTextEntryCursorLayer::~GXTextEntryCursorLayer() = default;

// The parameter is unnamed because the radius has no say here; a changed radius still runs this
// and sets the same pieces again.
void GXTextEntryCursorLayer::applyMapForCornerRadius(float) {
    auto theme = GXThemeInfo::sharedTheme();
    setBottomRightCorner(theme->keyboardCursorLowerRightSquareImage());
    setBottomLeftCorner(theme->keyboardCursorLowerLeftSquareImage());
    setTopRightCorner(theme->keyboardCursorUpperRightSquareImage());
    setTopLeftCorner(theme->keyboardCursorUpperLeftSquareImage());
    setLeftEdge(theme->keyboardCursorLeftCenterSquareImage());
    setRightEdge(theme->keyboardCursorRightCenterSquareImage());
    setTopEdge(theme->keyboardCursorTopCenterSquareImage());
    setBottomEdge(theme->keyboardCursorBottomCenterSquareImage());
    setCenterImage(theme->cursorBlueGlowSelectionCenterImage());
    setNeedsLayout();
}

namespace {

// May be null, for one when there is no application; both callers then fall back to the timing of
// a first press.
GXEvent* eventBeingHandled() {
    auto* application = GXApplicationInterface::shared();
    return application ? application->currentEvent() : nullptr;
}

}  // namespace

// The extra 0.1 makes the animation outlast the wait: a next repeat due in 0.2 gives 0.3, so the
// following move begins while this one still runs.
double GXTextEntryCursorLayer::animationDuration() const {
    GXEvent* event = eventBeingHandled();
    // A repeat lasts until the next one arrives, so that the cursor never comes to rest.
    if (event && event->value() == 2) return event->nextRepeatDelay() + 0.1;
    return 0.125;
}

pf::Ref<pf::TimingFunction> GXTextEntryCursorLayer::animationTimingFunction() const {
    GXEvent* event = eventBeingHandled();
    int64_t repeats =
        event ? event->eventDictionary()[kGXEventValueRepeatCountKey].intValue() : 0;
    // The second control point is level with the end, so a first press slows smoothly into place.
    // From the second repeat on, linear timing keeps the speed even from one step to the next.
    if (repeats == 0) return pf::TimingFunction::withControlPoints(0.198, 0.5, 0.5, 1.0);
    if (repeats == 1) return pf::TimingFunction::easeOut();
    return pf::TimingFunction::linear();
}

// Only changes of bounds, position and opacity get the event's timing; other keys, and suppressed
// animations, are left to the base class.
pf::Ref<pf::Object> GXTextEntryCursorLayer::preferredActionForKey(std::string_view key) {
    // Made afresh for every change: the event being handled sets the timing.
    if (suppressAnimations() || (key != "bounds" && key != "position" && key != "opacity"))
        return GXCursorLayer::preferredActionForKey(key);
    auto animation = PFBasicAnimation::animationWithKeyPath(std::string(key));
    animation->setDuration(animationDuration());
    animation->setTimingFunction(animationTimingFunction());
    return animation;
}
