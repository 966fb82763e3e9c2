// Purchased movies and TV shows: the box fetches them from the user's cloud library with the
// sender's store session, then plays what the store hands back.
#include "media/playback-ui/GXMediaPlayerController.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/foundation/Notification.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "receiver/KRXOlventDataClient.h"
#include "tests/receiver/OlventAgentFixture.h"

using namespace olventagenttest;

namespace {

// The player the manager hands out for movies and TV shows: always the test's instance.
class CloudPlayer final : public RecordingPlayer {
public:
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() {
        return {GXMediaType::movie(), GXMediaType::TVShow()};
    }
};

// A complete purchase, from which tests remove or replace single keys. The token's bytes spell the
// word later searched for in the log, and the dsid of 99 is expected back on the store's item.
pf::Value purchasedMovie() {
    return pf::Value::dictionary({{"uuid", "m1"},
                                  {"purchasedMediaKind", "movie"},
                                  {"itemType", "purchased"},
                                  {"buyParams", "id=7&pricingParameters=HD"},
                                  {"storeSessionToken", pf::Value(pf::Bytes{'s', 'e', 'c', 'r', 'e', 't'})},
                                  {"dsid", 99},
                                  {"userAgent", "Phone/1"}});
}

// What the store hands back for a purchase: an item of the cloud library.
pf::Ref<KRXDataItem> storeItem() {
    auto item = pf::make<KRXDataItem>(KRXOlventDataClient::olventDataClient());
    item->setValueForProperty(pf::Value(kKRXDataTypeMovie), kKRXDataPropertyMediaType);
    item->setValueForProperty(true, kKRXDataPropertyBookmarksEnabled);
    return item;
}

}  // namespace

class HNOlventCloud : public OlventAgentTest {
protected:
    void SetUp() override {
        OlventAgentTest::SetUp();
        // No playback screen: it would drive the scripted player itself.
        GXMediaPlayerController::setFactory([](const pf::Ref<GXMediaPlayer>&) { return nullptr; });
        cloud = KRXCloudDataClient::cloudDataClient();
        player = pf::make<CloudPlayer>();
    }
    void TearDown() override {
        agent->olventUIStopVideo(pf::Value::dictionary());
        // The client is fetched, not made by the fixture, so the result a test gave it is
        // overwritten here and no playable item is left waiting for the next test.
        cloud->setAcquisitionResult(KRXCloudDataClient::kAcquisitionFailed, pf::Value::array());
        olventtest::runUntil([] { return false; }, 0.02);
        GXMediaPlayerManager::sharedInstance()->_resetForTesting();
        GXMediaPlayerController::setFactory(nullptr);
        OlventAgentTest::TearDown();
    }
    // Kept out of SetUp because one test needs a manager without any player for movies. The
    // factory hands out the same instance each time and counts the requests, so playersMade tells
    // how often playback was set up.
    void registerPlayer() {
        GXMediaPlayerManager::sharedInstance()->registerPlayerClass<CloudPlayer>([this] {
            ++playersMade;
            return pf::Ref<GXMediaPlayer>(player);
        });
    }
    // A status of 0 means only that the request was accepted; the store's answer and any later
    // failure show up in the events.
    int32_t start(const pf::Value& parameters = purchasedMovie()) {
        return call(pf::kOlventStartVideo, {parameters, pf::Value::dictionary()}).status;
    }
    // The sender's events from the first that starts with `first`.
    std::vector<std::string> eventsFrom(const std::string& first) const {
        // Compares by prefix, so events with a payload are found by name. If nothing matches, the
        // result is empty.
        auto it = std::find_if(events.begin(), events.end(), [&](const auto& e) { return e.rfind(first, 0) == 0; });
        return {it, events.end()};
    }
    // Waits for an exact match, which suits events without a payload such as "stopped".
    bool heardEvent(const std::string& event) {
        return olventtest::runUntil([&] { return std::find(events.begin(), events.end(), event) != events.end(); });
    }
    // Runs the loop for a fixed 0.05 seconds, as the condition is never true. Tests call it before
    // checking that something did not happen, to give it the chance to.
    void settle() { olventtest::runUntil([] { return false; }, 0.05); }

    pf::Ref<KRXCloudDataClient> cloud;
    pf::Ref<CloudPlayer> player;
    int playersMade = 0;
};

TEST_F(HNOlventCloud, APurchasedMovieIsAcquiredOnceAndPlaysTheStoresItem) {
    registerPlayer();
    auto item = storeItem();
    // The final false holds the answer back until finishAcquisitions(), which makes the time
    // before the store replies observable.
    cloud->setAcquisitionResult(KRXCloudDataClient::kAcquisitionDone, pf::Value::array({pf::Value(item)}), false);
    // The properties change notices named, of either kind.
    std::vector<std::string> announced;
    auto record = [&](pf::Notification* n) {
        for (const auto& [property, value] : n->userInfo()[kKRXPropertiesUpdated].dictionaryValue())
            announced.push_back(property);
    };
    auto center = pf::NotificationCenter::defaultCenter();
    // Both observers are in place before the start, so no notice about the item can be missed.
    auto updated = center->addObserverForNameObjectQueueUsingBlock(kKRXDataItemUpdatedNotification, nullptr, nullptr, record);
    auto setNotice = center->addObserverForNameObjectQueueUsingBlock(kKRXDataItemPropertySetNotification, nullptr, nullptr, record);

    EXPECT_EQ(start(), 0);
    EXPECT_TRUE(agent->currentRequestToken()) << "the acquisition is pending";
    EXPECT_FALSE(agent->videoPlayer()) << "nothing plays before the store answers";
    EXPECT_TRUE(logHolds("Olvent-Video acquire *cloud* video"));
    EXPECT_FALSE(logHolds("secret")) << "the session token never reaches the log";

    cloud->finishAcquisitions();
    EXPECT_TRUE(olventtest::runUntil([&] { return bool(agent->videoPlayer()); }));
    // The block writes to a local vector, so the observers must be gone before the test returns.
    // Only EXPECT checks stand between adding and removing them; a failed ASSERT there would
    // return early and leave them registered.
    center->removeObserver(updated.get());
    center->removeObserver(setNotice.get());
    EXPECT_FALSE(agent->currentRequestToken());
    EXPECT_EQ(playersMade, 1);
    auto asset = pf::dynamicCast<GXStreamingMediaAsset>(player->current.object());
    ASSERT_TRUE(asset) << "the store's item is played";
    // Compares identity: the asset wraps the very item the store returned, so the properties
    // checked below are those of the item being played.
    EXPECT_EQ(asset->mediaItemRef().get(), item.get());
    EXPECT_EQ(item->valueForProperty(kKRXDataPropertyOlventID).stringValue(), "m1");
    // storeItem() set this to true, so a false value shows that the start changed it.
    EXPECT_FALSE(item->valueForProperty(kKRXDataPropertyBookmarksEnabled).boolValue(true));
    // Only these two must stay unannounced; notices about other properties are not checked.
    for (const char* property : {kKRXDataPropertyOlventID, kKRXDataPropertyBookmarksEnabled})
        EXPECT_TRUE(std::find(announced.begin(), announced.end(), property) == announced.end())
            << property << " is set without change notices";
    EXPECT_TRUE(item->valueForProperty(kKRXDataPropertyGlenvar2Media).boolValue());
    EXPECT_EQ(item->valueForProperty(kKRXDataPropertyDSID).intValue(), 99);
    EXPECT_EQ(player->playlistEnd, 1);
    EXPECT_TRUE(agent->sessionStartupMetrics()["HXStartupEndAcquisitionKey"].isNumber());

    // A second acquisition or player would need some time to appear, hence the wait before
    // counting again.
    settle();
    EXPECT_EQ(playersMade, 1) << "acquired once";
}

TEST_F(HNOlventCloud, TheStoresAnswerWithoutAPlayableItemEndsTheSession) {
    registerPlayer();
    struct Case {
        const char* name;
        int32_t status;
        pf::Value items;
        std::vector<std::string> heard;  // from the first "error" or "stopped"
    };
    // An answer of "done" without a usable item, whether the list is empty or holds a mere string,
    // gives an error with code 300 and then "stopped". A failed acquisition gives only an error
    // without a code, and a cancelled one only "stopped".
    const Case cases[] = {
        {"done without items", KRXCloudDataClient::kAcquisitionDone, pf::Value::array(),
         {"error {\"code\":300,\"domain\":\"GexloErrors\",\"uuid\":\"m1\"}", "stopped"}},
        {"done with no item in it", KRXCloudDataClient::kAcquisitionDone, pf::Value::array({"x"}),
         {"error {\"code\":300,\"domain\":\"GexloErrors\",\"uuid\":\"m1\"}", "stopped"}},
        {"failed", KRXCloudDataClient::kAcquisitionFailed, pf::Value::array(), {"error {\"uuid\":\"m1\"}"}},
        {"cancelled", KRXCloudDataClient::kAcquisitionCancelled, pf::Value::array(), {"stopped"}},
    };
    for (const auto& c : cases) {
        events.clear();
        cloud->setAcquisitionResult(c.status, c.items);
        EXPECT_EQ(start(), 0) << c.name;
        // A cleared token marks the end of the acquisition; the settling after it lets the last
        // events arrive before they are compared.
        EXPECT_TRUE(olventtest::runUntil([&] { return !agent->currentRequestToken(); })) << c.name;
        settle();
        // Events before the first error or stop are skipped, but everything after it is compared,
        // so an extra event fails the row. If neither came, the list is empty and the comparison
        // fails cleanly.
        auto first = std::find_if(events.begin(), events.end(),
                                  [](const auto& e) { return e.rfind("error", 0) == 0 || e == "stopped"; });
        EXPECT_EQ(std::vector<std::string>(first, events.end()), c.heard) << c.name;
        EXPECT_FALSE(agent->videoPlayer()) << c.name;
        // A player class is registered, so zero means that the manager was never asked for a
        // player, not that it had none to give.
        EXPECT_EQ(playersMade, 0) << c.name;
        agent->olventUIStopVideo(pf::Value::dictionary());
    }
    EXPECT_TRUE(logHolds("### Olvent-Video failed to start *cloud* video, no item in store response:  status 2, 0 items"));
}

TEST_F(HNOlventCloud, StoppingWhileTheStoreIsAskedCancelsTheAcquisition) {
    registerPlayer();
    cloud->setAcquisitionResult(KRXCloudDataClient::kAcquisitionDone, pf::Value::array({pf::Value(storeItem())}), false);
    ASSERT_EQ(start(), 0);
    ASSERT_TRUE(agent->currentRequestToken());
    // Drops the events of the start, so the "stopped" awaited below belongs to the stop.
    events.clear();
    EXPECT_EQ(call(pf::kOlventStopVideo, {pf::Value::dictionary()}).status, 0);
    EXPECT_FALSE(agent->currentRequestToken());
    EXPECT_TRUE(heardEvent("stopped")) << "the cancelled acquisition tells the sender";
    // The store's playable answer is released only after the cancellation, to show that a late one
    // is ignored.
    cloud->finishAcquisitions();
    settle();
    EXPECT_EQ(playersMade, 0) << "a cancelled acquisition plays nothing";
    EXPECT_FALSE(agent->videoPlayer());
}

TEST_F(HNOlventCloud, ANewStartReplacesTheAcquisitionStillWaiting) {
    registerPlayer();
    auto item = storeItem();
    cloud->setAcquisitionResult(KRXCloudDataClient::kAcquisitionDone, pf::Value::array({pf::Value(item)}), false);
    pf::Value first = purchasedMovie();
    // The two requests differ only in their uuid and receive the same item, so the id written to
    // that item tells which request was played: "m1", not "old".
    first.setObjectForKey("old", "uuid");
    ASSERT_EQ(start(first), 0);
    events.clear();
    ASSERT_EQ(start(), 0);
    // Gives the replaced acquisition time to report an end, before the answer for the newer one is
    // released.
    settle();
    cloud->finishAcquisitions();
    EXPECT_TRUE(olventtest::runUntil([&] { return bool(agent->videoPlayer()); }));
    settle();
    EXPECT_EQ(playersMade, 1) << "only the newer acquisition plays";
    EXPECT_EQ(item->valueForProperty(kKRXDataPropertyOlventID).stringValue(), "m1");
    EXPECT_TRUE(std::find(events.begin(), events.end(), "stopped") == events.end())
        << "the replaced one ends unheard: " << ::testing::PrintToString(events);
}

TEST_F(HNOlventCloud, APlayerThatCannotBeHadAfterTheStoreAnsweredEndsTheSession) {
    // No player class plays movies.
    cloud->setAcquisitionResult(KRXCloudDataClient::kAcquisitionDone, pf::Value::array({pf::Value(storeItem())}));
    // The start still succeeds, because the lack of a player is found only after the store has
    // answered; the sender learns of it through events.
    ASSERT_EQ(start(), 0);
    EXPECT_TRUE(heardEvent("stopped"));
    auto heard = eventsFrom("error");
    // Fatal, because the lines below index both entries.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_NE(heard[0].find("\"uuid\":\"m1\""), std::string::npos) << heard[0];
    // Code 100 sets this failure apart from the 300 sent when the store returns no usable item.
    EXPECT_NE(heard[0].find("\"code\":100"), std::string::npos) << heard[0];
    EXPECT_EQ(heard[1], "stopped");
    EXPECT_FALSE(agent->videoPlayer());
}

TEST_F(HNOlventCloud, AnOfferThatCannotBeMadeAsksTheStoreNothing) {
    registerPlayer();
    pf::Value parameters = purchasedMovie();
    parameters.removeObjectForKey("dsid");
    // Here the failure comes back at once as the call's status, and no token is left because no
    // acquisition began.
    EXPECT_EQ(start(parameters), -6705);
    EXPECT_TRUE(logHolds("Olvent could not create offer"));
    EXPECT_FALSE(agent->currentRequestToken());

    // A purchased movie without the session token is an ordinary URL item.
    parameters = purchasedMovie();
    // The parameters were built afresh, so the dsid is present again and the missing token is the
    // only change. Since they contain no Content-Location, treating them as a URL item fails with
    // the same status.
    parameters.removeObjectForKey("storeSessionToken");
    EXPECT_EQ(start(parameters), -6705) << "and a URL item needs its location";
    EXPECT_FALSE(agent->currentRequestToken());
}
