/*
 * Checks the retail screen saver from its plug-in down to the movie's player, with a scripted
 * player registered for the movie's type. A test makes the saver directly or lets the screen-saver
 * manager show it, then finishes the cue by hand, and playback starts only on that notification.
 * The player manager, the plug-ins, the preferences and the controller stack are shared by the
 * whole process, so SetUp and TearDown put them in order around each test. The harness's clock
 * must be advanced past the fades before a shown or dismissed saver is looked at.
 */
#include "system/screensaver/WQURetailScreenSaver.h"

#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXScreenSaverNotifications.h"
#include "platform/base/Strings.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/demo/KRXRetailDemoModeManager.h"
#include "system/screensaver/KRXBlackScreenSaver.h"
#include "system/screensaver/KRXScreenSaverManager.h"
#include "system/screensaver/WQURetailControl.h"
#include "system/screensaver/WQURetailMovieAsset.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/controls/GXControl.h"
#include "ui/core/window/GXWindow.h"

#include <gtest/gtest.h>

namespace {

// The movie's player: what the saver asked of it, and a cue the test lets finish.
class MoviePlayer final : public ScriptedPlayer {
public:
    // The retail movie's asset reports this same type, which is how the player manager comes to
    // choose this class for it.
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return {GXMediaType::movieTrailer()}; }
    static bool allowMultiplePlayers() { return false; }
    static bool handlesVideoForType(const pf::Ref<GXMediaType>&) { return true; }

    // The player is made on the saver's behalf and not by the test, so the newest instance records
    // itself. The pointer owns nothing, and SetUp clears it before each test.
    MoviePlayer() : picture(pf::make<GXControl>()) { last = this; }
    // Counts refused cues as well as accepted ones and only gives the answer: no state changes and
    // no notification goes out until the test calls finishCue.
    bool cueMediaWithError(pf::Ref<pf::Error>*) override {
        ++cues;
        return acceptsCues;
    }
    void setRepeatMode(int32_t mode) override { repeatMode = mode; }
    void setDisablePlatformFilters(bool off) override { platformFiltersOff = off; }
    pf::Ref<pf::Object> visuals() const override { return picture; }
    void finishCue() {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerMediaCued, this);
    }

    static inline MoviePlayer* last = nullptr;
    pf::Ref<GXControl> picture;
    int cues = 0;
    bool acceptsCues = true, platformFiltersOff = false;
    int32_t repeatMode = 0;
};

// A visitor's screen, which notes whether the saver allowed itself over music before the demo's
// reset took it away.
class VisitorScreen final : public GXController {
public:
    void wasPopped() override {
        GXController::wasPopped();
        overMusicWhenPopped = KRXSettingsFacade::sharedInstance()->screenSaverAllowedOverMusic();
    }
    // Empty as long as the screen has not been popped, so a reset that leaves it in place fails
    // the comparison with true.
    std::optional<bool> overMusicWhenPopped;
};

class WQURetailScreenSaverTest : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        MoviePlayer::last = nullptr;
        // With the registry emptied first, MoviePlayer is the one class left to choose.
        GXMediaPlayerManager::sharedInstance()->_resetForTesting();
        GXMediaPlayerManager::sharedInstance()->registerPlayerClass<MoviePlayer>();
        KRXScreenSaverManager::sharedInstance()->_resetForTesting();
        WQURetailScreenSaver::registerPlugin();
        demoSettings()->setBoolForKey(true, KRXDevice::kKRXDeviceStoreDemoModeKey);
        ASSERT_TRUE(pf::createDirectory(KRXRetailDemoModeManager::retailDemoCacheDir(), true));
        // Five bytes are enough, since MoviePlayer opens no file.
        ASSERT_TRUE(pf::writeFileAtomically(KRXRetailDemoModeManager::retailDemoMoviePath(), std::string_view("movie")));
    }
    void TearDown() override {
        KRXScreenSaverManager::sharedInstance()->_resetForTesting();
        GXMediaPlayerManager::sharedInstance()->_resetForTesting();
        KRXRetailDemoModeManager::setSingleton(nullptr);
        demoSettings()->setObjectForKey(pf::Value(), KRXDevice::kKRXDeviceStoreDemoModeKey);
        sharedDorvanePreferences()->setObjectForKey(pf::Value(), "DownloadRetailDemoMovie");
        // Screens left behind would be carried into the next test; the stack itself may be absent.
        if (GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack())
            stack->_removeAllControllersForTesting();
        vtest::UIHarnessTest::TearDown();
    }
    static pf::Ref<KRXPreferences> demoSettings() {
        return KRXPreferences::preferencesForDomain(KRXDevice::kKRXDemoSettingsDomain);
    }
    // Null both without a saver and when its control is of another class.
    static pf::Ref<WQURetailControl> retailControl(const pf::IRef<KRXScreenSaverPluginProtocol>& saver) {
        return saver ? pf::dynamicCast<WQURetailControl>(saver->screenSaverControl()) : nullptr;
    }
    // The control the screen-saver manager shows, once its fade through black is over.
    GXControl* shownSaver() {
        // A missing window, no host of that name or an empty host gives null. The host holds the
        // control, so the bare pointer is good only while the saver is shown; a caller that needs
        // it longer takes a Ref.
        auto manager = KRXScreenSaverManager::sharedInstance();
        manager->showScreenSaver();
        ui().advance(1.1);
        GXControl* host = manager->window() ? manager->window()->content()->firstControlNamed("screensaver") : nullptr;
        return host && !host->subviews().empty() ? host->subviews()[0].get() : nullptr;
    }
    void dismissSaver() {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXScreenSaverDismiss, nullptr);
        ui().advance(1.1);
    }
};

TEST_F(WQURetailScreenSaverTest, WithoutTheMovieThereIsNoControlAndTheSaverIsBlack) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    // SetUp has put a movie file in place, so in the first case the pending download alone rules
    // it out. The second case empties the player registry and has to stay last, since nothing in
    // the loop registers MoviePlayer again.
    const Case cases[] = {
        {"the movie still to download", [] { sharedDorvanePreferences()->setBoolForKey(true, "DownloadRetailDemoMovie"); }},
        {"no player for the movie", [] { GXMediaPlayerManager::sharedInstance()->_resetForTesting(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        EXPECT_FALSE(pf::make<WQURetailScreenSaver>()->screenSaverControl());
        // The factory that registerPlugin installs gives nothing when there is no control to show,
        // unlike the one registered below, which returns the saver regardless.
        EXPECT_FALSE(KRXScreenSaverPlugins::makePlugin(kKRXScreenSaverRetailIdentifier));
        GXControl* shown = shownSaver();
        ASSERT_TRUE(shown);
        EXPECT_FALSE(dynamic_cast<WQURetailControl*>(shown));
        dismissSaver();
        // A plug-in that is made but has nothing to show gives way to the black saver as well.
        KRXScreenSaverPlugins::registerPlugin(kKRXScreenSaverRetailIdentifier, [] {
            return pf::IRef<KRXScreenSaverPluginProtocol>(pf::make<WQURetailScreenSaver>());
        });
        shown = shownSaver();
        ASSERT_TRUE(shown);
        EXPECT_FALSE(dynamic_cast<WQURetailControl*>(shown));
        dismissSaver();
        // Puts the usual factory back and clears the preference, so that the next case does not
        // inherit either.
        WQURetailScreenSaver::registerPlugin();
        sharedDorvanePreferences()->setObjectForKey(pf::Value(), "DownloadRetailDemoMovie");
    }
    // Out of demo mode the movie is not the box's.
    demoSettings()->setBoolForKey(false, KRXDevice::kKRXDeviceStoreDemoModeKey);
    // The loop left the registry empty. With a player available again and no download pending,
    // demo mode being off is the one reason left for having no control.
    GXMediaPlayerManager::sharedInstance()->registerPlayerClass<MoviePlayer>();
    EXPECT_FALSE(pf::make<WQURetailScreenSaver>()->screenSaverControl());
}

TEST_F(WQURetailScreenSaverTest, TheMoviePlaysInALoopThroughTheMoviesPlayer) {
    auto saver = KRXScreenSaverPlugins::makePlugin(kKRXScreenSaverRetailIdentifier);
    ASSERT_TRUE(saver);
    EXPECT_TRUE(saver->usesVideoPlayback());
    auto control = retailControl(saver);
    ASSERT_TRUE(control);
    ASSERT_TRUE(MoviePlayer::last);
    EXPECT_EQ(control->player(), MoviePlayer::last);
    EXPECT_EQ(MoviePlayer::last->repeatMode, 2);
    EXPECT_TRUE(MoviePlayer::last->platformFiltersOff);
    ASSERT_EQ(control->subviews().size(), 1u);
    EXPECT_EQ(control->subviews()[0], MoviePlayer::last->picture);

    // The player's picture changes: the new one is the only child.
    MoviePlayer::last->picture = pf::make<GXControl>();
    // Assigning the picture tells nobody. The control swaps its child on this notification, and
    // has to take the old picture out as well as put the new one in.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXMediaPlayerVisualControlChanged,
                                                                        MoviePlayer::last);
    ASSERT_EQ(control->subviews().size(), 1u);
    EXPECT_EQ(control->subviews()[0], MoviePlayer::last->picture);

    // The asset the player was asked for.
    const std::string file = pf::URL::fileURLWithPath(KRXRetailDemoModeManager::retailDemoMoviePath()).absoluteString();
    auto asset = pf::make<WQURetailMovieAsset>(pf::URL::URLWithString(file));
    EXPECT_EQ(asset->mediaURL(), file);
    EXPECT_EQ(asset->assetID(), file);
    EXPECT_TRUE(pf::hasPrefix(file, "file://"));
    EXPECT_EQ(asset->mediaType(), GXMediaType::movieTrailer());
    EXPECT_TRUE(asset->hasVideoContent());
}

TEST_F(WQURetailScreenSaverTest, EachAppearanceResetsTheDemoAndPlaysFromTheStart) {
    // A visitor left two screens and a setting behind.
    auto stack = GXApplicationStackManager::sharedInstance()->stack();
    ASSERT_TRUE(stack);
    auto visitor = pf::make<VisitorScreen>();
    stack->pushController(pf::make<GXController>());
    // On top of the stack, so that this is the screen the reset takes away; the bottom controller
    // stays and the count falls from 2 to 1.
    stack->pushController(visitor);
    ui().runUntilIdle();
    ASSERT_EQ(stack->count(), 2u);
    sharedDorvanePreferences()->setObjectForKey(pf::Value("a visitor's"), "SlideshowTransitionName");
    // Starting from false, a true seen at the pop must have been set by the saver, and the false
    // found afterwards by the reset.
    KRXSettingsFacade::sharedInstance()->setScreenSaverAllowedOverMusic(false);

    auto* shown = dynamic_cast<WQURetailControl*>(shownSaver());
    ASSERT_TRUE(shown);
    ui().runUntilIdle();
    MoviePlayer* player = MoviePlayer::last;
    EXPECT_EQ(player->cues, 1);
    // Already true once the cue has been asked for; the movie itself plays only after finishCue.
    EXPECT_TRUE(shown->playbackStarted());
    EXPECT_EQ(stack->count(), 1u);
    EXPECT_TRUE(sharedDorvanePreferences()->objectForKey("SlideshowTransitionName").isNull());
    // The saver allows itself over music, then the demo's reset, which comes after, does not.
    EXPECT_EQ(visitor->overMusicWhenPopped, true);
    EXPECT_FALSE(KRXSettingsFacade::sharedInstance()->screenSaverAllowedOverMusic());
    player->finishCue();
    EXPECT_EQ(player->state, kGXMediaPlayerStatePlaying);

    // Shown again while cued: no second cue, but the reset again.
    sharedDorvanePreferences()->setObjectForKey(pf::Value("again"), "SlideshowTransitionName");
    // Activates the control a second time with no dismissal in between. The first reset had
    // cleared the key, so the value written just before proves that the reset ran again.
    shown->controlWasActivated();
    EXPECT_EQ(player->cues, 1);
    EXPECT_TRUE(sharedDorvanePreferences()->objectForKey("SlideshowTransitionName").isNull());

    dismissSaver();
    EXPECT_EQ(player->state, kGXMediaPlayerStateStopped);

    // The next appearance cues from the start.
    pf::Ref<WQURetailControl> again(dynamic_cast<WQURetailControl*>(shownSaver()));
    ASSERT_TRUE(again);
    // The second appearance may reuse the player or get a new one, and both are accepted: the same
    // object must show 2 cues, one for each appearance, a new one just 1.
    EXPECT_EQ(MoviePlayer::last->cues, 1 + (MoviePlayer::last == player ? 1 : 0));
    MoviePlayer::last->finishCue();
    EXPECT_EQ(MoviePlayer::last->state, kGXMediaPlayerStatePlaying);
    dismissSaver();
}

// Covers the gap between asking for a cue and its end, in which the saver may already have gone.
TEST_F(WQURetailScreenSaverTest, ACueThatEndsAfterTheSaverWentStartsNothing) {
    auto* shown = dynamic_cast<WQURetailControl*>(shownSaver());
    ASSERT_TRUE(shown);
    MoviePlayer* player = MoviePlayer::last;
    dismissSaver();
    player->finishCue();
    EXPECT_EQ(player->state, kGXMediaPlayerStateStopped);
    // Says more than the state alone: a player that was started and stopped again would also end
    // as stopped, but would have left entries here.
    EXPECT_TRUE(player->statesSet.empty());

    // A refused cue: nothing plays, and the next appearance asks again.
    player->acceptsCues = false;
    shown = dynamic_cast<WQURetailControl*>(shownSaver());
    ASSERT_TRUE(shown);
    // Tells that the appearance got as far as asking for the cue, not that the movie runs.
    EXPECT_TRUE(shown->playbackStarted());
    // A cued notification from the player that refused must not start playback either.
    player->finishCue();
    EXPECT_EQ(MoviePlayer::last->state, kGXMediaPlayerStateStopped);
    dismissSaver();
}

}  // namespace
