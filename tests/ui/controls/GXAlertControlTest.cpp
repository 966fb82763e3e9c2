/*
 * Checks alerts at three levels: the control's layout, texts and type changes; alert screens on a
 * controller stack, with their sound, Menu button and footer; and the network alert, which takes
 * itself off the stack once the network is back. The control tests lay alerts out directly at 1280
 * by 720, without pushing them. The screen tests begin with a plain screen pushed, so a closing
 * alert uncovers something. Network availability is shared state that NetworkState overrides for
 * the length of a test, and time moves only when a test advances or settles the harness.
 */
#include "ui/controls/GXAlertControl.h"

#include "platform/base/Error.h"
#include "platform/foundation/Bundle.h"
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXImage.h"
#include "platform/services/NetworkUtilities.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXImageControl.h"
#include "ui/controls/GXNetworkAlertController.h"
#include "ui/controls/GXReflectionControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "VimmeraBuildPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using testing::Contains;

namespace {

// The colour plays no part in the checks; the size does, since the alert fits the picture by its
// proportions.
pf::Ref<KRXImage> picture(int width, int height) {
    std::vector<uint32_t> pixels(size_t(width) * height, 0xff3366ccu);
    return KRXImage::imageWithCGImageRefPreserveAlpha(pf::Image::imageWithPixels(width, height, pixels.data()),
                                                      true);
}

// Domain and code are fixed, and the continuation test relies on the code being 1. What varies
// between the tests is the user info, from which the alert takes its texts, type and continuation.
pf::Ref<pf::Error> errorWith(pf::Value userInfo) {
    return pf::Error::errorWithDomainCodeUserInfo("GexloErrors", 1, std::move(userInfo));
}

// Runs the layout directly, so the alert needs no screen. The frames expected in these tests hold
// for this size, with y growing upward from the bottom edge.
void layOut(GXControl& control) {
    control.setFrame({0, 0, 1280, 720});
    control.layoutSubcontrols();
}

// Alerts read the theme's pictures (the error icon) from the built resources.
class GXAlertControlTest : public vtest::UIHarnessTest {
protected:
    // The harness brings its own bundle, so ui() runs first and the built resources then take its
    // place. The purge makes the theme read its pictures again from there.
    void SetUp() override {
        ui();
        pf::Bundle::setMainBundlePath(VIMMERA_BUILT_RESOURCES);
        GXThemeInfo::sharedTheme()->purgeCache();
    }
};

// Screens keep the harness's bundle, whose interface sounds play; a plain screen lies below.
class GXAlertControllerTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui().pushController(pf::Ref<GXControl>(GXController::controllerWithContentControl(GXControl::control())));
    }
};

}  // namespace

TEST_F(GXAlertControlTest, AnInfoAlertPlacesHeaderTextDividerPictureAndReflection) {
    auto alert = GXAlertControl::alertOfTypeTitledPrimaryTextSecondaryText(GXAlertTypeMessage, "Title",
                                                                            "Primary", std::nullopt);
    // The divider is decided when the subcontrols are built, not when the flag changes.
    alert->setShouldShowDivider(true);
    EXPECT_EQ(alert->divider(), nullptr);
    // The change of type rebuilds the subcontrols, and only then does the flag set above take
    // effect.
    alert->setType(GXAlertTypeInfo);
    ASSERT_NE(alert->divider(), nullptr);
    alert->setImage(picture(200, 100));
    layOut(*alert);
    // Read downward, the text spans 579 to 435, the divider hangs directly under it from 435 to
    // 409, and the picture keeps its 2:1 shape at 360 by 180, centred on x = 640.
    EXPECT_EQ(alert->header()->frame(), (pf::Rect{64, 591, 1152, 108}));
    EXPECT_EQ(alert->primaryTextControl()->frame(), (pf::Rect{224, 435, 832, 144}));
    EXPECT_EQ(alert->divider()->frame(), (pf::Rect{128, 409, 1024, 26}));
    EXPECT_EQ(alert->imageControl()->frame(), (pf::Rect{460, 159, 360, 180}));
    // The reflection is drawn upside down: its place is its centre and bounds.
    EXPECT_EQ(alert->reflectionControl()->center(), (pf::Point{640, 123}));
    // A height of 72 around a centre at 123 spans 87 to 159, so the reflection meets the picture's
    // lower edge at 159.
    EXPECT_EQ(alert->reflectionControl()->bounds().size, (pf::Size{360, 72}));
    EXPECT_EQ(alert->title(), "Title");
    EXPECT_EQ(alert->primaryText(), "Primary");
    // The text was set while the alert was still a message; after the change it has to carry the
    // attributes of the new type.
    EXPECT_EQ(alert->primaryTextControl()->attributedString()->attributesAtIndex(0),
              GXAlertControl::_primaryTextAttibutesForType(GXAlertTypeInfo));
}

TEST_F(GXAlertControlTest, ErrorAndMessageAlertsCentreTheirTexts) {
    for (int32_t type : {GXAlertTypeError, GXAlertTypeMessage}) {
        auto alert = GXAlertControl::alertOfTypeTitledPrimaryTextSecondaryText(type, "Title", "Primary",
                                                                                "Secondary");
        layOut(*alert);
        EXPECT_EQ(alert->header()->frame(), (pf::Rect{128, 591, 1024, 85})) << type;
        pf::Rect primary = alert->primaryTextControl()->frame();
        pf::Rect secondary = alert->secondaryTextControl()->frame();
        // Text heights come from font metrics, hence the tolerance of 1. The primary text hangs
        // from y = 540, three quarters of the way up, and the secondary text follows 16.56 below
        // its lower edge.
        EXPECT_NEAR(primary.maxY(), 540, 1) << type;
        EXPECT_NEAR(primary.origin.y - secondary.maxY(), 16.56, 1) << type;
        if (type == GXAlertTypeMessage) {
            EXPECT_EQ(alert->imageControl(), nullptr);
            // Without an icon the primary text is centred on the full width.
            EXPECT_NEAR(primary.origin.x + primary.size.width / 2, 640, 1);
        } else {
            ASSERT_NE(alert->imageControl(), nullptr);
            EXPECT_NE(alert->image(), nullptr);
            // The icon stands left of the text, its top a tenth of its height below the text's.
            pf::Rect icon = alert->imageControl()->frame();
            EXPECT_NEAR(icon.maxX(), primary.origin.x, 1);
            float rowHeight = GXThemeInfo::sharedTheme()->listRowHeight();
            EXPECT_NEAR(primary.maxY() - icon.maxY(), 0.1 * rowHeight, 1);
        }
    }
}

TEST_F(GXAlertControlTest, AnErrorControlShowsReasonAndSuggestion) {
    // Each row pairs an error's user info with what the alert must show. Without a reason the
    // primary text falls back to "GenericError", and without a suggestion the secondary text is
    // empty. The last row names an alert type in the user info: the value 3 makes the alert a
    // message, and the error icon goes with it.
    struct Case {
        const char* name;
        pf::Value userInfo;
        int32_t type;
        const char* primary;
        const char* secondary;
        bool icon;
    };
    const Case cases[] = {
        {"both", pf::Value::dictionary({{pf::PFLocalizedFailureReasonErrorKey, "R"},
                                        {PFLocalizedRecoverySuggestionErrorKey, "S"}}),
         GXAlertTypeError, "R", "S", true},
        {"no reason", pf::Value::dictionary(), GXAlertTypeError, "GenericError", "", true},
        {"message type", pf::Value::dictionary({{pf::PFLocalizedFailureReasonErrorKey, "R"},
                                                {kGXAlertTypeErrorKey, 3}}),
         GXAlertTypeMessage, "R", "", false},
    };
    for (const auto& c : cases) {
        auto alert = GXAlertControl::alertForError(*errorWith(c.userInfo));
        // The factory returns an error control even when the user info turns the alert into a
        // message.
        EXPECT_NE(dynamic_cast<GXErrorControl*>(alert.get()), nullptr) << c.name;
        EXPECT_EQ(alert->type(), c.type) << c.name;
        EXPECT_EQ(alert->primaryText(), c.primary) << c.name;
        EXPECT_EQ(alert->secondaryText(), c.secondary) << c.name;
        EXPECT_EQ(alert->image() != nullptr, c.icon) << c.name;
        EXPECT_EQ(alert->title(), "") << c.name;
    }
}

TEST_F(GXAlertControlTest, TheContinuationRunsAtEveryDeactivation) {
    // Declared ahead of the continuation and the alert, so the counter is still there for as long
    // as they can refer to it.
    int runs = 0;
    auto continuation = pf::make<GXErrorContinuation>([&](pf::Error& error) {
        ++runs;
        EXPECT_EQ(error.code(), 1);
    });
    auto alert = GXAlertControl::alertForError(
        *errorWith(pf::Value::dictionary({{GXErrorContinuationKey, pf::Value(continuation)}})));
    // The activation hooks are called by hand, without a stack. Two rounds must give two runs,
    // which shows that the first run does not use the continuation up.
    for (int i = 0; i < 2; ++i) {
        alert->controlWasActivated();
        alert->controlWasDeactivated();
    }
    EXPECT_EQ(runs, 2);
}

TEST_F(GXAlertControlTest, ChangingTheTypeKeepsTheTextsAndThePicture) {
    auto alert = GXAlertControl::alertOfTypeTitledPrimaryTextSecondaryText(GXAlertTypeMessage, "T", "P", "S");
    std::vector<pf::Ref<GXControl>> before = alert->subviews();
    alert->setType(GXAlertTypeMessage);
    // Setting the type the alert already has must not rebuild anything: the same subviews remain,
    // in the same order.
    EXPECT_EQ(alert->subviews(), before);

    // A message has no picture, so the error made from it shows none, not the error icon.
    alert->setType(GXAlertTypeError);
    EXPECT_EQ(alert->title(), "T");
    EXPECT_EQ(alert->primaryText(), "P");
    EXPECT_EQ(alert->secondaryText(), "S");
    EXPECT_EQ(alert->image(), nullptr);
    EXPECT_EQ(alert->primaryTextControl()->attributedString()->attributesAtIndex(0),
              GXThemeInfo::sharedTheme()->errorFailureReasonAttributes());

    // This rebuild loses the text "S", and the later change to the empty type drops the title and
    // the primary text as well.
    alert->setType(GXAlertTypeInfo);
    EXPECT_EQ(alert->image(), nullptr);
    EXPECT_EQ(alert->secondaryText(), "");  // an info alert has no secondary text

    // An info alert's picture stays through a change to an error, in place of the error icon.
    auto info = GXAlertControl::alertOfType(GXAlertTypeInfo);
    pf::Ref<KRXImage> shown = picture(200, 100);
    info->setImage(shown);
    info->setType(GXAlertTypeError);
    // Compared by address: the alert must keep the very picture it was given, not one that looks
    // the same.
    EXPECT_EQ(info->image(), shown.get());

    alert->setType(GXAlertTypeEmpty);
    EXPECT_TRUE(alert->subviews().empty());
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->primaryText(), "");
    // No expectation follows; an alert without subcontrols just has to get through a layout.
    layOut(*alert);
}

// Alert screens.

TEST_F(GXAlertControllerTest, AnErrorScreenSoundsWhenPushedAndClosesOnMenu) {
    int hooked = 0;
    struct Hook final : pf::Object {
        int* count;
        explicit Hook(int* c) : count(c) {}
        // Returning false leaves the event unhandled, so it goes on to the alert itself. That is
        // why the test can expect both a count here and a closed screen.
        bool take(GXEvent&) {
            ++*count;
            return false;
        }
    };
    auto error = errorWith(pf::Value::dictionary({{pf::PFLocalizedFailureReasonErrorKey, "R"}}));
    auto alert = GXAlertController::alertForError(*error);
    alert->setEventDelegateSelector(pf::make<Hook>(&hooked), &Hook::take);
    EXPECT_TRUE(alert->recreateOnReselect());
    ui().pushController(alert);
    ui().settle();
    EXPECT_THAT(ui().soundsPlayed(), Contains(9));
    // Confirms that the alert is on top before Menu is pressed; otherwise its absence afterwards
    // would prove nothing.
    ASSERT_EQ(ui().stack().peekController(), alert.get());
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    // At least one, because the test does not fix how many events a single press consists of.
    EXPECT_GE(hooked, 1);
    EXPECT_NE(ui().stack().peekController(), alert.get());

    // Off any stack, Menu is not taken.
    auto loose = GXAlertController::alertOfTypeTitledPrimaryTextSecondaryText(GXAlertTypeMessage, std::nullopt,
                                                                              "P", std::nullopt);
    // Activated by hand but never pushed, the alert has no stack to leave, so it must report the
    // event as not handled.
    loose->controlWasActivated();
    auto menu = GXEvent::eventWithActionValue(kGXRemoteMenuButton, kGXEventValueButtonDown);
    EXPECT_FALSE(loose->gxEventAction(*menu));
}

TEST_F(GXAlertControllerTest, ATallSecondaryTextPushesTheFooterDown) {
    std::string tall;
    // Twelve repeats make about 700 characters. The text serves as primary and secondary text
    // alike, so the secondary text both starts lower and runs longer.
    for (int i = 0; i < 12; ++i) tall += "A line of the secondary text that wraps across the screen. ";
    auto alert = GXAlertController::alertOfTypeTitledPrimaryTextSecondaryText(GXAlertTypeMessage, "T", tall,
                                                                              tall);
    alert->setFooterText("Footer");
    layOut(*alert);
    pf::Rect secondary = alert->secondaryTextControl()->frame();
    pf::Rect footer = alert->footerTextControl()->frame();
    // The footer's top keeps the same distance of 16.56 below the secondary text that the
    // secondary text keeps below the primary one.
    EXPECT_NEAR(secondary.origin.y - footer.maxY(), 16.56, 1e-3);

    auto shortAlert = GXAlertController::alertOfTypeTitledPrimaryTextSecondaryText(GXAlertTypeMessage, "T",
                                                                                   "P", "S");
    shortAlert->setFooterText("Footer");
    layOut(*shortAlert);
    // With short texts the footer rests at its usual place, 72 above the bottom edge; a long text
    // is what moves it.
    EXPECT_DOUBLE_EQ(shortAlert->footerTextControl()->frame().origin.y, 72);
}

// The network alert.

namespace {

// Overrides the network's availability while it lives and lifts the override in its destructor,
// also when a failed assertion ends the test early. Tests declare it first, so it is destroyed
// after their own reference to the alert.
struct NetworkState {
    NetworkState(bool physical, bool internet) { set(physical, internet); }
    ~NetworkState() { pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt); }
    void set(bool physical, bool internet) { pf::NetworkUtilities::setAvailabilityForTesting(physical, internet); }
};

using GXNetworkAlertControllerTest = GXAlertControllerTest;

}  // namespace

TEST_F(GXNetworkAlertControllerTest, ANetworkAlertPushedOnlineLeavesAfterItsRecheck) {
    // Both networks are up from the start and no change is announced, so the alert can leave only
    // through its own timed recheck.
    NetworkState network(true, true);
    auto alert = GXNetworkAlertController::networkAvailabilityAlertController();
    EXPECT_EQ(alert->primaryText(), "NotConnectedToNetwork");
    EXPECT_EQ(alert->secondaryText(), "CheckNetworkConnection");
    EXPECT_EQ(alert->type(), GXAlertTypeMessage);
    int recovered = 0;
    alert->registerNetworkRecoveryBlock([&] { ++recovered; });
    ui().pushController(alert);
    ui().runUntilIdle();
    // The two steps bracket the recheck: nothing has happened at 4.9 s, and by 5.1 s the block has
    // run and the alert is off the stack.
    ui().advance(4.9);
    EXPECT_EQ(recovered, 0);
    EXPECT_EQ(ui().stack().peekController(), alert.get());
    ui().advance(0.2);
    EXPECT_EQ(recovered, 1);
    EXPECT_EQ(alert->stack(), nullptr);
}

TEST_F(GXNetworkAlertControllerTest, ANetworkAlertRecoversOnlyWhenBothNetworksAreBack) {
    NetworkState network(false, false);
    auto alert = GXNetworkAlertController::internetAvailabilityAlertController();
    EXPECT_EQ(alert->primaryText(), "NotConnectedToInternet");
    int recovered = 0;
    alert->registerNetworkRecoveryBlock([&] { ++recovered; });
    ui().pushController(alert);
    ui().runUntilIdle();
    // The recheck finds the network down and schedules nothing more.
    ui().advance(6);
    EXPECT_FALSE(alert->hasRecheckTimer());
    // The physical network alone is not enough: the alert stays and the block does not run.
    network.set(true, false);
    ui().runUntilIdle();
    EXPECT_EQ(recovered, 0);
    EXPECT_EQ(ui().stack().peekController(), alert.get());
    network.set(true, true);
    ui().runUntilIdle();
    EXPECT_EQ(recovered, 1);
    EXPECT_EQ(alert->stack(), nullptr);
    // Announcing the same state again must not run the block a second time, since the alert has
    // already recovered and left.
    network.set(true, true);
    ui().runUntilIdle();
    EXPECT_EQ(recovered, 1);
}

TEST_F(GXNetworkAlertControllerTest, NetworkAlertFactoriesMakeNetworkAlerts) {
    auto error = errorWith(pf::Value::dictionary({{pf::PFLocalizedFailureReasonErrorKey, "R"}}));
    // The declared type is part of the check: this compiles only if the factory returns a network
    // alert and not just a plain one.
    pf::Ref<GXNetworkAlertController> fromError = GXNetworkAlertController::alertForError(*error);
    EXPECT_EQ(fromError->type(), GXAlertTypeError);
    EXPECT_EQ(fromError->primaryText(), "R");
    pf::Ref<GXNetworkAlertController> typed =
        GXNetworkAlertController::alertOfTypeTitledPrimaryTextSecondaryText(GXAlertTypeInfo, "T", "P", "S");
    EXPECT_EQ(typed->title(), std::optional<std::string>("T"));
    // An info alert that was given no picture has no image control either.
    EXPECT_EQ(typed->imageControl(), nullptr);
}
