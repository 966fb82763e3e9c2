#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

class GXEvent;
class GXFocusContainer;

// An edge of an element, or a single point when start and end are equal.
struct GXFocusEdge {
    pf::Point start;
    pf::Point end;
    bool operator==(const GXFocusEdge&) const = default;
};

// Chooses where focus goes when a direction is pressed: the candidate whose facing edge lies
// nearest to the edge the focus leaves from, ignoring candidates behind it. Geometry only.
class GXFocusEngine {
public:
    static GXFocusEdge focusEdgeForEventElementPositionElementBounds(const GXEvent& event,
                                                                     pf::Point position,
                                                                     pf::Size bounds);
    static GXFocusEdge oppositeFocusEdgeForEventElementPositionElementBounds(const GXEvent& event,
                                                                             pf::Point position,
                                                                             pf::Size bounds);
    static pf::Ref<pf::Object> newFocusForEdgeCurrentCandidateContainerEvent(
        const GXFocusEdge& edge, const pf::Object* currentCandidate,
        const GXFocusContainer& container, const GXEvent& event);
    static pf::Ref<pf::Object> newFocusForCandidateContainerEvent(const pf::Object* candidate,
                                                                 const GXFocusContainer& container,
                                                                 const GXEvent& event);
    static pf::Ref<pf::Object> initalFocusForPointContainerSearchDownwardOnly(
        pf::Point point, const GXFocusContainer& container, bool searchDownwardOnly);

    // The distance between two segments in the plane.
    static float segmentDistance(const GXFocusEdge& a, const GXFocusEdge& b);
};
