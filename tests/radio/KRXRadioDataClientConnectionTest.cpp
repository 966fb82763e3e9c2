#include "radio/service/KRXRadioDataClient.h"

#include "media/model/GXParentalControlManagerInterface.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/radio/RadioModel.h"
#include "platform/radio/RadioServiceStandIn.h"
#include "platform/services/BackgroundTaskScheduler.h"
#include "platform/services/KRXBackgroundTask.h"
#include "platform/services/KRXBackgroundTaskManager.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLMRSPushNotificationRegistrar.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXPushNotificationServer.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVURLBag.h"
#include "radio/service/KRXRadioDataClientInterface.h"
#include "radio/service/KRXRadioMetricsController.h"
#include "radio/service/KRXRadioStation.h"
#include "radio/service/KRXRadioVisualEngagementController.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "tests/radio/RadioTestSupport.h"
#include "tests/support/fakestore/FakeStoreTest.h"
#include "tests/ui/doubles/LogCapture.h"
#include "tests/support/JumpingClock.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

namespace {

using V = pf::Value;

// The signed-in account's number. Push messages have to carry it under "0" to be accepted, and the
// log is searched for its digits.
constexpr int64_t kDSID = 424242;

class RecordingMetrics final : public pf::Object, public KRXRadioMetricsController {
public:
    void reportSignedOut() override { ++signedOut; }
    // Static, because the client's controller is made by the maker and the tests have no reference
    // to it. The fixture's constructor sets it back to 0.
    static inline int signedOut = 0;
};

class ParentalDouble final : public GXParentalControlManagerInterface {
public:
    bool accessControlEnabled() override { return enabled; }
    int32_t computeAccessModeForAsset(const GXMediaAsset&) override { return 0; }
    // Only the radio's merchant name gets the configurable mode; other merchants, assets and media
    // types stay at 0, so a refusal can come from the radio's restriction alone.
    int32_t accessModeForMerchantIdentifier(const std::string& merchant) override { return merchant == "quenby" ? radioMode : 0; }
    int32_t explicitAccessModeForMediaType(const std::string&) override { return 0; }
    bool enabled = false;
    int32_t radioMode = 0;
};

// The process-wide client lives until exit: it gets a controller that follows nothing, so that the
// screen saver's notices of later tests reach only the controllers those tests make.
class StillEngagement final : public pf::Object, public KRXRadioVisualEngagementController {
public:
    bool isVisuallyEngaged() const override { return false; }
    void setVisuallyEngaged(bool) override {}
};

class KRXRadioConnection : public FakeStoreTest {
protected:
    // The client is made last, once the metrics maker, the parental double, the task scheduler,
    // the fixture data and the push server are all in place. Made earlier, it could pick up what a
    // previous test left behind.
    KRXRadioConnection() {
        RecordingMetrics::signedOut = 0;
        KRXRadioMetricsController::setMaker([] { return pf::IRef<KRXRadioMetricsController>(pf::make<RecordingMetrics>()); });
        GXParentalControlManagerInterface::setShared(&parental);
        for (int kind : {0, 1}) pf::BackgroundTaskScheduler::shared().setTasksOfKindEnabled(kind, true);
        // Requests an earlier test has started are let through first, so that they cannot enter
        // the journal after the reset and be counted here.
        RadioRequest::waitUntilStartsReachedTheServiceForTesting();
        pf::RadioServiceStandIn::shared().reset();
        EXPECT_TRUE(pf::RadioServiceStandIn::shared().loadFixture(VIMMERA_RADIO_FIXTURES "/radio.json"));
        KRXPushNotificationServer::sharedInstance()->start(false);
        client = pf::make<KRXRadioDataClient>();
    }
    ~KRXRadioConnection() override {
        KRXPushNotificationServer::sharedInstance()->stop();
        // `parental` is a member of the fixture, so the shared pointer to it has to be cleared
        // before the members are destroyed.
        GXParentalControlManagerInterface::setShared(nullptr);
        KRXRadioMetricsController::setMaker(nullptr);
        pf::RadioServiceStandIn::shared().reset();
        // Comes last, when the push server has stopped and the service is reset; a client still
        // referenced at this point is held by something that should have let it go.
        radiotest::expectClientFreed(client);
    }

    void signIn(bool optedIn = true) {
        // A new account object on each call, with the same name and number; only the opt-in
        // differs between tests.
        account = pf::make<QVAccount>("alice", kDSID);
        account->setHasOptedInToLumoraRadio(optedIn);
        QVAccountStore::defaultStore()->setActiveAccount(account);
    }
    void loadBag(V radio = V::dictionary({{"base-url", "https://r.test/"}})) {
        V script = V::dictionary();
        // A null value takes the "radio" key out of the bag, which is a different case from a
        // radio dictionary with a bad base URL.
        if (radio.isNull())
            script.setObjectForKey(V::array({"radio"}), "bagRemove");
        else
            script.setObjectForKey(V::dictionary({{"radio", radio}}), "bag");
        store.setScript(script);
        // Invalidated first, so that the load fetches the new script and does not settle for a bag
        // that is still valid.
        QVURLBag::URLBagForContext()->invalidate();
        ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
    }
    // Runs the main loop until the client reaches one of the two ends of a connection.
    bool waitForStatus(int32_t wanted) {
        // At most 600 turns of up to 0.02 s, about 12 s in all. The loop also stops there if the
        // client ends in the other state, and the return value then tells the caller that the
        // wanted one was not reached.
        for (int i = 0; i < 600 && client->status() != wanted; ++i) pf::RunLoop::main()->runOnce(0.02);
        return client->status() == wanted;
    }
    // Up to 20 turns of 0.01 s, or 0.2 s: time for a request that should not happen to show itself
    // before the journal is counted.
    void drain() {
        for (int i = 0; i < 20; ++i) pf::RunLoop::main()->runOnce(0.01);
    }
    std::vector<std::string> journalClasses() const {
        std::vector<std::string> classes;
        for (const auto& entry : pf::RadioServiceStandIn::shared().journal()) classes.push_back(entry["class"].stringValue());
        return classes;
    }
    size_t syncCount() const {
        auto classes = journalClasses();
        // std::count returns a signed number; the cast lets it be compared with the unsigned
        // literals of the tests.
        return size_t(std::count(classes.begin(), classes.end(), "RadioSyncRequest"));
    }

    ParentalDouble parental;
    LogCapture log{kKRXRadioLogComponent};
    pf::Ref<QVAccount> account;
    // Declared last and so destroyed first, before the log capture and the parental double that
    // are declared above it.
    pf::Ref<KRXRadioDataClient> client;
};

TEST_F(KRXRadioConnection, AnOptedInAccountWithTheBagConnectsAndSyncs) {
    signIn();
    loadBag();
    std::vector<int32_t> statuses;
    // The block writes to `statuses` by reference, so the observer is removed as soon as the
    // connection is up, well before that local goes.
    auto observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kKRXDataClientStatusDidChangeNotification, client.get(), nullptr,
        [&](pf::Notification* n) { statuses.push_back(int32_t(n->userInfo()[kKRXDataClientStatusChangeToInfo].intValue())); });
    client->connect();
    ASSERT_TRUE(waitForStatus(2));
    pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    // Each status is announced once, connecting before connected, with no detour through another
    // state.
    EXPECT_EQ(statuses, (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(log.contains(3, kKRXRadioLogComponent, "Radio client initial sync finished with global version [1] Error [(null)]."));
    EXPECT_TRUE(log.contains(5, kKRXRadioLogComponent, "Radio data client connection succeeded"));
    // The account appears as a fixed placeholder; the line must not carry its name or number.
    EXPECT_TRUE(log.contains(3, kKRXRadioLogComponent,
                             "Radio Client init called with Opt-In [1] Quenby Dict [" + KRXRadioDataClient::radioKeyBagDict().description() +
                                 "] Active Account [<account>]."));
    EXPECT_EQ(client->accountDSID(), kDSID);
    EXPECT_EQ(KRXLMRSPushNotificationRegistrar::registeredUser(), kDSID);
    EXPECT_EQ(client->radioModelUpdateGlobalVersion(), 1u);

    pf::Ref<KRXBackgroundTask> task = KRXRadioDataClient::_periodicSyncTask();
    EXPECT_TRUE(KRXBackgroundTaskManager::sharedInstance()->isRegistered(task.get()));
    EXPECT_EQ(task->type(), 1);
    // 172800 s are 48 hours, the same value autoSyncInterval falls back to. The first run is put
    // off by the full interval as well, since connecting has just synced.
    EXPECT_EQ(task->interval(), 172800);
    EXPECT_EQ(task->delay(), 172800);
}

TEST_F(KRXRadioConnection, ConnectingWithoutWhatTheRadioNeedsFails) {
    // Each case breaks one requirement and leaves the others met. `line` is null where only the
    // general failure line is checked.
    struct {
        const char* name;
        bool account;
        bool optedIn;
        int32_t parentalMode;
        V radio;
        const char* line;
    } cases[] = {
        {"no account", false, false, 0, V::dictionary({{"base-url", "https://r.test/"}}),
         "Radio client requested to connect without an account, setting the status to disconnected."},
        {"not opted in", true, false, 0, V::dictionary({{"base-url", "https://r.test/"}}), nullptr},
        {"no base URL", true, true, 0, V::dictionary({{"base-url", 5}}), nullptr},
        {"restricted", true, true, 1, V::dictionary({{"base-url", "https://r.test/"}}), nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Signs out whatever the previous case left behind; without this the client could be
        // tested with the account of the case before.
        QVAccountStore::defaultStore()->setActiveAccount(nullptr);
        if (c.account) signIn(c.optedIn);
        // A non-zero mode switches access control on too, so the last case has both the lock and
        // the restriction while the others have neither.
        parental.enabled = c.parentalMode != 0;
        parental.radioMode = c.parentalMode;
        loadBag(c.radio);
        client->connect();
        // The attempt ends at once, before any request.
        EXPECT_EQ(client->status(), 3);
        if (c.line) {
            EXPECT_TRUE(log.contains(5, kKRXRadioLogComponent, c.line));
        }
        EXPECT_TRUE(log.contains(5, kKRXRadioLogComponent, "Radio data client connection failed "));
        EXPECT_FALSE(client->radioModel());
        // The journal is not reset between cases, so zero here covers all the cases up to this
        // one.
        EXPECT_EQ(syncCount(), 0u);
    }
}

TEST_F(KRXRadioConnection, AConnectionWaitsForTheBag) {
    struct {
        const char* name;
        V radio;
        int32_t end;
        const char* line;
    } cases[] = {
        {"with radio", V::dictionary({{"base-url", "https://r.test/"}}), 2, "Attempting to connect after URL Bag load."},
        {"without radio", V(), 3, "URL bag doesn't have radio dict after it loaded, not failing the connection."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // The second round starts from a client that has already connected, so it is first brought
        // back to the start.
        client->disconnect();
        // Has to come before connect: with a valid bag the client would go straight on, and there
        // would be no wait to observe.
        QVURLBag::URLBagForContext()->invalidate();
        signIn();
        client->connect();
        // Still connecting. The loop has not run yet, and the bag is loaded only further down.
        EXPECT_EQ(client->status(), 1);
        EXPECT_TRUE(log.contains(5, kKRXRadioLogComponent, "Requested to connect, but the URL Bag is not valid waiting for it to be loaded."));
        loadBag(c.radio);
        ASSERT_TRUE(waitForStatus(c.end));
        EXPECT_TRUE(log.contains(5, kKRXRadioLogComponent, c.line));
    }
}

TEST_F(KRXRadioConnection, ABagThatNeverComesEndsTheWaitAfterAMinute) {
    // Time moves only when the test advances it, so the minute costs no real waiting. No bag is
    // ever loaded here.
    ManualClockScope clock;
    signIn();
    client->connect();
    EXPECT_EQ(client->status(), 1);
    // 59 s is one second short of the limit, and the next step makes it exactly 60.
    clock.advance(59);
    pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(client->status(), 1);
    clock.advance(1);
    // Several turns without waiting, as ending the wait may take more than one pass of the loop.
    for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0);
    EXPECT_EQ(client->status(), 3);
    EXPECT_TRUE(log.contains(3, kKRXRadioLogComponent, "Radio client stopped waiting for the URL bag."));
}

TEST_F(KRXRadioConnection, SettingsComeFromTheBagWithTheirDefaults) {
    signIn();
    // The client is never connected in this test: the settings are read from the loaded bag alone.
    // The keys left out, such as the one for the dialog time, show the built-in defaults, 480 and
    // 1.
    loadBag(V::dictionary({{"base-url", "https://r.test/"}, {"show-explicit-toggle", false},
                           {"idle-play-timeout-in-seconds", 900}, {"duration-threshold-in-seconds", "30"},
                           {"auto-sync-interval-in-seconds", 0}}));
    EXPECT_EQ(client->dismissDialogTime(), 480);
    EXPECT_EQ(client->maxGetTracksRetryCount(), 1u);
    // The sense is reversed: the bag says whether to show the toggle, the client whether to hide
    // it, so false gives true.
    EXPECT_TRUE(client->shouldHideExplicitContentControls());
    EXPECT_EQ(client->playerIdlePlayingStopTime(), 900);
    EXPECT_EQ(client->thresholdDuration(), 0);  // text is no number
    // An interval of 0 in the bag is not taken as it is; the default of 172800 s applies.
    EXPECT_EQ(KRXRadioDataClient::autoSyncInterval(), 172800);

    // An internal build's preference replaces both idle times.
    KRXDevice::setInternalBuildOverrideForTesting(true);
    sharedDorvanePreferences()->setObjectForKey(7, "KRXRadioPlaybackTimeoutInSeconds");
    EXPECT_EQ(client->playerIdlePlayingStopTime(), 7);
    EXPECT_EQ(client->playerPausedStopTime(), 7);
    KRXDevice::setInternalBuildOverrideForTesting(false);
    // Off an internal build the preference is ignored although it is still set. The bag names no
    // paused time, so the result is 0.
    EXPECT_EQ(client->playerPausedStopTime(), 0);
    // An empty optional takes the override away, so that later tests see the device's own answer
    // again.
    KRXDevice::setInternalBuildOverrideForTesting(std::nullopt);
}

TEST_F(KRXRadioConnection, SyncRequestsAndPushesWhileConnected) {
    signIn();
    loadBag();
    // Ignored while connecting.
    client->connect();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kKRXDataClientUpdateRequestNotification, client.get());
    ASSERT_TRUE(waitForStatus(2));
    drain();
    // The one sync is the connection's own; a request posted during status 1 is neither run nor
    // kept for later.
    EXPECT_EQ(syncCount(), 1u);

    // Ten minutes after the last sync, an hour's interval asks for none.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        kKRXDataClientUpdateRequestNotification, client.get(), V::dictionary({{kKRXDataClientUpdateIntervalKey, 3600}}));
    drain();
    EXPECT_EQ(syncCount(), 1u);

    auto push = KRXPushNotificationServer::sharedInstance();
    struct {
        const char* name;
        V message;
    } ignored[] = {
        {"another account", V::dictionary({{"0", kDSID + 1}, {"1", 1}, {"2", 5}})},
        {"another kind", V::dictionary({{"0", kDSID}, {"1", 2}, {"2", 5}})},
        {"no third number", V::dictionary({{"0", kDSID}, {"1", 1}, {"2", "5"}})},
    };
    for (const auto& c : ignored) {
        SCOPED_TRACE(c.name);
        push->deliverMessageForTopicUserInfo(kKRXRadioPushTopic, c.message);
        drain();
        // The task would be present if the message had been accepted, so this shows that it was
        // turned away before any work was set up.
        EXPECT_FALSE(client->radioPushNotificationTask());
    }
    EXPECT_EQ(syncCount(), 1u);

    push->deliverMessageForTopicUserInfo(kKRXRadioPushTopic, V::dictionary({{"0", kDSID}, {"1", 1}, {"2", 5}}));
    drain();
    EXPECT_TRUE(client->radioPushNotificationTask());
    // One sync from connecting and one from the push; the three ignored messages added none.
    EXPECT_EQ(syncCount(), 2u);

    // Nothing of this names the account, even at the most verbose level.
    auto track = pf::make<KRXDataCollection>(client);
    // The purchase runs before the log is searched, so anything it writes is searched as well.
    track->setObjectForKey("p=1", kKRXDataPropertyBuyParameters);
    KRXRadioDataClient::purchaseRadioTrackReporting(track, kKRXRadioReportingHistory);
    for (const char* component : {kKRXRadioLogComponent, "Radio"})
        for (const std::string& line : log.linesOf(component)) {
            EXPECT_EQ(line.find(std::to_string(kDSID)), std::string::npos) << line;
            EXPECT_EQ(line.find("alice"), std::string::npos) << line;
        }
}

// The hold-off of an update request is counted on the boot-time clock: a step of the wall date
// neither makes it due nor holds it off, and the hours the box slept count.
TEST_F(KRXRadioConnection, AnUpdateRequestsHoldOffIsCountedOnTheBootTimeClock) {
    signIn();
    loadBag();
    client->connect();
    ASSERT_TRUE(waitForStatus(2));
    drain();
    // Taken over from the current time once the client is connected, so the connection's own sync
    // lies before the jumps and not after them.
    std::shared_ptr<JumpingClock> clock = JumpingClock::continuingCurrent();
    SystemClockBack back;
    auto ask = [&](V info) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(kKRXDataClientUpdateRequestNotification,
                                                                                    client.get(), std::move(info));
        for (int i = 0; i < 10; ++i) pf::RunLoop::main()->runOnce(0);
        // Running the loop only starts a request; the journal is complete once the service has
        // taken the start up. Counting earlier could miss a sync that is under way.
        RadioRequest::waitUntilStartsReachedTheServiceForTesting();
        return syncCount();
    };
    // A request without an interval syncs at once. This sets the moment from which the hour is
    // counted and the total the later answers are compared with.
    const size_t synced = ask(V::dictionary());  // a sync now, on this clock
    const V hourly = V::dictionary({{kKRXDataClientUpdateIntervalKey, 3600}});
    clock->jumpWallDate(86400);
    EXPECT_EQ(ask(hourly), synced) << "the date set a day forward: no time has passed";
    clock->jumpWallDate(-2 * 86400);
    // 1800 s awake and 1801 s asleep make 3601 s, one more than the interval of 3600. Counting
    // only the waking time would leave the request held off.
    clock->advance(1800);
    clock->suspend(1801);
    EXPECT_EQ(ask(hourly), synced + 1) << "set back a day, an hour on, half of it asleep";
}

TEST_F(KRXRadioConnection, AnAccountChangeSignsOutAndErasesTheRadio) {
    signIn();
    loadBag();
    client->connect();
    ASSERT_TRUE(waitForStatus(2));
    drain();
    const std::string modelFile = pf::boxPath("/var/mobile/Library/Radio/RadioModel.plist");
    // Shows that the sync has written the model; otherwise its absence further down would say
    // nothing about erasing.
    ASSERT_TRUE(pf::fileExists(modelFile));

    // The account that replaces it has not opted in.
    QVAccountStore::defaultStore()->setActiveAccount(pf::make<QVAccount>("bob", 7));
    // Changing the active account does not bring the sign-out about here by itself: the client
    // follows this notification, posted for the shared account manager with the changed flag set.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        kKRXStoreAccountActivityNotification, KRXStoreAccountManager::sharedInstance().get(),
        V::dictionary({{kKRXStoreAccountChangedKey, true}}));
    EXPECT_EQ(RecordingMetrics::signedOut, 1);
    // Status 0, as after a plain disconnect, and not the 3 of a failed attempt. No loop turn lies
    // in between, so all of this happens while the notification is being delivered.
    EXPECT_EQ(client->status(), 0);
    EXPECT_FALSE(client->radioModel());
    EXPECT_FALSE(client->accountDSID());
    EXPECT_FALSE(pf::fileExists(modelFile));
    // Left registered, the periodic task could go on asking for syncs with no account to sync for.
    EXPECT_FALSE(KRXBackgroundTaskManager::sharedInstance()->isRegistered(KRXRadioDataClient::_periodicSyncTask().get()));
}

TEST_F(KRXRadioConnection, CompletionsAfterADisconnectTouchNothing) {
    signIn();
    loadBag();
    // The answer is held for 0.2 s, so the disconnect comes while the sync is still out. The loop
    // below runs for up to 0.8 s, long enough for the late completion to arrive.
    pf::RadioServiceStandIn::shared().scriptOutcome("RadioSyncRequest", V::dictionary({{"delay", 0.2}}));
    client->connect();
    client->disconnect();
    for (int i = 0; i < 40; ++i) pf::RunLoop::main()->runOnce(0.02);
    EXPECT_EQ(client->status(), 0);
    EXPECT_FALSE(client->radioModel());
}

// The store's flows, recording the offers they are asked to start.
class RecordingStoreFlows final : public KRXMusicStoreCatalogFlows {
public:
    bool openItem(const V&, const V&) override { return false; }
    bool startOfferAction(const V& offer, const V&) override {
        // Keeps only the latest offer; returning true tells the caller that the store has taken
        // it.
        started = offer;
        return true;
    }
    bool playOffer(const V&) override { return false; }
    V started;
};

TEST_F(KRXRadioConnection, ThePurchaseGoesToTheStoreWithItsReporting) {
    RecordingStoreFlows flows;
    // A reference to the flows' own field, so it shows the offer once the purchase has been
    // started.
    V& selected = flows.started;
    KRXMusicStoreCatalogAgent::catalogHandler()->setFlows(&flows);
    auto track = pf::make<KRXDataCollection>(client);
    track->setObjectForKey("Song", kKRXDataPropertyName);
    track->setObjectForKey("p=1", kKRXDataPropertyBuyParameters);
    // A content rating of 1 becomes the "Explicit" label in the offer.
    track->setObjectForKey(1, kKRXDataPropertyContentRating);
    // A track names its station under the station ID property, whereas the station further down
    // carries the same number as its own ID. Both lead to "stationId:17".
    track->setObjectForKey(17, kKRXDataPropertyStationID);
    track->setObjectForKey("h1", kKRXDataPropertyStationHash);
    KRXRadioDataClient::purchaseRadioTrackReporting(track, kKRXRadioReportingNowPlaying);
    EXPECT_EQ(selected, V::dictionary({{"KRXMusicStoreItemActionType", 3},
                                       {"title", "Song"},
                                       {"KRXMusicStoreItemActionParams", "p=1&reporting=quenbynowplaying;stationId:17;stationHash:h1"},
                                       {"type", "song"},
                                       {"KRXMusicStoreItemActionStoreOffer", "PLUS"},
                                       {"rating", V::dictionary({{"label", "Explicit"}})}}));
    // The flows are a local of this test and the catalog handler outlives it, so the pointer is
    // taken back here.
    KRXMusicStoreCatalogAgent::catalogHandler()->setFlows(nullptr);

    auto station = pf::make<KRXDataCollection>(client);
    station->setObjectForKey(17, kKRXDataPropertyID);
    station->setObjectForKey("h1", kKRXDataPropertyStationHash);
    // With no track given, the ID and the hash are taken from the station.
    EXPECT_EQ(KRXRadioDataClient::purchaseReportingStringWithTrackStationBaseReportingString(nullptr, station, kKRXRadioReportingStore),
              "reporting=quenbystore;stationId:17;stationHash:h1");
}

TEST_F(KRXRadioConnection, ImageKeysNameTheStationOrTheArtwork) {
    auto station = pf::make<KRXDataCollection>(client);
    station->setObjectForKey(17, kKRXDataPropertyID);
    // The prefix "Radio_" followed by the station's ID, 17.
    EXPECT_EQ(client->imageKeyForObject(*station), "Radio_17");
    auto item = pf::make<KRXDataCollection>(client);
    item->setObjectForKey("https://a.test/x.jpg?downloadKey=abc", kKRXDataPropertyArtworkURL);
    // The key is the artwork address without its query, so an address that differs only in its
    // downloadKey gives the same key. Each slash becomes %2F, while the colon stays.
    EXPECT_EQ(client->imageKeyForObject(*item), "https:%2F%2Fa.test%2Fx.jpg");
    // With neither an ID nor an artwork address there is nothing to name the image by, so no key
    // is returned.
    EXPECT_FALSE(client->imageKeyForObject(*pf::make<KRXDataCollection>(client)));
}

TEST_F(KRXRadioConnection, TheSharedClientIsRegisteredOnceAndLeavesADoubleInPlace) {
    auto doubleClient = pf::make<KRXDataClient>("Radio", 64);
    // Put in place before the shared client is asked for, to show that registering the shared one
    // does not push out a client that is already set.
    KRXRadioDataClientInterface::setRadioDataClient(doubleClient);
    KRXRadioVisualEngagementController::setMaker([] { return pf::IRef<KRXRadioVisualEngagementController>(pf::make<StillEngagement>()); });
    auto shared = KRXRadioDataClient::radioDataClient();
    // The maker is needed only around the call above; the shared client keeps the controller it
    // was given.
    KRXRadioVisualEngagementController::setMaker(nullptr);
    EXPECT_EQ(KRXRadioDataClient::radioDataClient(), shared);
    // The two registries differ at this point: the data server knows the shared client under type
    // 64, and the interface still answers with the double.
    EXPECT_EQ(KRXDataServer::defaultServer()->dataClientOfType(64), pf::Ref<KRXDataClient>(shared));
    EXPECT_EQ(KRXRadioDataClientInterface::radioDataClient(), doubleClient);
    // The double is taken out again, since the interface's setting would otherwise reach into
    // later tests.
    KRXRadioDataClientInterface::setRadioDataClient(nullptr);
    // A query of type 3 is turned down and one of type 13 is taken on; the return value says only
    // whether the client handles the query, not how it ends.
    EXPECT_FALSE(shared->processQueryAsync(pf::make<KRXDataQuery>(3).get()));
    EXPECT_TRUE(shared->processQueryAsync(pf::make<KRXDataQuery>(13).get()));
    EXPECT_FALSE(shared->supportsProperty(kKRXDataPropertyIsMediaAvailable));
}

}  // namespace
