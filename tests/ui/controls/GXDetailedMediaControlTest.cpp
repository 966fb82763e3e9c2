/*
 * Checks how the detailed media control arranges its cover art, action shelf, metadata and expiry
 * text, and how it reacts to remote events and to focus. Frames are compared after an explicit
 * layout pass in each style and at two screen sizes. The later tests send key events and focus
 * notifications and look at the metadata control that results. Small fake providers and a counting
 * factory show when that metadata is built anew.
 */
#include "ui/controls/GXDetailedMediaControl.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/AttributedString.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXCoverArtPreviewControl.h"
#include "ui/controls/GXDetailedMetadataControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/controls/GXProvider.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXActionShelfControl.h"
#include "ui/lists/GXControlFactory.h"

#include <gtest/gtest.h>

namespace {

// Makes a detailed metadata control for every datum.
class MetadataFactory final : public pf::Object, public GXControlFactory {
public:
    // Ignores the datum and makes a new control on each call, so the count tells how often the
    // metadata was rebuilt.
    pf::Ref<GXControl> controlForData(const pf::Value&, GXControl*, GXControl*) override {
        ++made;
        return pf::make<GXDetailedMetadataControl>();
    }
    int made = 0;
};

// Serves the indexes themselves as data, with hashes that depend on the index alone. The factory
// may be left out where only the count matters.
class TestProvider final : public pf::Object, public GXProvider {
public:
    TestProvider(int64_t count, pf::Ref<MetadataFactory> factory = nullptr)
        : _count(count), _factory(std::move(factory)) {}
    int32_t dataCount() const override { return _count; }
    pf::Value dataAtIndex(int32_t index) const override { return pf::Value(index); }
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override { return std::to_string(index); }
    pf::IRef<GXControlFactory> controlFactory() const override { return _factory; }

private:
    int64_t _count;
    pf::Ref<MetadataFactory> _factory;
};

class GXDetailedMediaTest : public vtest::UIHarnessTest {
protected:
    // Starts the harness before any control is made. The frame is the size the control asks for at
    // 720 lines, and the metadata control goes in first so that layout has all its parts.
    pf::Ref<GXDetailedMediaControl> makeControl() {
        ui();
        auto control = pf::make<GXDetailedMediaControl>();
        control->setDetailedMetadataControl(pf::make<GXDetailedMetadataControl>());
        control->setFrame({0, 0, 1280, 441});
        return control;
    }
};

class GXDetailedMedia1080Test : public GXDetailedMediaTest {
protected:
    // Runs ahead of the test body, so the size is in place before makeControl starts the harness.
    void SetUp() override { useSize(1920, 1080); }
};

}  // namespace

TEST_F(GXDetailedMediaTest, StylesPlaceThePartsAndConfigureTheShelf) {
    auto control = makeControl();
    control->layoutSubcontrols();
    // The cover art reaches beyond the control on purpose of its style: it starts at negative
    // coordinates and is 607 high in a control of 441. The shelf and the metadata share their left
    // edge and width, and the metadata begins at 100, where the shelf ends.
    EXPECT_EQ(control->coverArtPreviewControl()->frame(), pf::Rect(-100, -81, 615, 607));
    EXPECT_EQ(control->actionShelf()->frame(), pf::Rect(381, 0, 830, 100));
    EXPECT_EQ(control->detailedMetadataControl()->frame(), pf::Rect(381, 100, 830, 335));
    EXPECT_EQ(control->actionShelf()->columnCount(), 6);
    // Six items of 103.333 take 620 of the shelf's 830, which leaves 210 for the five gaps between
    // them.
    EXPECT_NEAR(control->actionShelf()->preferredItemWidth(), 103.333, 0.001);
    EXPECT_EQ(control->sizeThatFits({}), pf::Size(1280, 441));

    control->setDetailControlStyle(1);
    control->layoutSubcontrols();
    EXPECT_EQ(control->coverArtPreviewControl()->frame(), pf::Rect(-43, -29, 610, 507));
    EXPECT_EQ(control->actionShelf()->frame(), pf::Rect(437, 5, 830, 100));
    EXPECT_EQ(control->detailedMetadataControl()->frame(), pf::Rect(495, 105, 713, 319));
    EXPECT_EQ(control->actionShelf()->columnCount(), 4);
    EXPECT_DOUBLE_EQ(control->actionShelf()->coverflowMargin(), 0.2174699);

    // Style 2 must leave the shelf just as style 1 set it up, so the gap is noted before the
    // switch.
    double gap = control->actionShelf()->horizontalGap();
    control->setDetailControlStyle(2);
    control->layoutSubcontrols();
    EXPECT_EQ(control->actionShelf()->columnCount(), 4);
    EXPECT_EQ(control->actionShelf()->horizontalGap(), gap);
    EXPECT_EQ(control->actionShelf()->frame(), pf::Rect(437, 5, 830, 100));
}

TEST_F(GXDetailedMedia1080Test, StyleZeroScalesToTheScreen) {
    auto control = makeControl();
    control->layoutSubcontrols();
    // Each number is the one for 720 lines times 1.5, with halves rounded up: 615 gives 922.5 and
    // so 923, while -81 gives -121.5 and so -121. The frame passed in is still 1280 x 441, so the
    // scale comes from the screen.
    EXPECT_EQ(control->coverArtPreviewControl()->frame(), pf::Rect(-150, -121, 923, 911));
    EXPECT_EQ(control->actionShelf()->frame(), pf::Rect(572, 0, 1245, 150));
    EXPECT_EQ(control->detailedMetadataControl()->frame(), pf::Rect(572, 150, 1245, 503));
    EXPECT_EQ(control->sizeThatFits({}), pf::Size(1920, 662));
}

TEST_F(GXDetailedMediaTest, ExpiryTextTakesTheFootOfTheCoverArt) {
    auto control = makeControl();
    // An expiry text that is set but empty must take no room; the cover art keeps its usual frame.
    control->setExpiryText(pf::make<pf::AttributedString>(
        "", GXThemeInfo::sharedTheme()->copyrightAttributes()));
    control->layoutSubcontrols();
    EXPECT_EQ(control->coverArtPreviewControl()->frame(), pf::Rect(-100, -81, 615, 607));

    control->setExpiryText(pf::make<pf::AttributedString>(
        "Expires in 3 days", GXThemeInfo::sharedTheme()->copyrightAttributes()));
    control->layoutSubcontrols();
    EXPECT_EQ(control->expiryTextControl()->frame(), pf::Rect(-100, 8, 615, 30));
    // The cover art gives up the 30 points of the text's height at its low edge. Its y goes from
    // -81 to -51 and its height from 607 to 577, so the far edge stays at 526.
    EXPECT_EQ(control->coverArtPreviewControl()->frame(), pf::Rect(-100, -51, 615, 577));
}

TEST_F(GXDetailedMediaTest, UpPressedTogglesTheMetadataWhenAllowed) {
    auto control = makeControl();
    auto* metadata = dynamic_cast<GXDetailedMetadataControl*>(control->detailedMetadataControl());
    metadata->setSummary("A summary.");
    struct Case { bool enabled; int32_t action; int32_t value; bool handled; };
    // The order matters: toggling is never switched off again, so the one case without it has to
    // come first. After that only a press counts, not a release, and a touch up works like the up
    // button.
    const Case cases[] = {
        {false, kGXRemoteUpButton, kGXEventValueButtonDown, false},
        {true, kGXRemoteUpButton, kGXEventValueButtonUp, false},
        {true, kGXRemoteDownButton, kGXEventValueButtonDown, false},
        {true, kGXRemoteUpButton, kGXEventValueButtonDown, true},
        {true, kGXRemoteTouchUp, kGXEventValueButtonDown, true},
    };
    int toggles = 0;
    for (const auto& c : cases) {
        if (c.enabled) control->enableDetailsToggling();
        // Sounds pile up over the loop, so each case compares with its own starting count. A
        // handled event plays exactly one sound, a refused one none.
        size_t soundsBefore = ui().soundsPlayed().size();
        auto event = GXEvent::eventWithActionValue(c.action, c.value);
        EXPECT_EQ(control->gxEventAction(*event), c.handled) << c.action << "/" << c.value;
        if (c.handled) ++toggles;
        auto sounds = ui().soundsPlayed();
        if (c.handled) {
            ASSERT_EQ(sounds.size(), soundsBefore + 1);
            EXPECT_EQ(sounds.back(), 15);
        } else {
            EXPECT_EQ(sounds.size(), soundsBefore);
        }
    }
    // Two toggles from the summary with its page: summary alone, then back.
    EXPECT_EQ(toggles, 2);
    EXPECT_EQ(metadata->displayOption(), 0);
}

TEST_F(GXDetailedMediaTest, ShelfTakesFocusOnlyWithSomeAction) {
    auto control = makeControl();
    // Empty providers are kept in the list but give the shelf nothing to focus. One provider with
    // items is enough to change that.
    control->setActionProviders({pf::make<TestProvider>(0), pf::make<TestProvider>(0)});
    EXPECT_FALSE(control->actionShelf()->acceptsFocus());
    EXPECT_EQ(control->actionProviders().size(), 2u);
    control->setActionProviders({pf::make<TestProvider>(0), pf::make<TestProvider>(2)});
    EXPECT_TRUE(control->actionShelf()->acceptsFocus());
}

TEST_F(GXDetailedMediaTest, FocusedActionBringsItsDescriptionAsTheSummary) {
    auto control = makeControl();
    auto factory = pf::make<MetadataFactory>();
    control->setMetadataProvider(pf::make<TestProvider>(1, factory));
    // Setting the provider builds the metadata once, straight away. The second build further down
    // can then only come from the focus change.
    ASSERT_EQ(factory->made, 1);
    control->setAutoRefreshMetadata(true);

    // The action needs its description, a place in the shelf and the shelf's focused and selected
    // state before the notification goes out, because the control looks these up when it hears of
    // the change.
    auto action = GXControl::control();
    action->setAcceptsFocus(true);
    control->actionShelf()->setAcceptsFocus(true);
    action->setObject(pf::Value(int64_t(7)));
    action->setValueForKey(pf::Value("Rent it for two days."), "KRXControlDescriptionText");
    control->actionShelf()->addSubview(action);
    control->actionShelf()->setFocusedAction(action);
    ASSERT_EQ(action->valueForKey("KRXControlDescriptionText").stringValue(), "Rent it for two days.");
    control->actionShelf()->setSelectedControl(action);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
        kGXControlFocusChangedNotification, control->actionShelf());

    ASSERT_EQ(factory->made, 2);
    // Fetched after the rebuild, since the control made by the first build has been replaced. The
    // new one must carry the action's text and also hang in the control's view tree.
    auto* metadata = dynamic_cast<GXDetailedMetadataControl*>(control->detailedMetadataControl());
    ASSERT_NE(metadata, nullptr);
    EXPECT_EQ(metadata->summaryControl()->text(), "Rent it for two days.");
    EXPECT_EQ(metadata->displayOption(), 1);
    EXPECT_EQ(metadata->superview(), control.get());
}
