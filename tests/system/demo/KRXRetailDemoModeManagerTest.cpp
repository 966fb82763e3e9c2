/*
 * Drives the retail demo manager from outside, through preferences, the store front's locale,
 * player notifications and a hand-moved clock, then checks requests at the fake store, files in
 * the cache folder, log lines and timers. The download tests set their preferences, start the
 * manager and set the locale, which releases the request; one of them sets the locale first. The
 * playback tests add two merchants and a single scripted player, and step the clock until the
 * limit stops it. Work is queued on the main loop, so passes are run between a cause and its
 * check.
 */
#include "system/demo/KRXRetailDemoModeManager.h"

#include "channels/pages/KRXVideoAsset.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "merchants/KRXMerchant.h"
#include "merchants/KRXMerchantCoordinator.h"
#include "platform/base/Strings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/media/doubles/OnePlayerManager.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/system/demo/RetailDemoTestSupport.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <gtest/gtest.h>

using namespace demotest;

namespace {

class KRXRetailDemoModeManagerTest : public RetailDemoTest {
protected:
    // The fake store's record grows over the cases of a test, so a caller takes the size
    // beforehand and looks only at what was added. Paths keep their query, as the expected
    // "special.mov?k=1" shows.
    std::vector<std::string> movieRequests() const { return pathsRequested(kLoopFolder); }
    static std::string movieFile() { return KRXRetailDemoModeManager::retailDemoMoviePath(); }
    static std::string fileText(const std::string& path) { return pf::readTextFile(path).value_or("<none>"); }
    // The download's end: the preference cleared, or the retry asked for.
    static bool downloadEnded(const pf::Ref<KRXRetailDemoModeManager>& manager) {
        // No download in progress is not enough, since that also holds while the manager waits for
        // the store front. In that wait the preference is still true and no retry has been asked
        // for, so the second half keeps the answer false.
        return !manager->retailMovieDownload() &&
               (manager->retryOccurred() || !sharedDorvanePreferences()->boolForKeyDefaultValue("DownloadRetailDemoMovie", false));
    }
};

// Demo mode counts twice: checkAndStart needs it to make a manager, and
// retailDemoMovieDownloadComplete reads it anew at each call. This test writes no movie file, so
// the changing answers about completion come from the preference and the mode.
TEST_F(KRXRetailDemoModeManagerTest, OnlyAShopBoxMakesAManager) {
    setDemoMode(false);
    KRXRetailDemoModeManager::checkAndStart();
    EXPECT_FALSE(KRXRetailDemoModeManager::singleton());
    EXPECT_FALSE(KRXRetailDemoModeManager::retailDemoMovieDownloadComplete());

    setDemoMode(true);
    KRXRetailDemoModeManager::checkAndStart();
    auto manager = KRXRetailDemoModeManager::singleton();
    ASSERT_TRUE(manager);
    KRXRetailDemoModeManager::checkAndStart();
    EXPECT_EQ(KRXRetailDemoModeManager::singleton(), manager);
    // Starting the manager also switches this process-wide mode, which the base TearDown sets back
    // to 0 for later tests.
    EXPECT_EQ(KRXDiskSpaceUtility::mode(), 1);
    EXPECT_EQ(KRXRetailDemoModeManager::retailDemoMoviePath(), cachePath() + "/Retail/RetailAttractLoop.mov");
    EXPECT_EQ(KRXRetailDemoModeManager::retailDemoCacheDir(), cachePath() + "/Retail");

    // The movie is in place only once nothing is left to download, and only in demo mode.
    EXPECT_TRUE(KRXRetailDemoModeManager::retailDemoMovieDownloadComplete());
    sharedDorvanePreferences()->setBoolForKey(true, "DownloadRetailDemoMovie");
    EXPECT_FALSE(KRXRetailDemoModeManager::retailDemoMovieDownloadComplete());
    sharedDorvanePreferences()->setBoolForKey(false, "DownloadRetailDemoMovie");
    setDemoMode(false);
    EXPECT_FALSE(KRXRetailDemoModeManager::retailDemoMovieDownloadComplete());
}

TEST_F(KRXRetailDemoModeManagerTest, TheMovieIsFetchedOnceTheStoreFrontIsKnown) {
    struct Case {
        const char* what;
        bool download;
        bool channelMode;
        std::string movieURL;  // "RetailDemoMovieURL", "" for none
        std::vector<std::string> expected;
    };
    // The default name joins a prefix, the store front's identifier and its language: setUSLocale
    // gives "143441-1,29" and "en", hence retail_143441-1,29_en.mov. The channel demo changes the
    // prefix alone. A URL in the preference replaces the whole address and takes nothing from the
    // locale.
    const Case cases[] = {
        {"nothing to download", false, false, "", {}},
        {"the shop's movie", true, false, "", {std::string(kLoopFolder) + "retail_143441-1,29_en.mov"}},
        {"the channel demo's movie", true, true, "", {std::string(kLoopFolder) + "channel_143441-1,29_en.mov"}},
        {"a movie named by the preference", true, false, store.url("/us/r1000/000/RetailLoop/special.mov?k=1"),
         {"/us/r1000/000/RetailLoop/special.mov?k=1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both singletons outlive a turn of the loop. Without these resets checkAndStart would
        // keep the earlier manager, and the store front would already be known when the case
        // checks that nothing is asked for early.
        KRXRetailDemoModeManager::setSingleton(nullptr);
        KRXStoreFront::sharedInstance()->resetForTesting();
        const size_t before = movieRequests().size();
        sharedDorvanePreferences()->setBoolForKey(c.download, "DownloadRetailDemoMovie");
        sharedDorvanePreferences()->setBoolForKey(c.channelMode, "InRetailChannelDemoMode");
        sharedDorvanePreferences()->setObjectForKey(c.movieURL.empty() ? pf::Value() : pf::Value(c.movieURL),
                                                    "RetailDemoMovieURL");
        // What a run that ended in the middle of a download left behind.
        ASSERT_TRUE(pf::createDirectory(KRXRetailDemoModeManager::retailDemoCacheDir(), true));
        // Four bytes under a temporary name, written before the manager starts so that it meets
        // them as a leftover.
        ASSERT_TRUE(pf::writeFileAtomically(KRXRetailDemoModeManager::retailDemoCacheDir() + "/.RetailAttractLoop.mov.a1B2c3",
                                            std::string_view("part")));
        auto manager = startManager();
        ASSERT_TRUE(manager);
        // The manager listens for the store front only when there is a movie to fetch.
        EXPECT_EQ(manager->isBoundToStoreFrontLocale(), c.download);
        runMainPasses();
        // Nothing is asked for before the store front is known.
        EXPECT_EQ(movieRequests().size(), before);

        // The locale releases the download. A URL from the preference waits for it as well, though
        // it needs nothing from the locale.
        setUSLocale();
        if (c.download) {
            ASSERT_TRUE(runMainUntil([&] { return downloadEnded(manager); }));
        }
        runMainPasses();
        std::vector<std::string> made = movieRequests();
        // In the third case `before` is 1 and the store has seen 2 requests, so erasing the first
        // leaves just the channel movie's path.
        made.erase(made.begin(), made.begin() + long(before));
        EXPECT_EQ(made, c.expected);
        EXPECT_FALSE(manager->isBoundToStoreFrontLocale());
        if (!c.download) continue;
        EXPECT_FALSE(manager->retryOccurred());
        // With a default of true an absent preference fails here: success has to leave a stored
        // false.
        EXPECT_FALSE(sharedDorvanePreferences()->boolForKeyDefaultValue("DownloadRetailDemoMovie", true));
        auto attributes = pf::attributesOfItem(movieFile());
        ASSERT_TRUE(attributes);
        EXPECT_TRUE(attributes->isRegularFile);
        EXPECT_GT(attributes->size, 1000u);
        // Only the movie is left in the folder: no partial file stays behind.
        EXPECT_EQ(pf::contentsOfDirectory(KRXRetailDemoModeManager::retailDemoCacheDir()),
                  std::vector<std::string>{"RetailAttractLoop.mov"});
        EXPECT_TRUE(KRXRetailDemoModeManager::retailDemoMovieDownloadComplete());
    }
}

// Whatever the failure, the outcome is the same: the movie on disk is untouched, nothing partial
// remains, the retry is asked for, and the preference stays true so that the movie still counts as
// one to fetch.
TEST_F(KRXRetailDemoModeManagerTest, AFailedDownloadKeepsTheOlderMovieAndAsksForTheRetry) {
    struct Case {
        const char* what;
        std::string movieURL;  // "" for the default
        pf::Value answer;      // the stand-in's "retailLoop"
        bool requested;
        const char* logged;
    };
    // The first three cases fail after the download has begun, the last two while it is being
    // created, and the two log texts tell these stages apart. A plain http address is turned down
    // at creation, but a redirect to one fails only later.
    const Case cases[] = {
        {"a server error", "", pf::Value::dictionary({{"status", 500}}), true,
         "RETAIL: Retail movie download failed with error: "},
        {"a body shorter than its length", store.url("/us/r1000/000/RetailLoop/retail.mov?k=1"),
         pf::Value::dictionary({{"shortBy", 4096}}), true,
         "RETAIL: Retail movie download failed with error: "},
        {"a redirect to plain http",
         store.url("/redirect?to=" + pf::URL::percentEncode(store.plainURL("/us/r1000/000/RetailLoop/retail.mov"))),
         pf::Value::dictionary(), true, "RETAIL: Retail movie download failed with error: "},
        {"a movie over plain http", store.plainURL("/us/r1000/000/RetailLoop/retail.mov"), pf::Value::dictionary(),
         false, "RETAIL: Failed to create download for retail movie"},
        {"a URL that is none", "not a url", pf::Value::dictionary(), false,
         "RETAIL: Failed to create download for retail movie"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KRXRetailDemoModeManager::setSingleton(nullptr);
        KRXStoreFront::sharedInstance()->resetForTesting();
        {
            // Each case searches the whole log, so a line left by the one before could satisfy it.
            std::lock_guard lock(logMutex);
            logLines.clear();
        }
        ASSERT_TRUE(pf::createDirectory(KRXRetailDemoModeManager::retailDemoCacheDir(), true));
        ASSERT_TRUE(pf::writeFileAtomically(movieFile(), std::string_view("the older movie")));
        store.setScript(pf::Value::dictionary({{"retailLoop", c.answer}}));
        const size_t before = movieRequests().size();
        sharedDorvanePreferences()->setBoolForKey(true, "DownloadRetailDemoMovie");
        sharedDorvanePreferences()->setObjectForKey(c.movieURL.empty() ? pf::Value() : pf::Value(c.movieURL),
                                                    "RetailDemoMovieURL");
        auto manager = startManager();
        setUSLocale();
        ASSERT_TRUE(runMainUntil([&] { return downloadEnded(manager); }));
        EXPECT_TRUE(manager->retryOccurred());
        // The difference is 1 when a request went out and 0 when the URL was turned down first. It
        // also shows that the retry is not sent at once.
        EXPECT_EQ(movieRequests().size() - before, c.requested ? 1u : 0u);
        EXPECT_TRUE(pf::contains(allLogText(), c.logged)) << allLogText();
        // Logs name the movie's address without its query.
        EXPECT_FALSE(pf::contains(allLogText(), "k=")) << allLogText();
        EXPECT_EQ(fileText(movieFile()), "the older movie");
        EXPECT_EQ(pf::contentsOfDirectory(KRXRetailDemoModeManager::retailDemoCacheDir()),
                  std::vector<std::string>{"RetailAttractLoop.mov"});
        EXPECT_TRUE(sharedDorvanePreferences()->boolForKeyDefaultValue("DownloadRetailDemoMovie", false));
    }
}

TEST_F(KRXRetailDemoModeManagerTest, OneRetryTwoMinutesAfterTheFirstFailureOnly) {
    // In place before the manager starts, so that the retry is timed on this clock. runMainUntil
    // measures its deadline on steady_clock and so still works while this one stands still.
    ManualClockScope clock;
    store.setScript(pf::Value::dictionary({{"retailLoop", pf::Value::dictionary({{"status", 503}})}}));
    sharedDorvanePreferences()->setBoolForKey(true, "DownloadRetailDemoMovie");
    sharedDorvanePreferences()->setObjectForKey(pf::Value(store.url("/us/r1000/000/RetailLoop/r.mov?k=secret")),
                                                "RetailDemoMovieURL");
    // The locale comes before the manager here, the reverse of the tests above, so starting has to
    // notice a store front that is already known.
    setUSLocale();
    auto manager = startManager();
    ASSERT_TRUE(runMainUntil([&] { return downloadEnded(manager); }));
    EXPECT_EQ(movieRequests().size(), 1u);

    // 119 seconds must bring nothing and one more, 120 in all, the second request, which pins the
    // delay to within a second.
    clock.advance(119);
    runMainPasses();
    EXPECT_EQ(movieRequests().size(), 1u);
    clock.advance(1);
    // downloadEnded would not do for this wait: retryOccurred is already true from the first
    // failure, so it would hold before the second request was sent.
    ASSERT_TRUE(runMainUntil([&] { return movieRequests().size() == 2 && !manager->retailMovieDownload(); }));

    // The second failure stays failed until the next start.
    clock.advance(600);
    runMainPasses();
    EXPECT_EQ(movieRequests().size(), 2u);
    EXPECT_FALSE(pf::contains(allLogText(), "secret"));
    EXPECT_TRUE(sharedDorvanePreferences()->boolForKeyDefaultValue("DownloadRetailDemoMovie", false));
}

// --- The playback limit ---

class KRXRetailDemoModeManagerPlaybackTest : public KRXRetailDemoModeManagerTest {
protected:
    // The bundle's version must be readable before the vendor bags are checked, and the merchants
    // must exist before a video can be given one. A fatal failure in here keeps the test body from
    // running, so the tests use both merchants unchecked.
    void SetUp() override {
        KRXRetailDemoModeManagerTest::SetUp();
        // Channels' bags are checked against the program's version.
        ASSERT_TRUE(pf::createDirectory(root.pathFor("bundle"), true));
        ASSERT_TRUE(pf::writePropertyListToFile(pf::Value::dictionary({{"PFBundleVersion", "7.10"}}),
                                                root.pathFor("bundle/Info.plist"), pf::PropertyListFormat::XML));
        pf::Bundle::setMainBundlePath(root.pathFor("bundle"));
        auto coordinator = pf::make<KRXMerchantCoordinator>();
        KRXMerchantCoordinator::setSingleton(coordinator);
        coordinator->_updateMerchantsWithVendorBagsShouldNotifyEnabledMerchantObservers(
            pf::Value::array({pf::Value::dictionary({{"merchant", "duzuraz"}}),
                              pf::Value::dictionary({{"merchant", "other-channel"}})}),
            false);
        duzuraz = coordinator->merchantWithIdentifier("duzuraz");
        other = coordinator->merchantWithIdentifier("other-channel");
        ASSERT_TRUE(duzuraz && other);
        manager = startManager();
        players.player = pf::make<ScriptedPlayer>();
    }
    void TearDown() override {
        KRXMerchantCoordinator::setSingleton(nullptr);
        pf::Bundle::setMainBundlePath("");
        KRXRetailDemoModeManagerTest::TearDown();
    }
    // The item is in place before its change is posted, so an observer that looks at the player
    // then finds the new video. The playing state follows last, and callers run the main loop
    // before they check the manager.
    void play(const pf::Ref<KRXMerchant>& channel) {
        auto video = pf::make<KRXVideoAsset>(pf::Value::dictionary({{"title", "clip"}}));
        video->setMerchant(channel);
        players.player->item = pf::IRef<GXMediaAsset>(video);
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged,
                                                                            players.player.get());
        state(kGXMediaPlayerStatePlaying);
    }
    void state(int32_t s) { (void)players.player->setStateWithError(s, nullptr); }
    // Seconds until the player is stopped by the limit, within `limit`.
    std::optional<double> stoppedAfter(double limit) {
        // The state is looked at before the clock moves, so the result is the number of seconds
        // advanced: with a limit of 30, the turn with t at 30 sees the stop. Without a stop the
        // clock ends one second past `limit`.
        for (double t = 0; t <= limit; t += 1) {
            runMainPasses(2);
            if (players.player->state == kGXMediaPlayerStateStopped) return t;
            clock.advance(1);
        }
        return std::nullopt;
    }

    // Declared first, so it is in place before SetUp starts the manager and is destroyed after it.
    ManualClockScope clock;
    OnePlayerManager<ScriptedPlayer> players;
    pf::Ref<KRXMerchant> duzuraz, other;
    pf::Ref<KRXRetailDemoModeManager> manager;
};

TEST_F(KRXRetailDemoModeManagerPlaybackTest, DuzurazPlaybackStopsAtTheLimit) {
    struct Case {
        const char* what;
        pf::Value limit;  // "RetailPlaybackLimitInSeconds"
        bool duzurazChannel;
        double pauseAt;   // seconds after the start; < 0 none
        std::optional<double> stopped;
    };
    // An absent preference means 120 seconds, while a stored 0 means no limit and no timer. A
    // channel other than duzuraz gets no timer even under the default limit. One manager serves
    // all the cases, so the limit has to be read with each playback and not once at the start.
    const Case cases[] = {
        {"the default limit", pf::Value(), true, -1, 120},
        {"a limit of its own", pf::Value(30.0), true, -1, 30},
        {"a pause does not restart it", pf::Value(30.0), true, 10, 30},
        {"no limit", pf::Value(0.0), true, -1, std::nullopt},
        {"another channel's video", pf::Value(), false, -1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sharedDorvanePreferences()->setObjectForKey(c.limit, "RetailPlaybackLimitInSeconds");
        play(c.duzurazChannel ? duzuraz : other);
        runMainPasses();
        EXPECT_TRUE(manager->hasStartedPlaying());
        EXPECT_EQ(bool(manager->retailPlaybackLimitTimer()), c.stopped.has_value());
        if (c.pauseAt >= 0) {
            clock.advance(c.pauseAt);
            state(kGXMediaPlayerStatePaused);
            runMainPasses();
            state(kGXMediaPlayerStatePlaying);
            auto rest = stoppedAfter(200);
            ASSERT_TRUE(rest);
            // The pause comes at 10 seconds, so the rest must be 20 to make 30; a restarted count
            // would give 40. The clock stands still during the pause itself.
            EXPECT_DOUBLE_EQ(c.pauseAt + *rest, *c.stopped);
        } else {
            EXPECT_EQ(stoppedAfter(200), c.stopped);
        }
        // The two cases without a limit end with the player still playing, so the stop is made
        // here before the next case begins.
        state(kGXMediaPlayerStateStopped);
        runMainPasses();
        EXPECT_FALSE(manager->hasStartedPlaying());
        EXPECT_FALSE(manager->retailPlaybackLimitTimer());
    }
}

TEST_F(KRXRetailDemoModeManagerPlaybackTest, StoppingAndPlayingAgainStartsTheCountAgain) {
    sharedDorvanePreferences()->setObjectForKey(pf::Value(30.0), "RetailPlaybackLimitInSeconds");
    // A player already playing when its item changes is seen through that notification alone.
    auto video = pf::make<KRXVideoAsset>(pf::Value::dictionary({{"title", "clip"}}));
    video->setMerchant(duzuraz);
    players.player->item = pf::IRef<GXMediaAsset>(video);
    players.player->state = kGXMediaPlayerStatePlaying;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPCurrentAssetChanged, players.player.get());
    runMainPasses();
    EXPECT_TRUE(manager->retailPlaybackLimitTimer());
    state(kGXMediaPlayerStateStopped);
    runMainPasses();

    play(duzuraz);
    runMainPasses();
    // Twenty of the thirty seconds pass before the stop. A count carried over would end 10 seconds
    // into the second playback; the expected 30 shows that it begins from zero.
    clock.advance(20);
    state(kGXMediaPlayerStateStopped);
    runMainPasses();
    EXPECT_FALSE(manager->retailPlaybackLimitTimer());
    play(duzuraz);
    EXPECT_EQ(stoppedAfter(100), 30);
}

}  // namespace
