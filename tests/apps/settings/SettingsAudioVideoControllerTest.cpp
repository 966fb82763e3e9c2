/*
 * Drives the audio and video settings screen, and the audio language chooser it opens, with
 * simulated remote presses, and checks what follows in the row texts, the stored settings, the
 * usage counters, the sounds and the composed frame. The settings facade is shared, so a test that
 * depends on a starting value stores it before opening the screen. Row texts are read in two ways:
 * value() has the data source build the row again, while shownValue() reads the row already on
 * screen and so also proves that the screen refreshed itself. The fixtures register the subtitle
 * chooser, switch off demo mode and restore the display around each test.
 */
#include "apps/settings/SettingsAudioLanguageController.h"
#include "apps/settings/SettingsAudioVideoController.h"
#include "apps/settings/SettingsHDMIOutputController.h"
#include "apps/settings/SettingsPreviewView.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsTVResolutionController.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "platform/graphics/Compositor.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Output.h"
#include "platform/graphics/PFColor.h"
#include "platform/graphics/PFDisplay.h"
#include "platform/graphics/PFLayer.h"
#include "platform/services/AggregateDictionary.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/store/KRXSettingsFacade.h"
#include "tests/apps/settings/SettingsAudioVideoTestSupport.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace settingstest;
using AV = SettingsAudioVideoController;

// A player manager whose player records the repeat modes it is given.
class RepeatingPlayers final : public GXMediaPlayerManagerInterface {
public:
    // Keeps the modes in the order they arrive, so comparing the whole vector also catches a
    // repeated or needless call.
    class Player final : public GXMediaPlayer {
    public:
        void setRepeatMode(int32_t mode) override { modes.push_back(mode); }
        std::vector<int32_t> modes;
    };
    // previous is read in the initialiser list, before the body installs this object, so the
    // destructor can put the earlier manager back. A test holds this object as a local, which
    // means the swap ends with the test body, before TearDown runs.
    RepeatingPlayers() : player(pf::make<Player>()), previous(shared()) { setShared(this); }
    ~RepeatingPlayers() { setShared(previous); }
    // Returns null while playing is false, which is how a test imitates an idle player without
    // replacing the manager.
    pf::Ref<GXMediaPlayer> activePlayer() override { return playing ? pf::Ref<GXMediaPlayer>(player) : nullptr; }
    pf::Ref<GXMediaPlayer> videoPlayer() override { return nullptr; }
    void presentMediaAsset(const pf::IRef<GXMediaAsset>&, const pf::Value&) override {}
    void presentKRXMediaAsset(const pf::Ref<KRXDataItem>&, const pf::Value&) override {}
    pf::Ref<Player> player;
    bool playing = true;
    // Borrowed, not owned: it is only handed back to setShared().
    GXMediaPlayerManagerInterface* previous;
};

// A screen of another feature, known by the class name it was registered under.
class SubtitleChooser final : public GXViewController {
public:
    // A plain control is enough as the view, because the tests look only at the type of the
    // controller on top.
    SubtitleChooser() { setView(GXControl::control()); }
};

// Puts the screen on the base fixture's display and supplies a subtitle chooser, since the
// subtitle row finds its screen by registered name.
class SettingsAudioVideoTest : public SettingsDisplayScreenTest {
protected:
    void SetUp() override {
        SettingsDisplayScreenTest::SetUp();
        // The factory makes a new chooser at each opening. The name has to be registered before a
        // test presses the subtitle row, as the row does nothing without it.
        SettingsScreens::registerScreen("SettingsSubtitleLanguageController",
                                        [] { return pf::Ref<GXController>(pf::make<SubtitleChooser>()); });
    }
    void TearDown() override {
        SettingsScreens::registerScreen("SettingsSubtitleLanguageController", nullptr);
        // Writes a null value over the demo flag, so the test that turns demo mode on does not
        // make the rows of later tests refuse their presses.
        demoSettings()->setObjectForKey(pf::Value(), KRXDevice::kKRXDeviceStoreDemoModeKey);
        SettingsDisplayScreenTest::TearDown();
    }
    static pf::Ref<KRXPreferences> demoSettings() {
        return KRXPreferences::preferencesForDomain(KRXDevice::kKRXDemoSettingsDomain);
    }
    // Keeps the controller in the member that list(), value(), select() and instructions() read,
    // so it must be called before any of them.
    pf::Ref<AV> openScreen() {
        screen = AV::init();
        open(screen);
        return screen;
    }
    GXListView& list() { return listOf(screen->menuView()); }
    // Asks the data source for a fresh row, so it reflects the current settings even when the
    // visible row has not been updated.
    std::string value(int32_t row) { return rowOf(list(), 0, row)->rightJustifiedText(); }
    // What the row shows on screen now, without asking the screen again.
    std::string shownValue(int32_t row) {
        GXMenuItem* item = shownRow(list(), 0, row);
        // A row scrolled out of view gives this text, so the comparison fails with a readable
        // message instead of following a null pointer.
        return item ? item->rightJustifiedText() : "(not shown)";
    }
    // Goes the whole way of a user's press: focus the row, press Select, then let the interface
    // settle.
    void select(int32_t row) { choose(list(), 0, row); }
    std::string instructions() {
        auto* label = screen->previewView()->instructionsLabel();
        // A missing label and an empty one both read as "", so tests need not care which of the
        // two the preview uses.
        return label ? label->text() : "";
    }
    // The counters live in a shared dictionary and may already hold counts, so tests compare
    // differences and not absolute values.
    static int64_t counter(const std::string& key) { return pf::AggregateDictionary::shared().scalarValueForKey(key); }
    static pf::Ref<KRXSettingsFacade> facade() { return KRXSettingsFacade::sharedInstance(); }
    // Looks the key up with GXLocalizedString, for texts such as "On" and "GXLanguageOff"; the WQU
    // keys go through text() instead.
    static std::string framework(const char* key) { return GXLocalizedString(key); }

    pf::Ref<AV> screen;
};

TEST_F(SettingsAudioVideoTest, ElevenRowsWithTheirTitlesAndTheTwoChoosersArrows) {
    openScreen();
    EXPECT_EQ(screen->menuView()->title(), text("SETTINGSAudioVideoName"));
    ASSERT_EQ(screen->listNumberOfRowsInSection(list(), 0), 11);
    // The index in this list is the expected row number, so it must follow the order of the row
    // constants.
    const char* titles[] = {"WQUSettingMusicRepeatMode", "WQUSettingSoundCheck", "WQUSettingSoundEffects",
                            "WQUSettingShowPlaylists", "WQUSettingDolbyDigital", "WQUSettingAudioQuality",
                            "WQUSettingAudioLanguage", "WQUSettingSubtitleLanguage", "WQUSettingOverscanOverride",
                            "WQUSettingHDMIOutput", "WQUSettingTVResolution"};
    for (int32_t row = 0; row < 11; ++row) {
        auto item = rowOf(list(), 0, row);
        EXPECT_EQ(item->text(), text(titles[row])) << row;
        // A lookup that merely hands the key back would still pass the comparison above; this
        // check catches the missing translation.
        EXPECT_NE(item->text(), titles[row]) << "no English text for " << titles[row];
        // Counting from 0 in the titles, HDMI output is row 9, so arrows are expected on rows 9
        // and 10 only. The language rows, 6 and 7, open screens too but carry no arrow.
        EXPECT_EQ(item->accessories().count(kGXMenuItemAccessoryMenuArrow) > 0, row >= AV::kHDMIOutputRow) << row;
    }
    EXPECT_FALSE(rowOf(list(), 0, 11));
    // A row past the eleven changes nothing and opens nothing.
    int64_t format = facade()->audioFormatSetting();
    // Calls the handler directly, because there is no row 11 to focus and press. It still has to
    // report the selection as handled.
    EXPECT_TRUE(screen->listDidSelectItemAtIndexPath(list(), pf::IndexPath::make(0, 11).get()));
    ui().settle();
    EXPECT_EQ(top(), screen.get());
    EXPECT_EQ(facade()->audioFormatSetting(), format);
}

TEST_F(SettingsAudioVideoTest, TogglesShowAndStoreTheOppositeValue) {
    struct Case {
        int32_t row;
        // Reads the stored setting through the facade, so the stored value is checked apart from
        // the text the row shows.
        std::function<bool()> read;
        const char* onKey;
        const char* offKey;
    } cases[] = {
        {AV::kSoundCheckRow, [] { return facade()->musicUseSoundCheck(); }, "WQUSettingOn", "WQUSettingOff"},
        {AV::kSoundEffectsRow, [] { return facade()->UISoundsEnabled(); }, "WQUSettingOn", "WQUSettingOff"},
        {AV::kShowPlaylistsRow, [] { return facade()->playlistsEverywhereEnabled(); }, "WQUSettingPlaylistsEverywhere",
         "WQUSettingPlaylistsInMusic"},
    };
    openScreen();
    for (const Case& c : cases) {
        // Two passes cover both directions whatever the starting value was, and the second one
        // flips the setting back to how it was found.
        for (int pass = 0; pass < 2; ++pass) {
            bool before = c.read();
            EXPECT_EQ(shownValue(c.row), text(before ? c.onKey : c.offKey)) << c.row;
            select(c.row);
            EXPECT_EQ(c.read(), !before) << c.row;
            EXPECT_EQ(shownValue(c.row), text(!before ? c.onKey : c.offKey)) << c.row;
        }
    }
}

TEST_F(SettingsAudioVideoTest, RepeatReachesThePlayingQueueAtOnce) {
    RepeatingPlayers players;
    // A known start makes the expected sequence fixed: 0, then 1 after the first press, then 0
    // after the second.
    facade()->setMusicRepeatMode(0);
    openScreen();
    EXPECT_EQ(shownValue(AV::kMusicRepeatRow), text("WQUSettingMusicRepeatOff"));
    select(AV::kMusicRepeatRow);
    EXPECT_EQ(facade()->musicRepeatMode(), 1);
    EXPECT_EQ(players.player->modes, std::vector<int32_t>{1});
    EXPECT_EQ(shownValue(AV::kMusicRepeatRow), text("WQUSettingMusicRepeatAll"));
    select(AV::kMusicRepeatRow);
    EXPECT_EQ(facade()->musicRepeatMode(), 0);
    // The list must be exactly 1, 0, meaning one call to the player for each press and none when
    // the screen opened.
    EXPECT_EQ(players.player->modes, (std::vector<int32_t>{1, 0}));
    // With nothing playing the setting still changes.
    players.playing = false;
    select(AV::kMusicRepeatRow);
    EXPECT_EQ(facade()->musicRepeatMode(), 1);
    // Still two entries from the earlier presses: the third press stored mode 1 but had no active
    // player to pass it to.
    EXPECT_EQ(players.player->modes.size(), 2u);
}

TEST_F(SettingsAudioVideoTest, DolbyDigitalCyclesFromAutoAndMovesOneCounterDownAndOneUp) {
    const std::string off = "com.zelto.vimmera.audio.dolbydigital.OffSelected";
    const std::string on = "com.zelto.vimmera.audio.dolbydigital.OnSelected";
    const std::string automatic = "com.zelto.vimmera.audio.dolbydigital.AutoSelected";
    // Starts at Auto, stored as 2, so three presses walk the full circle 2, 1, 0 and back to 2.
    facade()->setAudioFormatSetting(2);
    openScreen();
    EXPECT_EQ(shownValue(AV::kDolbyDigitalRow), text("WQUSettingDolbyDigitalAudioAuto"));
    struct Step {
        int64_t stored;
        const char* shown;
        // Expected change of each counter in this step: the value left loses one, the value
        // reached gains one, and the 0 entry proves that the third stays put.
        std::map<std::string, int64_t> moved;
    } steps[] = {{1, "WQUSettingOn", {{automatic, -1}, {on, 1}, {off, 0}}},
                 {0, "WQUSettingOff", {{on, -1}, {off, 1}, {automatic, 0}}},
                 {2, "WQUSettingDolbyDigitalAudioAuto", {{off, -1}, {automatic, 1}, {on, 0}}}};
    for (const Step& step : steps) {
        // Taken again before every press, so each difference belongs to that step alone and does
        // not add up over the circle.
        std::map<std::string, int64_t> before = {{off, counter(off)}, {on, counter(on)}, {automatic, counter(automatic)}};
        select(AV::kDolbyDigitalRow);
        EXPECT_EQ(facade()->audioFormatSetting(), step.stored);
        EXPECT_EQ(shownValue(AV::kDolbyDigitalRow), text(step.shown));
        for (const auto& [key, delta] : step.moved) EXPECT_EQ(counter(key) - before[key], delta) << key;
    }
    // A stored value outside the three counts as Off and goes to Auto.
    struct Next {
        int64_t from, to;
    } nexts[] = {{2, 1}, {1, 0}, {0, 2}, {5, 2}, {-1, 2}};
    for (const Next& n : nexts) EXPECT_EQ(AV::nextAudioFormat(n.from), n.to) << n.from;
}

TEST_F(SettingsAudioVideoTest, AudioQualityFlipsAndMovesItsCounters) {
    const std::string automatic = "com.zelto.vimmera.audio.quality.AutoSelected";
    const std::string sixteen = "com.zelto.vimmera.audio.quality.16BitSelected";
    facade()->setAudioOutputQuality(0);
    openScreen();
    EXPECT_EQ(shownValue(AV::kAudioQualityRow), text("WQUSettingAudioQualityAuto"));
    // Read once and used for both presses: after the first the differences are -1 and +1, and
    // after the second both are back to 0.
    int64_t autoBefore = counter(automatic), sixteenBefore = counter(sixteen);
    select(AV::kAudioQualityRow);
    EXPECT_EQ(facade()->audioOutputQuality(), 1);
    EXPECT_EQ(shownValue(AV::kAudioQualityRow), text("WQUSettingAudioQuality16Bit"));
    EXPECT_EQ(counter(automatic) - autoBefore, -1);
    EXPECT_EQ(counter(sixteen) - sixteenBefore, 1);
    select(AV::kAudioQualityRow);
    EXPECT_EQ(facade()->audioOutputQuality(), 0);
    EXPECT_EQ(counter(automatic) - autoBefore, 0);
    EXPECT_EQ(counter(sixteen) - sixteenBefore, 0);
}

TEST_F(SettingsAudioVideoTest, OverscanShowsOffExactlyWhenOverriddenAndEachPressFlipsIt) {
    facade()->setDisplayOverscanOverrideMode(1);
    openScreen();
    // The stored mode says whether adjusting is overridden, so the text runs opposite to the
    // number: mode 1 shows Off and mode 0 shows On.
    EXPECT_EQ(shownValue(AV::kOverscanRow), framework("Off"));
    select(AV::kOverscanRow);
    EXPECT_EQ(facade()->displayOverscanOverrideMode(), 0);
    EXPECT_EQ(shownValue(AV::kOverscanRow), framework("On"));
    select(AV::kOverscanRow);
    EXPECT_EQ(facade()->displayOverscanOverrideMode(), 1);
    EXPECT_EQ(shownValue(AV::kOverscanRow), framework("Off"));
    struct Next {
        // Only 0 and 1 swap. Other values, such as 7 or -2, come back unchanged, unlike the audio
        // format, where unknown values go to Auto.
        int64_t from, to;
    } nexts[] = {{1, 0}, {0, 1}, {7, 7}, {-2, -2}};
    for (const Next& n : nexts) EXPECT_EQ(AV::nextOverscanMode(n.from), n.to) << n.from;
}

// The row's choice reaches the program's output: with adjusting on, the next composed frame is
// the picture shrunk inside a black margin; off, the picture fills the frame again.
TEST_F(SettingsAudioVideoTest, OverscanRowInsetsTheComposedFrameAtOnceAndTheOverrideFillsItAgain) {
    // Stored before the output starts, so the first frame checked has no margin.
    facade()->setDisplayOverscanOverrideMode(1);
    auto picture = pf::makeRootLayerForMainDisplay();
    // The layer is white all over, so a black pixel in the frame can only come from the margin.
    picture->setBackgroundColor(PFColor::colorWithRGBA(1, 1, 1, 1));
    pf::OutputOptions options;
    options.headless = true;
    auto output = pf::Output::start(options, picture);
    pf::Compositor& compositor = output->compositor();
    const int width = compositor.outputWidth(), height = compositor.outputHeight();
    ASSERT_GT(width, 0);
    const uint32_t white = 0xffffffffu, black = 0xff000000u;
    // Pixels inside the margin and just past it, at each edge, and the centre.
    const int marginX = int(width * PFDisplay::kOverscanCompensationInset);
    const int marginY = int(height * PFDisplay::kOverscanCompensationInset);
    struct Spot {
        int x, y;
        bool inMargin;
    };
    // The spots mirror each other. Column marginX + 3 is the fourth picture column from the left;
    // the last picture column is width - marginX - 1, so the fourth from the right is width -
    // marginX - 4. Staying three pixels off the boundary keeps the test independent of how the
    // edge itself is drawn.
    const Spot spots[] = {
        {2, height / 2, true},           {width - 3, height / 2, true},      {width / 2, 2, true},
        {width / 2, height - 3, true},   {marginX + 3, height / 2, false},   {width - marginX - 4, height / 2, false},
        {width / 2, marginY + 3, false}, {width / 2, height - marginY - 4, false}, {width / 2, height / 2, false},
    };
    auto frameShows = [&](bool inset) {
        // Renders exactly one frame before the snapshot, so a change of mode has to be visible in
        // the very next frame.
        compositor.renderFrame();
        auto frame = compositor.snapshot();
        for (const Spot& spot : spots) {
            // Without the inset every spot must be white, including those in the margin, which
            // shows that the picture fills the frame again.
            const uint32_t expected = inset && spot.inMargin ? black : white;
            EXPECT_EQ(frame->pixelAt(spot.x, spot.y), expected) << spot.x << "," << spot.y << (inset ? " inset" : "");
        }
    };
    frameShows(false);
    openScreen();
    select(AV::kOverscanRow);
    // Stops here if the press did not store the mode, as the pixel checks would then test the
    // wrong case.
    ASSERT_EQ(facade()->displayOverscanOverrideMode(), 0);
    frameShows(true);
    select(AV::kOverscanRow);
    ASSERT_EQ(facade()->displayOverscanOverrideMode(), 1);
    frameShows(false);
    // The start-up applies the kept mode by setting it again: unchanged, it is still applied.
    facade()->setDisplayOverscanOverrideMode(0);
    // Clears the margin behind the setting's back while the stored mode stays 0. Otherwise the
    // margin left by the line above would let the check pass even if storing an equal value did
    // nothing.
    PFDisplay::mainDisplay()->setOverscanInset(0);
    facade()->setDisplayOverscanOverrideMode(facade()->displayOverscanOverrideMode());
    frameShows(true);
}

TEST_F(SettingsAudioVideoTest, HDMIAndResolutionRowsFollowTheDisplay) {
    struct Case {
        const char* display;
        const char* key;
    } cases[] = {{"auto", "WQUSettingHDMIAuto"}, {"YCbCr", "WQUSettingHDMIYCbCr"},
                 {"RGBLimitedRange", "WQUSettingHDMIRGBLow"}, {"RGBFullRange", "WQUSettingHDMIRGBHigh"}};
    openScreen();
    for (const Case& c : cases) {
        // Changes the display itself and not the setting, so the row must take its text from the
        // display. value() builds the row anew, so no refresh is needed first.
        ASSERT_TRUE(display->setColorMode(c.display));
        EXPECT_EQ(value(AV::kHDMIOutputRow), text(c.key)) << c.display;
    }
    // Modes 1 to 4 each have their own text; 0 and 5 lie outside that range and fall back to Auto.
    struct Key {
        int64_t mode;
        const char* key;
    } keys[] = {{1, "WQUSettingHDMIAuto"}, {2, "WQUSettingHDMIYCbCr"}, {3, "WQUSettingHDMIRGBLow"},
                {4, "WQUSettingHDMIRGBHigh"}, {5, "WQUSettingHDMIAuto"}, {0, "WQUSettingHDMIAuto"}};
    for (const Key& k : keys) EXPECT_STREQ(SettingsHDMIOutputController::textKeyForColorMode(k.mode), k.key) << k.mode;

    EXPECT_EQ(value(AV::kTVResolutionRow), text("WQUSettingTVResolutionAutoMenuItem"));
    // mode() searches the manager's potential modes and fails the test if this size and rate is
    // not among them.
    auto chosen = mode(1280, 720, 50);
    ASSERT_TRUE(manager()->setUserPreferredMode(*chosen));
    ui().runUntilIdle();
    EXPECT_EQ(value(AV::kTVResolutionRow), nameOf(*chosen));
}

TEST_F(SettingsAudioVideoTest, LanguageRowsShowTheDefaultOrTheLanguageName) {
    facade()->setDefaultAudioLanguage(std::nullopt);
    // The render mode decides what the subtitle row shows: 1 gives Auto, 0 gives Off, and 2 gives
    // the name of the chosen language.
    facade()->setSubtitleRenderMode(1);
    openScreen();
    EXPECT_EQ(value(AV::kAudioLanguageRow), framework("GXLanguageDefault"));
    // Proves that the text was really translated, since a lookup returning its own key would
    // satisfy the line above.
    EXPECT_NE(value(AV::kAudioLanguageRow), "GXLanguageDefault");
    EXPECT_EQ(value(AV::kSubtitleLanguageRow), framework("GXLanguageAuto"));
    facade()->setSubtitleRenderMode(0);
    EXPECT_EQ(value(AV::kSubtitleLanguageRow), framework("GXLanguageOff"));
    facade()->setDefaultAudioLanguage(std::string("fr"));
    EXPECT_EQ(value(AV::kAudioLanguageRow), GXLocalizedStringManager::localizedLanguageForCode("fr"));
    // Stored while the render mode is still 0; the name appears only after the mode becomes 2.
    facade()->setDefaultSubtitleLanguage(std::string("de"));
    facade()->setSubtitleRenderMode(2);
    EXPECT_EQ(value(AV::kSubtitleLanguageRow), GXLocalizedStringManager::localizedLanguageForCode("de"));

    // A change of the subtitle settings elsewhere shows without a press.
    facade()->setSubtitleRenderMode(0);
    ui().settle();
    // Must be shownValue(): value() would build a new row and pass even if the visible one were
    // stale.
    EXPECT_EQ(shownValue(AV::kSubtitleLanguageRow), framework("GXLanguageOff"));
}

TEST_F(SettingsAudioVideoTest, FocusShowsTheInstructionsOfQualityAndOverscanOnly) {
    // Mode 0 means adjusting is on, so the overscan row is expected to show the On instructions
    // first.
    facade()->setDisplayOverscanOverrideMode(0);
    openScreen();
    focusRow(list(), 0, AV::kAudioQualityRow);
    EXPECT_EQ(instructions(), text("WQUSettingAudioQualityInstructionalText"));
    focusRow(list(), 0, AV::kOverscanRow);
    EXPECT_EQ(instructions(), text("WQUSettingOverscanOverrideOnInstructions"));
    select(AV::kOverscanRow);
    // Moves away and back after the press, so the overscan text is chosen afresh for mode 1, and
    // the row between shows that old instructions are cleared.
    focusRow(list(), 0, AV::kAudioLanguageRow);
    EXPECT_EQ(instructions(), "");
    focusRow(list(), 0, AV::kOverscanRow);
    EXPECT_EQ(instructions(), text("WQUSettingOverscanOverrideOffInstructions"));
    focusRow(list(), 0, AV::kHDMIOutputRow);
    EXPECT_EQ(instructions(), "");
}

TEST_F(SettingsAudioVideoTest, ChooserRowsOpenTheirScreensAndTheNewValueShowsOnReturn) {
    openScreen();
    struct Case {
        int32_t row;
        // The casts return pointers, which turn into true only when the controller on top has the
        // expected type.
        std::function<bool(GXController*)> isChooser;
    } cases[] = {
        {AV::kAudioLanguageRow, [](GXController* c) { return dynamic_cast<SettingsAudioLanguageController*>(c); }},
        {AV::kSubtitleLanguageRow, [](GXController* c) { return dynamic_cast<SubtitleChooser*>(c); }},
        {AV::kHDMIOutputRow, [](GXController* c) { return dynamic_cast<SettingsHDMIOutputController*>(c); }},
        {AV::kTVResolutionRow, [](GXController* c) { return dynamic_cast<SettingsTVResolutionController*>(c); }},
    };
    for (const Case& c : cases) {
        select(c.row);
        EXPECT_TRUE(c.isChooser(top())) << c.row;
        // Menu returns to the settings screen, so each case starts from there, and a chooser that
        // stayed up would be noticed below.
        ui().press(kGXRemoteMenuButton);
        ui().settle();
        EXPECT_EQ(top(), screen.get());
    }

    select(AV::kHDMIOutputRow);
    auto* hdmi = dynamic_cast<SettingsHDMIOutputController*>(top());
    ASSERT_TRUE(hdmi);
    // Row 2, the third choice, is expected to be limited-range RGB.
    choose(listOf(hdmi->menuView()), 0, 2);
    // This chooser is left with Menu, whereas the audio language chooser closes by itself once a
    // choice is made.
    ui().press(kGXRemoteMenuButton);
    ui().settle();
    EXPECT_EQ(shownValue(AV::kHDMIOutputRow), text("WQUSettingHDMIRGBLow"));

    // A subtitle chooser nobody registered: the row does nothing.
    SettingsScreens::registerScreen("SettingsSubtitleLanguageController", nullptr);
    select(AV::kSubtitleLanguageRow);
    EXPECT_EQ(top(), screen.get());
}

TEST_F(SettingsAudioVideoTest, InStoreDemoModeEveryRowOnlyRefuses) {
    // Set before the screen opens, and removed again by TearDown.
    demoSettings()->setBoolForKey(true, KRXDevice::kKRXDeviceStoreDemoModeKey);
    ASSERT_TRUE(KRXDevice::isStoreDemoMode());
    facade()->setAudioFormatSetting(2);
    bool soundCheck = facade()->musicUseSoundCheck();
    openScreen();
    // One row of each kind: a toggle, a row that cycles through values, and a row that would open
    // another screen.
    for (int32_t row : {AV::kSoundCheckRow, AV::kDolbyDigitalRow, AV::kHDMIOutputRow}) {
        // The list must hold sound 16 and nothing else, so neither the move of the focus nor the
        // refused press may add a second sound.
        EXPECT_EQ(soundsOf([&] { select(row); }), std::vector<int32_t>{16}) << row;
        EXPECT_EQ(top(), screen.get()) << row;
    }
    EXPECT_EQ(facade()->audioFormatSetting(), 2);
    EXPECT_EQ(facade()->musicUseSoundCheck(), soundCheck);
}

// Opens the audio language chooser directly over the base fixture's opener, so a test can see it
// close by finding the opener on top again.
class SettingsAudioVideoLanguageChooserTest : public SettingsDisplayScreenTest {
protected:
    // Replaces the chooser held from an earlier call, so list() reads the newest one when a test
    // opens it twice.
    pf::Ref<SettingsAudioLanguageController> openChooser() {
        chooser = SettingsAudioLanguageController::init();
        open(chooser);
        return chooser;
    }
    GXListView& list() { return listOf(chooser->menuView()); }
    pf::Ref<SettingsAudioLanguageController> chooser;
};

TEST_F(SettingsAudioVideoLanguageChooserTest, TheDefaultComesFirstThenTheOfferedLanguagesByName) {
    auto facade = KRXSettingsFacade::sharedInstance();
    facade->setDefaultAudioLanguage(std::nullopt);
    openChooser();
    pf::Value codes = facade->availableDefaultAudioLanguages();
    // One more than the offered languages, because the default takes the first place.
    ASSERT_EQ(chooser->menuItemKeys().size(), codes.count() + 1);
    EXPECT_EQ(chooser->menuItemKeys()[0], kSettingsLanguageDefaultKey);
    EXPECT_EQ(chooser->menuView()->title(), text("WQUSettingAudioLanguage"));
    EXPECT_EQ(rowOf(list(), 0, 0)->text(), GXLocalizedString("GXLanguageDefault"));
    for (size_t i = 0; i < codes.count(); ++i) {
        // The default in row 0 shifts everything by one: codes[0] is key 1 and row 1, codes[1] is
        // key 2 and row 2, in the order the facade offers them.
        EXPECT_EQ(chooser->menuItemKeys()[i + 1], codes[i].stringValue());
        EXPECT_EQ(rowOf(list(), 0, int32_t(i) + 1)->text(),
                  GXLocalizedStringManager::localizedLanguageForCode(codes[i].stringValue()));
    }
    // With no language stored, the check mark belongs to the default row.
    EXPECT_TRUE(marked(shownRow(list(), 0, 0)));
    EXPECT_FALSE(marked(shownRow(list(), 0, 1)));
}

TEST_F(SettingsAudioVideoLanguageChooserTest, AChoiceIsStoredOrUnsetAndTheChooserLeaves) {
    auto facade = KRXSettingsFacade::sharedInstance();
    facade->setDefaultAudioLanguage(std::nullopt);
    openChooser();
    // Copied before the choice, as the chooser is replaced later. Key 2 is the second offered
    // language, so at least two must be available.
    const std::string second = chooser->menuItemKeys()[2];
    choose(list(), 0, 2);
    EXPECT_EQ(facade->defaultAudioLanguage(), second);
    EXPECT_EQ(top(), opener.get());

    openChooser();
    // A newly opened chooser takes its mark from the stored setting, so the mark has moved from
    // row 0 to row 2.
    EXPECT_TRUE(marked(shownRow(list(), 0, 2)));
    EXPECT_FALSE(marked(shownRow(list(), 0, 0)));
    choose(list(), 0, 0);
    EXPECT_EQ(facade->defaultAudioLanguage(), std::nullopt) << "the marker itself is never stored";
    // Looks past the facade into the preferences themselves, to tell an unset key from a stored
    // marker that the facade might translate to no language.
    EXPECT_TRUE(sharedDorvanePreferences()->objectForKey("AudioLanguage").isNull());
    EXPECT_EQ(top(), opener.get());
}

}  // namespace
