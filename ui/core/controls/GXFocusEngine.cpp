/*
 * Picks the element to focus by geometry. The event's remote action gives a direction, and the
 * current element's edge on that side is measured against the opposing edge of each eligible
 * candidate that has a size and lies that way; the shortest distance wins. A separate search picks
 * a starting element near a point. The container supplies positions and sizes, and turns the
 * winner, or null, into the answer.
 */
#include "ui/core/controls/GXFocusEngine.h"

#include "ui/core/controls/GXFocusContainer.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <cmath>

namespace {

enum class Direction { None, Up, Down, Left, Right };

Direction directionOf(const GXEvent& event) {
    switch (event.remoteAction()) {
    case kGXRemoteUpButton:
    case kGXRemoteTouchUp:
        return Direction::Up;
    case kGXRemoteDownButton:
    case kGXRemoteTouchDown:
        return Direction::Down;
    case kGXRemoteLeftButton:
    case kGXRemoteTouchLeft:
        return Direction::Left;
    case kGXRemoteRightButton:
    case kGXRemoteTouchRight:
        return Direction::Right;
    default:
        return Direction::None;
    }
}

// Edges of an element centred at p, with y up.
GXFocusEdge topEdge(pf::Point p, pf::Size s) {
    // A 4 by 2 element centred at (10, 10) gives (8, 11) to (12, 11).
    return {{p.x - s.width / 2, p.y + s.height / 2}, {p.x + s.width / 2, p.y + s.height / 2}};
}
GXFocusEdge bottomEdge(pf::Point p, pf::Size s) {
    return {{p.x - s.width / 2, p.y - s.height / 2}, {p.x + s.width / 2, p.y - s.height / 2}};
}
GXFocusEdge leftEdge(pf::Point p, pf::Size s) {
    return {{p.x - s.width / 2, p.y - s.height / 2}, {p.x - s.width / 2, p.y + s.height / 2}};
}
GXFocusEdge rightEdge(pf::Point p, pf::Size s) {
    return {{p.x + s.width / 2, p.y - s.height / 2}, {p.x + s.width / 2, p.y + s.height / 2}};
}
GXFocusEdge centre(pf::Point p) { return {p, p}; }

GXFocusEdge edgeFacing(Direction direction, pf::Point p, pf::Size s) {
    switch (direction) {
    case Direction::Up: return topEdge(p, s);
    case Direction::Down: return bottomEdge(p, s);
    case Direction::Left: return leftEdge(p, s);
    case Direction::Right: return rightEdge(p, s);
    case Direction::None: break;
    }
    return centre(p);
}

// The candidate's side of the gap: moving up pairs the top of the current element with the bottom
// of the candidate.
GXFocusEdge edgeFacingBack(Direction direction, pf::Point p, pf::Size s) {
    switch (direction) {
    case Direction::Up: return bottomEdge(p, s);
    case Direction::Down: return topEdge(p, s);
    case Direction::Left: return rightEdge(p, s);
    case Direction::Right: return leftEdge(p, s);
    case Direction::None: break;
    }
    return centre(p);
}

struct Vec {
    float x, y;
};
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
Vec operator*(float s, Vec a) { return {s * a.x, s * a.y}; }
float dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }
Vec vec(pf::Point p) { return {float(p.x), float(p.y)}; }

float pointDistance(pf::Point a, pf::Point b) {
    Vec d = vec(a) - vec(b);
    return std::sqrt(dot(d, d));
}

pf::Point midpoint(const GXFocusEdge& e) {
    return {(e.start.x + e.end.x) / 2, (e.start.y + e.end.y) / 2};
}

}  // namespace

GXFocusEdge GXFocusEngine::focusEdgeForEventElementPositionElementBounds(const GXEvent& event,
                                                                         pf::Point position,
                                                                         pf::Size bounds) {
    return edgeFacing(directionOf(event), position, bounds);
}

GXFocusEdge GXFocusEngine::oppositeFocusEdgeForEventElementPositionElementBounds(
    const GXEvent& event, pf::Point position, pf::Size bounds) {
    return edgeFacingBack(directionOf(event), position, bounds);
}

// Finds the closest points of two segments, at fraction s along current and t along other, each
// held to 0..1. For (0, 0)-(2, 0) and (5, 1)-(7, 1), which are parallel, t clamps to 0 and s to 1,
// and the gap (-3, -1) measures about 3.16.
float GXFocusEngine::segmentDistance(const GXFocusEdge& current, const GXFocusEdge& other) {
    constexpr float kSmall = 0.0001f;
    Vec u = vec(current.end) - vec(current.start);
    Vec v = vec(other.end) - vec(other.start);
    Vec w = vec(current.start) - vec(other.start);
    float a = dot(u, u), b = dot(u, v), c = dot(v, v), d = dot(u, w), e = dot(v, w);
    float D = a * c - b * b;
    float sN, sD = D, tN, tD = D;
    // D is near zero when the segments are parallel or one has no length, and dividing by it would
    // be unstable. So s starts at 0 and is corrected if t gets clamped.
    if (D < kSmall) {
        sN = 0;
        sD = 1;
        tN = e;
        tD = c;
    } else {
        sN = b * e - c * d;
        tN = a * e - b * d;
        // Here s lies before the start, so it is fixed at 0 and t is solved again for that end.
        if (sN < 0) {
            sN = 0;
            tN = e;
            tD = c;
        } else if (sN > sD) {
            sN = sD;
            tN = e + b;
            tD = c;
        }
    }
    // Once t is fixed at an end, s must be solved again: -d / a for t = 0, (b - d) / a for t = 1,
    // then held to 0..1.
    auto clampS = [&](float numerator) {
        if (numerator < 0) {
            sN = 0;
        } else if (numerator > a) {
            sN = sD;
        } else {
            sN = numerator;
            sD = a;
        }
    };
    if (tN < 0) {
        tN = 0;
        clampS(-d);
    } else if (tN > tD) {
        tN = tD;
        clampS(-d + b);
    }
    // A near-zero numerator gives 0 without dividing, which covers segments of no length, where
    // the denominator is zero too.
    float sc = std::fabs(sN) < kSmall ? 0 : sN / sD;
    float tc = std::fabs(tN) < kSmall ? 0 : tN / tD;
    Vec gap = w + sc * u - tc * v;
    return std::sqrt(dot(gap, gap));
}

pf::Ref<pf::Object> GXFocusEngine::newFocusForEdgeCurrentCandidateContainerEvent(
    const GXFocusEdge& edge, const pf::Object* currentCandidate,
    const GXFocusContainer& container, const GXEvent& event) {
    Direction direction = directionOf(event);
    if (direction == Direction::None) return nullptr;
    pf::Point m = midpoint(edge);
    // Compares midpoints along the axis of movement only, and equality passes, so touching
    // elements qualify. Moving right from an edge at x = 60, a candidate whose left edge is at 65
    // stays and one at 55 is dropped.
    auto inDirection = [&](pf::Point n) {
        switch (direction) {
        case Direction::Up: return n.y >= m.y;
        case Direction::Down: return n.y <= m.y;
        case Direction::Left: return n.x <= m.x;
        case Direction::Right: return n.x >= m.x;
        case Direction::None: break;
        }
        return false;
    };

    pf::Ref<pf::Object> kept;
    float keptDistance = 0;
    for (const auto& candidate : container.focusCandidates()) {
        if (candidate.get() == currentCandidate) continue;
        if (!container.eligibilityForFocusCandidate(*candidate)) continue;
        pf::Size size = container.boundsForFocusCandidate(*candidate);
        if (!(size.width > 0) || !(size.height > 0)) continue;
        GXFocusEdge facing =
            edgeFacingBack(direction, container.positionForFocusCandidate(*candidate), size);
        if (!inDirection(midpoint(facing))) continue;
        float distance = segmentDistance(edge, facing);
        // On equal distances the earlier candidate in the container's order stays.
        if (!kept || distance < keptDistance) {
            kept = candidate;
            keptDistance = distance;
        }
    }
    // With nothing kept the container is still asked, so it decides the answer for null.
    return container.focusObjectForCandidate(kept.get());
}

pf::Ref<pf::Object> GXFocusEngine::newFocusForCandidateContainerEvent(
    const pf::Object* candidate, const GXFocusContainer& container, const GXEvent& event) {
    if (!candidate) return nullptr;
    GXFocusEdge edge = focusEdgeForEventElementPositionElementBounds(
        event, container.positionForFocusCandidate(*candidate),
        container.boundsForFocusCandidate(*candidate));
    return newFocusForEdgeCurrentCandidateContainerEvent(edge, candidate, container, event);
}

pf::Ref<pf::Object> GXFocusEngine::initalFocusForPointContainerSearchDownwardOnly(
    pf::Point point, const GXFocusContainer& container, bool searchDownwardOnly) {
    pf::Ref<pf::Object> chosen;
    float chosenDistance = 0;
    for (const auto& candidate : container.focusCandidates()) {
        if (!container.eligibilityForFocusCandidate(*candidate)) continue;
        pf::Size size = container.boundsForFocusCandidate(*candidate);
        if (!(size.width > 0) || !(size.height > 0)) continue;
        pf::Point p = container.positionForFocusCandidate(*candidate);
        // With y up, this keeps elements whose top edge is at or below the point: for y = 100, a
        // top at 90 stays and one at 105 is skipped.
        if (searchDownwardOnly && point.y < p.y + size.height / 2) continue;
        // Distance is to the nearest edge midpoint, not to the area, so even the centre of a 100
        // by 40 element is 20 away from it.
        float distance = std::min(
            std::min(pointDistance(point, midpoint(topEdge(p, size))),
                     pointDistance(point, midpoint(bottomEdge(p, size)))),
            std::min(pointDistance(point, midpoint(leftEdge(p, size))),
                     pointDistance(point, midpoint(rightEdge(p, size)))));
        if (!chosen || distance < chosenDistance) {
            chosen = candidate;
            chosenDistance = distance;
        }
    }
    return container.focusObjectForCandidate(chosen.get());
}
