#include "media/player/GXScreenSaverNotifications.h"
#include "receiver/HNOlventPINControl.h"
#include "tests/receiver/OlventScreenFixture.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controllers/GXPopupDialogControl.h"
#include "ui/controls/GXZoomTransitionControl.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/theme/GXScaling.h"

#include <cmath>

using namespace olventagenttest;

namespace {

constexpr const char* kPINDialog = "OlventOnScreenCodeDialogIdentifier";

pf::Value pinFrom(const pf::Value& pin, const pf::Value& clientName = "Phone") {
    pf::Value input = pf::Value::dictionary({{"pin", pin}});
    if (!clientName.isNull()) input.setObjectForKey(clientName, "clientName");
    return input;
}

class HNOlventPIN : public OlventScreenTest {
protected:
    HNOlventPINControl* shown() { return findOnScreen<HNOlventPINControl>(); }
    bool posted() const { return GXDialog::isDialogPostedWithIdentifier(kPINDialog); }
    // Moves on to `seconds` after the start of the test's clock.
    void at(double seconds) { ui().advance(seconds - (ui().now() - start)); }

    void SetUp() override {
        OlventScreenTest::SetUp();
        start = ui().now();
    }
    // The agent is one for the process: a code left up would be the next test's.
    void TearDown() override {
        perform("hidePIN");
        ui().settle();
        OlventScreenTest::TearDown();
    }
    double start = 0;
};

}  // namespace

TEST_F(HNOlventPIN, TheCodeShowsInADialogOverTheScreenAndIsSpokenDigitByDigit) {
    writeStrings("GXAccessibility", "\"PinCodeString\" = \"Code %@\";\n");
    ASSERT_EQ(perform("showPIN", pinFrom("1234")), 0);
    ui().settle();
    ASSERT_TRUE(posted());
    GXWindow* window = nullptr;
    HNOlventPINControl* pin = findOnScreen<HNOlventPINControl>(&window);
    ASSERT_NE(pin, nullptr);
    EXPECT_FALSE(window->isOpaque()) << "the screen under the code stays in view";
    EXPECT_NE(dynamic_cast<GXZoomTransitionControl*>(window->content()), nullptr) << "posted in the zoom style";
    auto* popup = find<GXPopupDialogControl>(window->content());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->identifier(), kPINDialog);
    EXPECT_EQ(popup->contentView(), pin);

    EXPECT_EQ(pin->titleText(), "MelviraOnScreenCodePopupTitle");
    EXPECT_EQ(pin->pinText(), "1234");
    EXPECT_EQ(pin->deviceNameText(), "Phone");
    EXPECT_TRUE(pin->isAccessibilityElement());
    EXPECT_EQ(pin->accessibilityLabel(), "MelviraOnScreenCodePopupTitle, Code 1 2 3 4, Phone");
    EXPECT_EQ(ui().notificationCount(kGXScreenSaverDismiss), 1u) << "the sender's user is active";

    EXPECT_EQ(perform("hidePIN"), 0);
    ASSERT_EQ(perform("showPIN", pinFrom("987", pf::Value())), 0);
    ui().settle();
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->accessibilityLabel(), "MelviraOnScreenCodePopupTitle, Code 9 8 7") << "no name, no empty part";
}

TEST_F(HNOlventPIN, TheSameCodeAgainKeepsTheFirstThirtySeconds) {
    ASSERT_EQ(perform("showPIN", pinFrom("1234")), 0);
    ui().settle();
    HNOlventPINControl* first = shown();
    at(10);
    ASSERT_EQ(perform("showPIN", pinFrom("1234")), 0);
    EXPECT_EQ(shown(), first);
    at(29.9);
    EXPECT_TRUE(posted());
    at(30.1);
    EXPECT_FALSE(posted()) << "the second request did not restart the time";
}

TEST_F(HNOlventPIN, ANewCodeOrNameChangesTheDialogInPlaceAndRestartsTheTime) {
    struct Case {
        const char* pin;
        const char* name;
    };
    for (const Case& c : {Case{"5678", "Phone"}, Case{"1234", "Tablet"}}) {
        SCOPED_TRACE(std::string(c.pin) + " " + c.name);
        start = ui().now();
        ASSERT_EQ(perform("showPIN", pinFrom("1234")), 0);
        ui().settle();
        HNOlventPINControl* first = shown();
        ASSERT_NE(first, nullptr);
        at(10);
        ASSERT_EQ(perform("showPIN", pinFrom(c.pin, c.name)), 0);
        ui().settle();
        EXPECT_EQ(shown(), first) << "one dialog";
        EXPECT_EQ(first->pinText(), c.pin);
        EXPECT_EQ(first->deviceNameText(), c.name);
        at(39.5);
        EXPECT_TRUE(posted()) << "gone at the first request's 30 s";
        at(40.5);
        EXPECT_FALSE(posted());
        ui().settle();
    }
}

TEST_F(HNOlventPIN, AnyButtonOrHidePINTakesItAway) {
    for (int32_t button : {kGXRemoteUpButton, kGXRemoteMenuButton, kGXRemotePlayPauseSelectButton}) {
        ASSERT_EQ(perform("showPIN", pinFrom("1234")), 0);
        ui().settle();
        ASSERT_TRUE(posted());
        ui().press(button);
        ui().settle();
        EXPECT_FALSE(posted()) << "button " << button;
        EXPECT_TRUE(ui().controllerStack().empty()) << "the button went no further";
    }
    ASSERT_EQ(perform("showPIN", pinFrom("1234")), 0);
    ui().settle();
    EXPECT_EQ(perform("hidePIN"), 0);
    ui().settle();
    EXPECT_FALSE(posted());
    EXPECT_EQ(shown(), nullptr);
    EXPECT_EQ(perform("hidePIN"), 0) << "nothing to hide";
    at(31);
    ASSERT_EQ(perform("showPIN", pinFrom("4321")), 0);
    at(45);
    EXPECT_TRUE(posted()) << "an earlier dialog's timer does not end a later one";
}

TEST_F(HNOlventPIN, WrongKindsShowNothing) {
    const pf::Value inputs[] = {
        pinFrom(1234),
        pinFrom(pf::Value()),
        pinFrom("1234", 5),
        pinFrom("1234", pf::Value::array({"Phone"})),
    };
    for (const auto& input : inputs) {
        EXPECT_EQ(perform("showPIN", input), -6756) << input.description();
        EXPECT_FALSE(posted()) << input.description();
    }
}

TEST_F(HNOlventPIN, TheCodeNeverReachesTheLog) {
    ui().captureLog({"Olvent", "GXLog"});
    ASSERT_EQ(perform("showPIN", pinFrom("90417")), 0);
    ASSERT_EQ(perform("showPIN", pinFrom(pf::Value(90417))), -6756);
    ASSERT_EQ(perform("hidePIN"), 0);
    for (const auto& line : ui().logLines()) EXPECT_EQ(line.message.find("90417"), std::string::npos) << line.message;
    for (const auto& line : log) EXPECT_EQ(line.find("90417"), std::string::npos) << line;
}

// The box's screen sizes: the layout is drawn for 1280 x 720 and scaled.
class HNOlventPINLayout : public OlventScreenTest, public testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override {
        useSize(GetParam().first, GetParam().second);
        OlventScreenTest::SetUp();
    }
};

TEST_P(HNOlventPINLayout, PartsStandInTheirPlacesFromTheTop) {
    auto control = pf::make<HNOlventPINControl>("1234", std::optional<std::string>("Phone"));
    const pf::Size size = control->sizeThatFits({0, 0});
    const double width = GXScaleWidthToScreen(380);
    EXPECT_DOUBLE_EQ(size.width, width);
    EXPECT_DOUBLE_EQ(control->sizeThatFits({100, 0}).width, 100) << "a narrower request is kept";
    EXPECT_DOUBLE_EQ(control->sizeThatFits({2000, 0}).width, width) << "a wider one is not";
    EXPECT_GT(size.height, GXScaleHeightToScreen(174)) << "the name's line comes on top";

    control->setFrame({0, 0, size.width, size.height});
    control->layoutSubcontrols();
    GXControl* box = control->subviews().at(0).get();
    ASSERT_EQ(box->subviews().size(), 5u);
    EXPECT_EQ(box->frame(), control->bounds());
    // Icon, title, divider, digits, name; y grows upwards.
    const pf::Rect icon = box->subviews()[0]->frame(), title = box->subviews()[1]->frame();
    const pf::Rect divider = box->subviews()[2]->frame(), digits = box->subviews()[3]->frame();
    const pf::Rect name = box->subviews()[4]->frame();
    const double top = size.height;
    EXPECT_NEAR(top - (icon.origin.y + icon.size.height), GXScaleHeightToScreen(23), 1e-9);
    EXPECT_NEAR(icon.origin.y + icon.size.height, title.origin.y + title.size.height, 1e-9);
    EXPECT_NEAR(title.origin.x - (icon.origin.x + icon.size.width), GXScaleWidthToScreen(20), 1);
    const double rowLeft = icon.origin.x, rowRight = title.origin.x + title.size.width;
    EXPECT_NEAR(rowLeft, width - rowRight, 1) << "the row is centred";
    EXPECT_NEAR(top - divider.origin.y, GXScaleHeightToScreen(69), 1e-9);
    EXPECT_NEAR(divider.origin.y - (digits.origin.y + digits.size.height), GXScaleHeightToScreen(4), 1e-9);
    EXPECT_NEAR(digits.origin.y - (name.origin.y + name.size.height), GXScaleHeightToScreen(4), 1e-9);
    for (const pf::Rect& centred : {divider, digits, name}) {
        EXPECT_EQ(centred.origin.x, std::round(centred.origin.x)) << "whole points";
        EXPECT_NEAR(centred.origin.x, width - (centred.origin.x + centred.size.width), 1);
    }
    EXPECT_GE(name.origin.y, -1e-9) << "the name fits in the box";
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, HNOlventPINLayout, testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}));
