/*
 * Checks how the photo metadata header sizes and places its actions, badges and contributor line,
 * and how the configurator passes its fade and display settings on to the header and comments
 * parts. The pieces placed in the header are controls of fixed size, so the expected frames can be
 * worked out by hand. Frames are read after a forced layout, through laidOut(), and the headers
 * share one screen that is made on first use.
 */
#include "photos/KRXPhotoMetadataCommentView.h"
#include "photos/KRXPhotoMetadataHeaderView.h"
#include "photos/KRXPhotoMetadataViewConfigurator.h"

#include "platform/graphics/TransitionAnimation.h"
#include "platform/services/KRXNormalization.h"
#include "tests/photos/PhotoViewScreen.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXPanelControl.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A piece that always asks for the same size.
class FixedPiece final : public GXControl {
public:
    explicit FixedPiece(pf::Size size) : _size(size) {}
    // Ignores the size offered, so a piece that ends up narrower than it asked for was narrowed by
    // the header.
    pf::Size sizeThatFits(pf::Size) const override { return _size; }

private:
    pf::Size _size;
};

pf::Ref<GXControl> piece(double width, double height) { return pf::make<FixedPiece>(pf::Size{width, height}); }

// A null child counts as not shown, so badgesPanel() can be passed in directly even when there is
// no panel.
bool shows(const GXControl& parent, const GXControl* child) { return child && child->superview() == &parent; }

}  // namespace

class KRXPhotoMetadataViewTest : public vtest::UIHarnessTest {
protected:
    // A header 663 wide under a photo drawn 500 wide, on the screen.
    pf::Ref<KRXPhotoMetadataHeaderView> header(double height = 45) {
        // Only the first call in a test pushes a screen. Later calls, as in the loop over the
        // layout cases, add their header to the same one.
        if (!_screen) {
            _screen = GXControl::control();
            pushPhotoViewScreen(ui(), _screen);
        }
        auto view = pf::make<KRXPhotoMetadataHeaderView>();
        // The render size goes in as a normalised value, made from 500 by 333 points at the
        // screen's reference resolution.
        view->setImageRenderSize(KRXNormFromSize({500, 333}, kKRXReferenceResolutionScreen));
        view->setFrame({0, 0, 663, height});
        _screen->addSubview(view);
        return view;
    }
    static pf::Rect laidOut(KRXPhotoMetadataHeaderView& view, GXControl* pieceView) {
        // Marking the view first forces a new layout even if nothing seems changed, so the frame
        // read below belongs to the pieces just set.
        view.setNeedsLayout();
        view.layoutIfNeeded();
        return pieceView->frame();
    }
    pf::Ref<GXControl> _screen;
};

TEST_F(KRXPhotoMetadataViewTest, ActionsStandUnderThePhotoOrBesideTheBadges) {
    struct Case {
        double actionsWidth;
        bool badges;
        pf::Rect actions;
    };
    // The header is 663 wide. The photo's left edge is at (663 - 500) / 2 = 81.5, which gives 82,
    // and a piece 550 wide is centred at 56.5, which gives 57. With a badge 40 wide, 663 - 40 =
    // 623 is left for the actions.
    const Case cases[] = {
        {100, false, {82, 6, 100, 30}},   // left edge of the photo's width, centred in the header
        {550, false, {57, 6, 550, 30}},   // wider than the photo: centred in the header
        {700, false, {0, 6, 663, 30}},    // wider than the header: narrowed to it
        {100, true, {0, 6, 100, 30}},     // beside badges: from the left edge
        {700, true, {0, 6, 623, 30}},     // narrowed to what the badges leave
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.actionsWidth) + (c.badges ? " with badges" : ""));
        auto view = header();
        auto actions = piece(c.actionsWidth, 30);
        view->setActionsView(actions);
        if (c.badges) view->setPhotoBadgeViews({piece(40, 20)});
        EXPECT_EQ(laidOut(*view, actions.get()), c.actions);
        if (c.badges) {
            ASSERT_NE(view->badgesPanel(), nullptr);
            // The badge shares the middle line of the actions: 11 + 20 / 2 = 21 and 6 + 30 / 2 =
            // 21.
            EXPECT_EQ(view->badgesPanel()->frame(), (pf::Rect{623, 11, 40, 20})) << "right end of the row";
            EXPECT_EQ(view->badgesPanel()->panelMode(), GXPanelModeHorizontalFlow);
            EXPECT_FALSE(view->badgesPanel()->acceptsFocus());
        }
    }
}

TEST_F(KRXPhotoMetadataViewTest, ContributorLineAddsATopRowThatHidingTakesAway) {
    // The height starts at 0 because this test first asks the header for its size and then sets
    // the frame from the answer.
    auto view = header(0);
    auto actions = piece(100, 30);
    auto line = piece(200, 16);
    view->setActionsView(actions);
    view->setContributorLineView(line);
    EXPECT_FALSE(shows(*view, line.get())) << "not displayed until asked";
    EXPECT_EQ(view->sizeThatFits({663, 500}), (pf::Size{663, 45}));

    view->setShouldDisplayContributorLine(true);
    EXPECT_TRUE(shows(*view, line.get()));
    // The line's row: its own 16, above the preferred 20 of the 1080-line design (13.3 here).
    EXPECT_EQ(view->sizeThatFits({663, 500}), (pf::Size{663, 61}));
    view->setFrame({0, 0, 663, 61});
    // The actions keep the same frame they have without the line. The extra 16 of height, from 45
    // to 61, goes wholly to the line's row.
    EXPECT_EQ(laidOut(*view, actions.get()), (pf::Rect{82, 6, 100, 30}));
    // Right-aligned in a box of the photo's width less the 6-point (1080-line) margins.
    const double L = 500 - 2 * 4;
    // L is 492, so the margin is floor((663 - 492) / 2) = floor(85.5) = 85 and the line starts at
    // 663 - 85 - 200 = 378. Its row begins at 45, where the actions row ends.
    EXPECT_EQ(line->frame(), (pf::Rect{663 - std::floor((663 - L) / 2) - 200, 45, 200, 16}));

    view->setShouldDisplayContributorLine(false);
    EXPECT_FALSE(shows(*view, line.get()));
    EXPECT_EQ(view->sizeThatFits({663, 500}), (pf::Size{663, 45})) << "the row goes with the line";
    view->setFrame({0, 0, 663, 45});
    EXPECT_EQ(laidOut(*view, actions.get()).origin.y, 6) << "the actions row moves to the top";
}

TEST_F(KRXPhotoMetadataViewTest, DisabledDisplayKeepsPiecesUntilEnabled) {
    auto view = header();
    // Display is switched off before any piece is set, so the setters below have to store the
    // pieces without adding them.
    view->setDisplayDisabled(true);
    auto actions = piece(100, 30), line = piece(200, 16), badge = piece(40, 20);
    view->setActionsView(actions);
    view->setContributorLineView(line);
    view->setPhotoBadgeViews({badge});
    EXPECT_TRUE(view->subviews().empty()) << "stored, not shown";
    view->setDisplayDisabled(false);
    EXPECT_TRUE(shows(*view, actions.get()));
    EXPECT_TRUE(shows(*view, view->badgesPanel()));
    EXPECT_FALSE(shows(*view, line.get())) << "the line only when it should be displayed";
    EXPECT_EQ(view->subviews().size(), 2u);

    auto other = piece(80, 30);
    view->setActionsView(other);
    // Setting new actions must also take the old ones out of the header, or both would be shown in
    // the same row.
    EXPECT_EQ(actions->superview(), nullptr);
    EXPECT_TRUE(shows(*view, other.get()));
    pf::Ref<GXPanelControl> panel(view->badgesPanel());  // held: the view lets it go
    view->setPhotoBadgeViews({});
    EXPECT_EQ(view->badgesPanel(), nullptr);
    EXPECT_EQ(panel->superview(), nullptr) << "no badges, no panel";
    EXPECT_TRUE(view->acceptsFocus());
    EXPECT_TRUE(view->avoidsCursor());
}

TEST_F(KRXPhotoMetadataViewTest, ConfiguratorSwitchesBothParts) {
    ui();
    auto configurator = pf::make<KRXPhotoMetadataViewConfigurator>();
    ASSERT_TRUE(configurator->headerPart() && configurator->commentsPart());
    EXPECT_TRUE(configurator->fadeTransitionEnabled());

    configurator->setFadeTransitionEnabled(false);
    EXPECT_TRUE(configurator->headerPart()->actions().isNull());
    EXPECT_TRUE(configurator->commentsPart()->actions().isNull());

    // The duration is set while the fade is off and is read when the fade is switched on, so this
    // order matters.
    configurator->setFadeTransitionDuration(0.2);
    configurator->setFadeTransitionEnabled(true);
    // The fade is kept in the part's actions under the key "sublayers", and the whole table is
    // null while the fade is off.
    auto* fade = dynamic_cast<pf::TransitionAnimation*>(
        configurator->headerPart()->actions()["sublayers"].objectValueAs<pf::Object>().get());
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->type(), "fade");
    EXPECT_DOUBLE_EQ(fade->duration(), 0.2);
    // Enabling a fade that is already on does not rebuild it, so the 0.5 set here has no effect on
    // the animation in place.
    configurator->setFadeTransitionDuration(0.5);
    configurator->setFadeTransitionEnabled(true);
    auto* same = dynamic_cast<pf::TransitionAnimation*>(
        configurator->commentsPart()->actions()["sublayers"].objectValueAs<pf::Object>().get());
    ASSERT_NE(same, nullptr);
    EXPECT_DOUBLE_EQ(same->duration(), 0.2) << "switched on once, with the duration of that moment";

    // The configurator keeps the flag itself and also hands it to both parts.
    configurator->setDisplayDisabled(true);
    EXPECT_TRUE(configurator->displayDisabled());
    EXPECT_TRUE(configurator->headerPart()->displayDisabled());
    EXPECT_TRUE(configurator->commentsPart()->displayDisabled());
}
