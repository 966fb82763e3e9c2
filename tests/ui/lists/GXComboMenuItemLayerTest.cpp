/*
 * Checks the layout, artwork, focus and input of two composite menu rows. The combo row is laid
 * out by hand for exact frames, then shown on a menu screen to see how focus, image notifications
 * and removal change it. The modal row wraps an ordinary menu item beside a mode switch, and its
 * key handling is driven with events made directly in the test. Expected frames are in the row's
 * own coordinates, apart from the modal row's focus cursor.
 */
#include "ui/lists/GXComboMenuItemLayer.h"

#include "media/images/GXImageNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/PFLayer.h"
#include "tests/ui/controls/ArtworkTestSupport.h"
#include "tests/ui/lists/MenuTestSupport.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXMarqueeTextControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXModalMenuItem.h"

#include <gtest/gtest.h>

namespace {

const std::string kLong = "A title far longer than the room a combo row leaves for it beside its picture";

// Ignores the size it is offered, so the corner's frame can be worked out from fixed numbers.
class Sized final : public GXControl {
public:
    explicit Sized(pf::Size size) : _size(size) {}
    pf::Size sizeThatFits(pf::Size) const override { return _size; }

private:
    pf::Size _size;
};

// Empty subclasses, there to give the two groups of tests suite names of their own.
class GXComboMenuItemScreen : public vtest::MenuScreen {};
class GXModalMenuItemScreen : public vtest::MenuScreen {};

// A value of 1 is a press and 0 a release.
pf::Ref<GXEvent> right(int32_t value) { return GXEvent::eventWithActionValue(kGXRemoteRightButton, value); }

}  // namespace

TEST_F(GXComboMenuItemScreen, ThumbnailTextsAndCornersStandInTheInnerBox) {
    ui();
    auto row = pf::make<GXComboMenuItemLayer>();
    auto proxy = pf::make<vtest::TestProxy>();
    row->setThumbnailImageProxy(vtest::asProxy(proxy));
    row->setTitle(kLong);
    row->setSubtitle(kLong);
    row->setBottomRightControl(pf::make<Sized>(pf::Size(40, 20)));
    row->setFrame({0, 0, 600, 100});
    row->layoutSubcontrols();

    // No picture and no ratio: 4:3 in single precision.
    pf::Rect t = row->thumbnailLayer()->frame();
    EXPECT_EQ(t.origin, pf::Point(9, 14));
    EXPECT_EQ(t.size.height, 72);
    EXPECT_DOUBLE_EQ(t.size.width, 72 * double(4.0f / 3.0f));
    // The picture is 96 wide from x = 9 and so ends at 105; the texts start 12 further on. They
    // may run to 588, 12 short of the row's right edge, which leaves 588 - 117 = 471.
    EXPECT_EQ(row->titleLayer()->frame().origin.x, 117);
    // Long texts are cut to the 471 points of the text area.
    EXPECT_LE(row->titleLayer()->frame().size.width, 471);
    EXPECT_GT(row->titleLayer()->frame().size.width, 460);
    EXPECT_EQ(row->subtitleLayer()->frame().origin.x, 117);
    const double subtitleWidth = row->subtitleLayer()->frame().size.width;
    EXPECT_LE(subtitleWidth, 471);
    EXPECT_GT(subtitleWidth, 460);
    // The right edge is 548 + 40 = 588. Half of the height of 20 lies above 0, hence y = -10.
    EXPECT_EQ(row->bottomRightControl()->frame(), pf::Rect(548, -10, 40, 20)) << "no left text: centred on 0";
    EXPECT_EQ(row->focusCursorFrame(), pf::Rect(0, 5, 600, 90));

    row->setTopRightImage(vtest::solidImage(20, 10));
    row->layoutSubcontrols();
    pf::Rect image = row->topRightImageLayer()->frame();
    EXPECT_EQ(image.size, pf::Size(24, 12));
    // 564 + 24 is again 588. The title stops 12 before the picture: 564 - 12 - 117 = 435.
    EXPECT_EQ(image.origin.x, 564);
    EXPECT_LE(row->titleLayer()->frame().size.width, 435) << "the picture narrows the title";
    EXPECT_EQ(row->subtitleLayer()->frame().size.width, subtitleWidth) << "but not the subtitle";

    auto empty = pf::make<GXComboMenuItemLayer>();
    empty->setTitle("Title");
    empty->setFrame({0, 0, 0, 100});
    empty->layoutSubcontrols();
    EXPECT_EQ(empty->titleLayer()->frame(), pf::Rect()) << "zero width lays out nothing";
}

TEST_F(GXComboMenuItemScreen, TheThumbnailFollowsItsImageAndTheRowsLife) {
    auto proxy = pf::make<vtest::TestProxy>();
    // The id is known from the start but no image is stored under it, so the row has something to
    // wait for and nothing to draw.
    proxy->ids[2] = "art";
    auto row = pf::make<GXComboMenuItemLayer>();
    row->setThumbnailImageProxy(vtest::asProxy(proxy));
    row->setTitle("Title");
    show(row, {0, 300, 600, 100});
    EXPECT_FALSE(row->thumbnailLayer()->image());

    proxy->images["art"] = vtest::solidImage(40, 30);
    auto center = pf::NotificationCenter::defaultCenter();
    // The image is already in the proxy at this point, so a thumbnail that stays empty shows that
    // the row compares ids and does not reload on each update.
    center->postNotificationNameObjectUserInfo(GXImageUpdated, nullptr, pf::Value::dictionary({{GXImageIDKey, "other"}}));
    EXPECT_FALSE(row->thumbnailLayer()->image()) << "another picture's update";
    center->postNotificationNameObjectUserInfo(GXImageUpdated, nullptr, pf::Value::dictionary({{GXImageIDKey, "art"}}));
    EXPECT_TRUE(row->thumbnailLayer()->image());

    row->removeFromSuperview();
    ui().settle();
    EXPECT_FALSE(row->thumbnailLayer()->image()) << "let go while off screen";
    // No notification is posted this time: coming back on screen is enough to fetch the image
    // again.
    show(row, {0, 300, 600, 100});
    EXPECT_TRUE(row->thumbnailLayer()->image());
}

TEST_F(GXComboMenuItemScreen, FocusBrightensTheTextsAndScrollsTheTitle) {
    auto row = pf::make<GXComboMenuItemLayer>();
    row->setTitle(kLong);
    row->setLeftText("Left");
    row->setMiddleText("Middle");
    // Unfocused texts stand at 0.7. That has no exact binary form, so it is compared as a float,
    // while the focused 1.0 is compared exactly.
    EXPECT_FLOAT_EQ(row->titleLayer()->alpha(), 0.7f);
    show(row, {0, 300, 600, 100});
    EXPECT_EQ(row->titleLayer()->alpha(), 1.0);
    EXPECT_EQ(row->leftTextLayer()->alpha(), 1.0);
    EXPECT_TRUE(row->titleLayer()->autoScrolls());
    unfocus();
    EXPECT_FLOAT_EQ(row->middleTextLayer()->alpha(), 0.7f);
    EXPECT_FALSE(row->titleLayer()->autoScrolls());

    row->setDimmed(true);
    EXPECT_EQ(row->layer()->filters().count(), 1u);
    row->setDimmed(false);
    EXPECT_EQ(row->layer()->filters().count(), 0u);
    // rfind from position 0 tests for a prefix: the label may go on after these texts, the
    // selected-item text may not.
    EXPECT_EQ(row->accessibilityLabel().rfind(kLong + ", Left, Middle", 0), 0u) << row->accessibilityLabel();
    EXPECT_EQ(row->axSelectedItemText(), kLong + ", Left, Middle");
}

TEST_F(GXModalMenuItemScreen, AModalRowSwitchesOnRightAndKeepsTheRestFromItsRow) {
    ui();
    auto modal = pf::make<GXModalMenuItem>();
    auto item = GXMenuItem::control();
    item->setText("Up next");
    modal->setMenuItem(item);
    modal->setModeSwitch(GXControl::control());
    modal->setFrame({0, 0, 600, 52});
    modal->layoutSubcontrols();
    // The switch is 60 square at the right edge and centred, (52 - 60) / 2 = -4, so it stands out
    // above and below. The item ends 8 before it, at 532; without a switch, as below, it keeps the
    // gap of 8 to the row's edge and gets 592.
    EXPECT_EQ(modal->modeSwitch()->frame(), pf::Rect(540, -4, 60, 60));
    EXPECT_FALSE(modal->modeSwitch()->acceptsFocus());
    EXPECT_EQ(item->frame(), pf::Rect(0, 0, 532, 52));

    auto bare = pf::make<GXModalMenuItem>();
    auto inner = GXMenuItem::control();
    bare->setMenuItem(inner);
    bare->setFrame({0, 0, 600, 52});
    bare->layoutSubcontrols();
    EXPECT_EQ(inner->frame(), pf::Rect(0, 0, 592, 52));
    EXPECT_TRUE(bare->gxEventAction(*right(1))) << "handled without a block";
    EXPECT_EQ(bare->mode(), 0);

    std::vector<int32_t> asked;
    // The block is given the current mode and its answer becomes the new one. The press asks with
    // 0 and the touch with 1, which leaves mode 2; the release in between is handled without
    // asking.
    modal->setOnModeSwitch([&](GXModalMenuItem&, int32_t mode) {
        asked.push_back(mode);
        return mode + 1;
    });
    EXPECT_TRUE(modal->gxEventAction(*right(1)));
    EXPECT_TRUE(modal->gxEventAction(*right(0))) << "a release is handled too";
    EXPECT_TRUE(modal->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteTouchRight, 1)));
    EXPECT_EQ(asked, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(modal->mode(), 2);
    EXPECT_FALSE(modal->gxEventAction(*GXEvent::eventWithActionValue(kGXRemoteSelectButton, 1)));
    modal->setFrame({10, 100, 600, 52});
    // The cursor covers the item and leaves out the switch, and it moves with the row's own
    // origin.
    EXPECT_EQ(modal->focusCursorFrame(), pf::Rect(10, 100, 532, 52));
}
