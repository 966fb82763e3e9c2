/*
 * Builds small layouts of boxes and asks the focus engine which box takes focus for an event, in
 * coordinates whose y axis points up. `Boxes` feeds centres, sizes and eligibility to the engine
 * through the container interface, so the expected answers follow from plain geometry. Searches
 * start from a bare point, through `moveFrom`, or from a current candidate, and the answers are
 * mostly compared by name. The edge and distance helpers are also checked directly.
 */
#include "ui/core/controls/GXFocusEngine.h"

#include "ui/core/controls/GXFocusContainer.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

#include <gtest/gtest.h>

namespace {

class Box final : public pf::Object {
public:
    Box(std::string n, pf::Point c, pf::Size s, bool e = true)
        : name(std::move(n)), centre(c), size(s), eligible(e) {}
    std::string name;
    pf::Point centre;
    pf::Size size;
    bool eligible;
};

// A row of boxes, as a screen lays out buttons.
class Boxes final : public GXFocusContainer {
public:
    std::vector<pf::Ref<Box>> boxes;
    pf::Ref<Box> add(std::string name, pf::Point c, pf::Size s = {40, 40}, bool eligible = true) {
        boxes.push_back(pf::make<Box>(std::move(name), c, s, eligible));
        return boxes.back();
    }
    // Candidates come out in the order they were added. The tie test depends on this, because of
    // two equally near boxes the earlier must win.
    std::vector<pf::Ref<pf::Object>> focusCandidates() const override {
        return {boxes.begin(), boxes.end()};
    }
    pf::Point positionForFocusCandidate(const pf::Object& c) const override {
        // The downcast holds because focusCandidates() hands out nothing but Box objects; a
        // candidate of another type would break it.
        return static_cast<const Box&>(c).centre;
    }
    pf::Size boundsForFocusCandidate(const pf::Object& c) const override {
        return static_cast<const Box&>(c).size;
    }
    pf::Ref<pf::Object> focusObjectForCandidate(const pf::Object* c) const override {
        return pf::Ref<pf::Object>(const_cast<pf::Object*>(c));
    }
    bool eligibilityForFocusCandidate(const pf::Object& c) const override {
        return static_cast<const Box&>(c).eligible;
    }
    std::string debugDescriptionForFocusCandidate(const pf::Object&) const override { return {}; }
};

std::string nameOf(const pf::Ref<pf::Object>& o) {
    return o ? static_cast<Box*>(o.get())->name : "none";
}

// The starting edge {point, point} has no length and there is no current candidate, so distances
// are measured from the point itself.
std::string moveFrom(pf::Point point, int32_t action, const Boxes& boxes) {
    auto event = GXEvent::eventWithActionValue(action, kGXEventValueButtonDown);
    return nameOf(GXFocusEngine::newFocusForEdgeCurrentCandidateContainerEvent({point, point},
                                                                               nullptr, boxes,
                                                                               *event));
}

}  // namespace

TEST(GXFocusEngine, ChoosesTheNearestFacingEdgeInTheDirection) {
    Boxes boxes;
    boxes.add("far-up", {170, 320});
    boxes.add("level", {220, 50});
    EXPECT_EQ(moveFrom({100, 50}, kGXRemoteRightButton, boxes), "level");
    // "level" has its left edge at x = 220 - 20 = 200, which is 100 from the point. "far-up" also
    // lies to the right, with its left edge at x = 150 from y = 300 to 340, so its distance is
    // sqrt(50² + 250²) = 254.95 and it loses.
    EXPECT_FLOAT_EQ(GXFocusEngine::segmentDistance({{100, 50}, {100, 50}}, {{200, 30}, {200, 70}}),
                    100);
    EXPECT_NEAR(GXFocusEngine::segmentDistance({{100, 50}, {100, 50}}, {{150, 300}, {150, 340}}),
                254.95, 0.01);
    EXPECT_EQ(moveFrom({100, 50}, kGXRemoteTouchRight, boxes), "level");
    EXPECT_EQ(moveFrom({100, 50}, kGXRemoteUpButton, boxes), "far-up");
    EXPECT_EQ(moveFrom({100, 50}, kGXRemoteLeftButton, boxes), "none");
    EXPECT_EQ(moveFrom({100, 50}, kGXRemotePlayPauseSelectButton, boxes), "none");
}

TEST(GXFocusEngine, SkipsIneligibleEmptyAndCurrentCandidatesAndKeepsTheEarlierOnTies) {
    Boxes boxes;
    auto current = boxes.add("current", {100, 50});
    // The current box ends at x = 120. "thin" is 20 away and "off" starts at x = 130, only 10
    // away, so both would beat the expected winner if zero width or ineligibility were ignored.
    boxes.add("thin", {140, 50}, {0, 40});
    boxes.add("off", {150, 50}, {40, 40}, false);
    // Both left edges are at x = 200, and their heights, 60 to 100 and 0 to 40, each overlap the
    // current edge's 30 to 70. Both boxes are therefore 80 away.
    boxes.add("upper", {220, 80});
    boxes.add("lower", {220, 20});
    auto event = GXEvent::eventWithActionValue(kGXRemoteRightButton, 1);
    EXPECT_EQ(nameOf(GXFocusEngine::newFocusForCandidateContainerEvent(current.get(), boxes,
                                                                      *event)),
              "upper");
    EXPECT_EQ(GXFocusEngine::newFocusForCandidateContainerEvent(nullptr, boxes, *event), nullptr);
}

TEST(GXFocusEngine, EdgesFaceTheDirectionWithYUp) {
    auto up = GXEvent::eventWithActionValue(kGXRemoteUpButton, 1);
    auto other = GXEvent::eventWithActionValue(kGXRemoteMenuButton, 1);
    // Half the size is 2 by 1, so x runs from 8 to 12, the top edge is at y = 11 and the opposite
    // one at y = 9.
    EXPECT_EQ(GXFocusEngine::focusEdgeForEventElementPositionElementBounds(*up, {10, 10}, {4, 2}),
              (GXFocusEdge{{8, 11}, {12, 11}}));
    EXPECT_EQ(GXFocusEngine::oppositeFocusEdgeForEventElementPositionElementBounds(*up, {10, 10},
                                                                                   {4, 2}),
              (GXFocusEdge{{8, 9}, {12, 9}}));
    // An event without a direction has no facing edge; the result shrinks to the element's
    // position.
    EXPECT_EQ(GXFocusEngine::focusEdgeForEventElementPositionElementBounds(*other, {10, 10},
                                                                          {4, 2}),
              (GXFocusEdge{{10, 10}, {10, 10}}));
}

TEST(GXFocusEngine, PointSearchMeasuresToEdgeMidpointsAndCanLookDownwardOnly) {
    Boxes boxes;
    boxes.add("above", {100, 200}, {100, 100});
    boxes.add("below", {100, 0}, {100, 40});
    // The point lies on the bottom edge's midpoint of "above".
    EXPECT_EQ(nameOf(GXFocusEngine::initalFocusForPointContainerSearchDownwardOnly({100, 150},
                                                                                  boxes, false)),
              "above");
    // "above" is at distance 0 but not below the point, so the downward search must pass over it.
    // The top midpoint of "below" is (100, 20), 130 away.
    EXPECT_EQ(nameOf(GXFocusEngine::initalFocusForPointContainerSearchDownwardOnly({100, 150},
                                                                                  boxes, true)),
              "below");
}
