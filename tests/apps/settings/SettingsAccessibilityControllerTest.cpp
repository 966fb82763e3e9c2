#include "apps/settings/SettingsAccessibilityCaptioningStylesController.h"
#include "apps/settings/SettingsAccessibilityController.h"
#include "apps/settings/SettingsCaptionSubtitlePreviewView.h"
#include "apps/settings/SettingsGeneralViewController.h"
#include "apps/settings/SettingsScreens.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXMediaAccessibility.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/apps/settings/SettingsScreenTestSupport.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/reader/GXAccessibilityManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace MA = KRXMediaAccessibility;

// A screen reader that keeps its rate and pitch change as set and speaks nothing.
class ReaderDouble final : public GXSayline {
public:
    int32_t speechRate() const override { return rate; }
    void setSpeechRate(int32_t value) override {
        rate = value;
        ++rateWrites;
    }
    bool isPitchChangeEnabled() const override { return pitch; }
    void setIsPitchChangeEnabled(bool enabled) override { pitch = enabled; }
    int32_t rate = 1;
    int rateWrites = 0;
    bool pitch = false;
};

class SettingsAccessibilityControllerTest : public settingstest::SettingsScreenTest {
protected:
    void SetUp() override {
        settingstest::SettingsScreenTest::SetUp();
        _previousFacade = KRXSettingsFacadeInterface::shared();
        KRXSettingsFacadeInterface::setShared(KRXSettingsFacade::sharedInstance().get());
        reader = pf::make<ReaderDouble>();
        GXSayline::setShared(reader);
    }
    void TearDown() override {
        GXSayline::setShared(nullptr);
        GXAccessibilityManager::sharedInstance()->setOptionMenuEnabled(false);
        KRXSettingsFacadeInterface::setShared(_previousFacade);
        SettingsScreens::registerScreen(SettingsAccessibilityController::kClassName, nullptr);
        SettingsGeneralViewController::setAccessibilityImageProxy(nullptr);
        screen = nullptr;
        settingstest::SettingsScreenTest::TearDown();
    }
    void showScreen() {
        screen = pf::make<SettingsAccessibilityController>();
        open(screen);
    }
    GXMenuItem* item(int32_t section, int32_t row) {
        ui().runUntilIdle();
        return dynamic_cast<GXMenuItem*>(screen->list()->visibleRowAtIndexPath(*pf::IndexPath::make(section, row)));
    }
    std::string value(int32_t section, int32_t row) { return item(section, row)->rightJustifiedText(); }
    void focus(int32_t section, int32_t row) {
        screen->list()->selectRowAtIndexPath(*pf::IndexPath::make(section, row));
        ui().settle();
    }
    void select(int32_t section, int32_t row) {
        focus(section, row);
        ui().press(kGXRemoteSelectButton);
        ui().settle();
    }
    std::string instructions() { return screen->previewView()->instructionsLabel()->text(); }
    static std::string on() { return text("WQUSettingAccessibilityPitchChangeOn"); }
    static std::string off() { return text("WQUSettingAccessibilityPitchChangeOff"); }

    pf::Ref<ReaderDouble> reader;
    pf::Ref<SettingsAccessibilityController> screen;

private:
    KRXSettingsFacadeInterface* _previousFacade = nullptr;
};

TEST_F(SettingsAccessibilityControllerTest, TwoSectionsOfTheReaderAndTheCaptions) {
    showScreen();
    GXListView& list = *screen->list();
    EXPECT_EQ(screen->numberOfSectionsInList(list), 2);
    EXPECT_EQ(screen->listNumberOfRowsInSection(list, 0), 5);
    EXPECT_EQ(screen->listNumberOfRowsInSection(list, 1), 2);
    EXPECT_EQ(screen->listNumberOfRowsInSection(list, 2), 0);
    auto none = screen->listSectionHeaderForSection(list, 0);
    EXPECT_TRUE(none && !*none);
    auto header = screen->listSectionHeaderForSection(list, 1);
    auto* divider = header && *header ? dynamic_cast<GXHorizontalDividerControl*>(header->get()) : nullptr;
    ASSERT_TRUE(divider);
    EXPECT_EQ(divider->label(), text("AccessibilitySubtitleAndCaptioningDividerLabel"));
    EXPECT_TRUE(divider->drawsLine());
    const std::vector<std::pair<pf::Ref<pf::IndexPath>, const char*>> rows = {
        {pf::IndexPath::make(0, 0), "WQUSettingAccessibilitySayline"},
        {pf::IndexPath::make(0, 1), "WQUSettingAccessibilitySpeechRate"},
        {pf::IndexPath::make(0, 2), "WQUSettingAccessibilityPitchChangeEnabled"},
        {pf::IndexPath::make(0, 3), "WQUSettingAccessibilityOptionsMenu"},
        {pf::IndexPath::make(0, 4), "WQUSettingAccessibilityVideoDescriptions"},
        {pf::IndexPath::make(1, 0), "WQUSettingAccessibilityCaptioningAndSDH"},
        {pf::IndexPath::make(1, 1), "WQUSettingAccessibilityCaptioningStyle"},
    };
    for (const auto& [path, key] : rows) EXPECT_EQ(item(path->section(), path->row())->text(), text(key));
    EXPECT_TRUE(item(1, 1)->hasAccessoryOfType(kGXMenuItemAccessoryMenuArrow));
    EXPECT_EQ(value(0, 0), GXLocalizedString("Off"));
}

TEST_F(SettingsAccessibilityControllerTest, WithTheReaderOffItsRateAndPitchAreDimmedAndRefused) {
    showScreen();
    EXPECT_TRUE(item(0, 1)->isDimmed());
    EXPECT_TRUE(item(0, 2)->isDimmed());
    for (int32_t row : {1, 2}) {
        SCOPED_TRACE(row);
        GXMenuItem* before = item(0, row);
        select(0, row);
        EXPECT_EQ(reader->rate, 1);
        EXPECT_EQ(reader->rateWrites, 0);
        EXPECT_FALSE(reader->pitch);
        EXPECT_EQ(item(0, row), before) << "not reloaded";
    }
    GXMenuItem* rateRow = item(0, 1);
    select(0, 0);
    EXPECT_TRUE(reader->enabled());
    EXPECT_NE(item(0, 1), rateRow) << "a reload makes the rows anew";
    EXPECT_EQ(value(0, 0), GXLocalizedString("On"));
    EXPECT_FALSE(item(0, 1)->isDimmed());
    EXPECT_FALSE(item(0, 2)->isDimmed());
}

TEST_F(SettingsAccessibilityControllerTest, TheRateGoesRoundFromSlowToVerySlowAndBack) {
    reader->setEnabled(true);
    showScreen();
    const struct {
        int32_t rate;
        const char* key;
    } steps[] = {{1, "WQUSettingAccessibilitySpeechRateSlow"},     {2, "WQUSettingAccessibilitySpeechRateMedium"},
                 {3, "WQUSettingAccessibilitySpeechRateFast"},     {4, "WQUSettingAccessibilitySpeechRateVeryFast"},
                 {5, "WQUSettingAccessibilitySpeechRateVerySlow"}, {1, "WQUSettingAccessibilitySpeechRateSlow"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.rate);
        EXPECT_EQ(reader->rate, step.rate);
        EXPECT_EQ(value(0, 1), text(step.key));
        select(0, 1);
    }
    // A rate the table does not know shows nothing and is written back as it is.
    reader->rate = 7;
    screen->list()->reload();
    EXPECT_EQ(value(0, 1), "");
    const int writes = reader->rateWrites;
    select(0, 1);
    EXPECT_EQ(reader->rate, 7);
    EXPECT_EQ(reader->rateWrites, writes + 1);
}

TEST_F(SettingsAccessibilityControllerTest, EachSwitchFlipsItsOwnersValue) {
    reader->setEnabled(true);
    auto facade = KRXSettingsFacade::sharedInstance();
    const struct {
        const char* name;
        int32_t section, row;
        std::function<bool()> read;
    } switches[] = {
        {"pitch", 0, 2, [&] { return reader->pitch; }},
        {"options menu", 0, 3, [] { return GXAccessibilityManager::sharedInstance()->optionMenuEnabled(); }},
        {"video descriptions", 0, 4, [&] { return facade->preferVideoDescriptions(); }},
        {"captions and SDH", 1, 0, [&] { return facade->preferSDHOverRegularSubtitles(); }},
    };
    showScreen();
    for (const auto& s : switches) {
        SCOPED_TRACE(s.name);
        for (bool expected : {true, false}) {
            select(s.section, s.row);
            EXPECT_EQ(s.read(), expected);
            EXPECT_EQ(value(s.section, s.row), expected ? on() : off());
        }
    }
    // Captions on also shows subtitles always.
    select(1, 0);
    EXPECT_EQ(facade->subtitleRenderMode(), 2) << "always on";
}

TEST_F(SettingsAccessibilityControllerTest, TheStyleRowNamesTheActiveProfileAndFollowsChangesMadeElsewhere) {
    showScreen();
    // The platform gives the built-in profile no name of its own: the screen's localized one shows.
    EXPECT_EQ(MA::captionProfileName(MA::kKRXDefaultCaptionProfile), "");
    EXPECT_EQ(value(1, 1), text("WQUSettingAccessibilityCaptioningStyleDefaultName")) << "the built-in profile";
    const std::string nameless = MA::createCaptionProfile();
    MA::setActiveCaptionProfile(nameless);
    EXPECT_EQ(value(1, 1), text("WQUSettingAccessibilityCaptioningStyleDefaultName")) << "an empty name";
    MA::setCaptionProfileName(nameless, "Large Yellow");
    EXPECT_EQ(value(1, 1), "Large Yellow") << "the caption-style notice reloads";

    // The facade's notice reloads too: SDH written behind the screen's back.
    MA::setPrefersSDH(true);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(KRXSettingsFacadeSubtitleSettingsChangedNotification, nullptr);
    EXPECT_EQ(value(1, 0), on());
}

TEST_F(SettingsAccessibilityControllerTest, TheStyleRowOpensTheStylesList) {
    showScreen();
    select(1, 1);
    auto* styles = dynamic_cast<SettingsAccessibilityCaptioningStylesController*>(top());
    ASSERT_TRUE(styles);
    EXPECT_EQ(styles->title(), text("WQUSettingAccessibilityCaptioningStyles"));
    EXPECT_EQ(styles->profileID(), MA::activeCaptionProfile());

    // Choosing a style there names it on this screen's row once back.
    const std::string mine = MA::createCaptionProfile();
    MA::setCaptionProfileName(mine, "Mine");
    MA::setCaptionProfileOrder(mine, 3);
    styles->_reload();
    styles->list()->selectRowAtIndexPath(*pf::IndexPath::make(0, 1));
    ui().settle();
    ui().press(kGXRemoteSelectButton);
    ui().settle();
    EXPECT_EQ(MA::activeCaptionProfile(), mine);
    ui().stack().popController();
    ui().settle();
    EXPECT_EQ(value(1, 1), "Mine");
}

TEST_F(SettingsAccessibilityControllerTest, ThePaneExplainsTheSwitchesAndShowsTheCaptionSampleForTheStyle) {
    showScreen();
    SettingsCaptionSubtitlePreviewView* preview = screen->previewView();
    const struct {
        int32_t section, row;
        std::string instructions;
    } cases[] = {
        {0, 0, ""},
        {0, 1, ""},
        {0, 2, text("WQUSettingAccessibilityUsePitchChangeInstructions")},
        {0, 3, text("WQUSettingAccessibilityOptionsInstructions")},
        {0, 4, text("WQUSettingAccessibilityVideoDescriptionsInstructions")},
        {1, 0, text("WQUSettingAccessibilityCaptioningAndSDHInstructions")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.section << "." << c.row);
        focus(c.section, c.row);
        EXPECT_EQ(instructions(), c.instructions);
        EXPECT_FALSE(preview->usesLargePreviewImage());
        EXPECT_EQ(preview->imageOffset(), (pf::Point{0.1, 0.25})) << "the accessibility picture";
    }
    focus(1, 1);
    EXPECT_EQ(instructions(), "");
    EXPECT_TRUE(preview->usesLargePreviewImage());
    EXPECT_EQ(preview->text(), text("WQUSettingAccessibilityCaptionPreviewSampleSubtitleText"));
    ASSERT_TRUE(preview->image()->image());
    EXPECT_EQ(preview->imageOffset(), (pf::Point{0, 0})) << "the rendered sample";
    focus(0, 0);
    EXPECT_FALSE(preview->usesLargePreviewImage());
    EXPECT_EQ(preview->imageOffset(), (pf::Point{0.1, 0.25}));
}

TEST_F(SettingsAccessibilityControllerTest, GeneralReachesItByItsClassName) {
    EXPECT_FALSE(SettingsScreens::makeScreen(SettingsAccessibilityController::kClassName));
    SettingsAccessibilityController::registerScreen();
    EXPECT_TRUE(dynamic_cast<SettingsAccessibilityController*>(
        SettingsScreens::makeScreen(SettingsAccessibilityController::kClassName).get()));
}

}  // namespace
