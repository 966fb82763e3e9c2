#include "radio/service/KRXRadioAdSlot.h"

#include "media/player/GXScreenSaverNotifications.h"
#include "platform/advertising/AdmoraStandIn.h"
#include "platform/advertising/PXAdmora.h"
#include "platform/base/Digest.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/media/PFURLAsset.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "radio/service/KRXRadioAdItem.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioVisualEngagementController.h"
#include "tests/support/TestRoot.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/ui/doubles/LogCapture.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using V = pf::Value;

// An asset the media platform could not have played from a URL.
class NotAURLAsset final : public PFAsset {
protected:
    // Leaves every request for keys unanswered, so code that waited for this asset to load would
    // never go on.
    void startLoadingKeys(const std::vector<std::string>&) override {}

private:
    // Private, so that an instance cannot live on the stack or be deleted directly; it goes when
    // its last reference does.
    ~NotAURLAsset() override = default;
};

V ad(const char* identifier, int type = kPXCreativeTypeAudio) {
    return V::dictionary({{kPXAdIdentifierKey, identifier},
                          {kPXCreativeTypeKey, type},
                          {"audioURL", std::string("https://ads.test/") + identifier + ".m4a"}});
}

class KRXRadioAdSlotTest : public testing::Test {
protected:
    // The client already exists here, because its initializer runs before this body. Only the next
    // track gets a slot identifier, and "slot-2" is what the engine is asked for: a slot is
    // identified by the track that follows it.
    KRXRadioAdSlotTest() {
        admora().reset();
        station = pf::make<KRXDataCollection>(client);
        station->setValueWithoutTransactionForProperty(V::dictionary({{"station", "S"}}), kKRXDataPropertyRadioAdData);
        previous = track("T1");
        next = track("T2");
        next->setValueWithoutTransactionForProperty("slot-2", kKRXDataPropertyRadioAdSlotIdentifier);
        bundle = KRXRadioDataClient::_clientBundleID();
    }
    ~KRXRadioAdSlotTest() override { admora().reset(); }

    static pf::AdmoraStandIn& admora() { return pf::AdmoraStandIn::shared(); }

    pf::Ref<KRXDataItem> track(const char* name) {
        auto item = pf::make<KRXDataItem>(client);
        item->setValueWithoutTransactionForProperty(V::dictionary({{"song", name}}), kKRXDataPropertyRadioAdData);
        return item;
    }

    // The engine answers on its own thread and the slot hops to the main loop: turn both until
    // `done`, giving up after a few seconds of real time so that a lost answer fails the test.
    static bool spinUntil(const std::function<bool()>& done) { return vtest::runMainLoopUntil(done); }
    // Turns the loops a while for something that must not happen.
    static void settle() {
        // Gives at least 50 ms for something unwanted to happen. It proves nothing by itself, so
        // it is used only before checking that a count has not changed.
        for (int i = 0; i < 50; ++i) {
            pf::RunLoop::main()->runOnce(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    // The journal's calls to one function, without the function's name.
    static std::vector<std::string> calls(const std::string& function) {
        // Keeps the order of the calls, so a test can compare the whole list and thereby also
        // notice calls that are too many.
        std::vector<std::string> found;
        for (const auto& line : admora().journal())
            if (line.rfind(function + " ", 0) == 0 || line == function) found.push_back(line.substr(std::min(line.size(), function.size() + 1)));
        return found;
    }
    std::vector<std::string> returned() const {
        std::vector<std::string> ids;
        // Cuts off the client's bundle identifier and the blank after it, leaving the ad's
        // identifier.
        for (const auto& line : calls("PXAdPolicyEngine_ReturnAd")) ids.push_back(line.substr(bundle.size() + 1));
        // Sorted because the order in which ads go back is not something these tests fix.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // A slot after the first track whose fetch has ended with the scripted answer.
    pf::Ref<KRXRadioAdSlot> fetchedSlot(V engaged, V disengaged) {
        // The answer must be scripted before the fetch starts. The slot has a track before it and
        // an identifier, so the fetch really goes to the engine.
        admora().scriptSlotAnswer(std::move(engaged), std::move(disengaged));
        auto slot = pf::make<KRXRadioAdSlot>(station, previous, next);
        bool done = false;
        slot->startFetchingAdsWithCompletionHandler([&done] { done = true; });
        // The handler writes to a local variable, so this helper has to wait for it before
        // returning. Callers get a slot that holds both sets and has not handled an event.
        EXPECT_TRUE(spinUntil([&] { return done; }));
        return slot;
    }

    static std::vector<std::string> identifiersOf(const std::vector<pf::Ref<KRXRadioAdItem>>& items) {
        std::vector<std::string> ids;
        for (const auto& item : items) ids.push_back(PXAdData_AdIdentifier(item->adData()));
        return ids;
    }

    vtest::TestRoot root;
    LogCapture log{kKRXRadioLogComponent};
    // Both the engine's scripted delay and the slot's own time limit follow this clock, so a test
    // can stop just short of a limit and then step onto it.
    ManualClockScope clock;
    pf::Ref<KRXDataClient> client = pf::make<KRXDataClient>("radio", kKRXDataClientTypeRadio);
    pf::Ref<KRXDataCollection> station;
    pf::Ref<KRXDataItem> previous;
    pf::Ref<KRXDataItem> next;
    std::string bundle;
};

// ---- Fetching -------------------------------------------------------------------------------

TEST_F(KRXRadioAdSlotTest, AnEntrySlotThatIsNoGatewayCompletesOnTheNextTurnWithoutTheEngine) {
    // Two ways to have nothing to fetch. A slot without a previous track is the station's entry
    // slot and asks the engine only when marked as a gateway; a slot whose next track has no
    // identifier cannot ask at all.
    struct {
        const char* name;
        const char* identifier;
        const char* line;
    } cases[] = {
        {"entry slot", "slot-1", "Station entry slot is not a gateway slot [%@]; calling fetch completion handler immediately."},
        {"no identifier", nullptr, "No slot identifier for slot [%@]; calling fetch completion handler immediately."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto first = track("T1");
        if (c.identifier) first->setValueWithoutTransactionForProperty(c.identifier, kKRXDataPropertyRadioAdSlotIdentifier);
        // The first row passes no previous track, which makes it an entry slot. The second keeps
        // the previous track, so that only the missing identifier can be the reason.
        auto slot = pf::make<KRXRadioAdSlot>(station, c.identifier ? nullptr : previous, first);
        int completions = 0;
        slot->startFetchingAdsWithCompletionHandler([&completions] { ++completions; });
        // The handler must not run inside the call that starts the fetch, since a caller may not
        // be ready for it yet. One turn of the main loop is enough to deliver it.
        EXPECT_EQ(completions, 0);
        pf::RunLoop::main()->runOnce(0);
        EXPECT_EQ(completions, 1);
        EXPECT_TRUE(calls("PXAdPolicyEngine_RequestAdsForSlot").empty());
        std::string line = c.line;
        // The expected line has the slot's description in place of %@, and each slot has to be
        // made first to know it.
        line.replace(line.find("%@"), 2, slot->description());
        EXPECT_TRUE(log.contains(5, kKRXRadioLogComponent, line));
    }
}

TEST_F(KRXRadioAdSlotTest, AGatewayEntrySlotGivesUpAfterThreeSecondsAndReturnsTheLateAds) {
    next->setValueWithoutTransactionForProperty(true, kKRXDataPropertyRadioIsGatewayAdSlot);
    // The answer comes after 4 seconds, one second later than the slot is willing to wait.
    admora().scriptSlotAnswer(V::array({ad("e1")}), V::array({ad("d1")}), 4);
    auto slot = pf::make<KRXRadioAdSlot>(station, nullptr, next);
    int completions = 0;
    slot->startFetchingAdsWithCompletionHandler([&completions] { ++completions; });
    EXPECT_EQ(calls("PXAdPolicyEngine_RequestAdsForSlot"), (std::vector<std::string>{bundle + " slot-2 1"}));

    // 2.9 seconds are still within the limit; the further 0.1 makes 3.0 and ends the fetch with
    // empty sets.
    clock.advance(2.9);
    settle();
    EXPECT_EQ(completions, 0);
    clock.advance(0.1);
    ASSERT_TRUE(spinUntil([&] { return completions == 1; }));
    EXPECT_TRUE(slot->hasFinishedFetch());
    EXPECT_EQ(slot->visuallyEngagedAdDictionaries().count(), 0u);

    // The engine's answer a second later is not kept, and nothing stays claimed.
    clock.advance(1);
    ASSERT_TRUE(spinUntil([&] { return returned().size() == 2; }));
    // Ads handed out by the engine count as claimed until they are returned, so both late sets
    // have to go back even though the slot never used them.
    EXPECT_EQ(returned(), (std::vector<std::string>{"d1", "e1"}));
    EXPECT_TRUE(admora().claimedAds().empty());
    EXPECT_EQ(slot->visuallyEngagedAdDictionaries().count(), 0u);
    // The late answer must not call the handler again.
    EXPECT_EQ(completions, 1);
}

TEST_F(KRXRadioAdSlotTest, ASecondFetchNeverCallsItsBlock) {
    admora().scriptSlotAnswer(V::array({ad("e1")}), V::array());
    auto slot = pf::make<KRXRadioAdSlot>(station, previous, next);
    int first = 0, second = 0;
    slot->startFetchingAdsWithCompletionHandler([&first] { ++first; });
    // Only the first block is kept. A caller that starts a fetch twice must not wait for the
    // second one.
    slot->startFetchingAdsWithCompletionHandler([&second] { ++second; });
    ASSERT_TRUE(spinUntil([&] { return first == 1; }));
    settle();
    EXPECT_EQ(second, 0);
    EXPECT_EQ(calls("PXAdPolicyEngine_RequestAdsForSlot").size(), 1u);
    EXPECT_TRUE(log.contains(5, kKRXRadioLogComponent, "Already started fetch for slot " + slot->description() + "."));
}

// ---- The slot's time ------------------------------------------------------------------------

TEST_F(KRXRadioAdSlotTest, TheSlotsTimePlaysTheSetForWhoIsWatchingAndReturnsTheOther) {
    // The screen saver decides the set: with it up, the disengaged ad d1 plays and e1 and e2 go
    // back, and without it the reverse. In the expected arguments the first number after the slot
    // is 0 or 1 in the same way, and the last one follows the event type: 0 gives 0, 1 gives 2 and
    // 2 gives 1.
    struct {
        uint64_t type;
        bool screenSaverUp;
        std::vector<std::string> played;
        std::vector<std::string> returnedNow;
        std::string willBegin;
    } cases[] = {
        {0, true, {"d1"}, {"e1", "e2"}, " slot-2 0 0"},
        {1, false, {"e1", "e2"}, {"d1"}, " slot-2 1 2"},
        {2, false, {"e1", "e2"}, {"d1"}, " slot-2 1 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Each row starts with an empty journal, as the lists below are compared in full.
        admora().reset();
        auto controller = KRXRadioVisualEngagementController::make();
        // Set in every row, so that in the first one it is the screen saver alone that turns
        // engagement off.
        controller->setVisuallyEngaged(true);
        if (c.screenSaverUp)
            pf::NotificationCenter::defaultCenter()->postNotificationNameObject(kGXScreenSaverActivated, nullptr);
        auto slot = fetchedSlot(V::array({ad("e1"), ad("e2", kPXCreativeTypeVideo)}), V::array({ad("d1")}));
        slot->handleEventTypeWithVisualEngagementController(c.type, controller);
        EXPECT_EQ(identifiersOf(slot->adItemsForPlayback()), c.played);
        EXPECT_EQ(returned(), c.returnedNow);
        EXPECT_EQ(calls("PXAdPolicyEngine_WillBeginAdSlot"), (std::vector<std::string>{bundle + c.willBegin}));
        // Both sets are emptied by the event: the chosen one has become items and the other has
        // been returned. Ads left here could be returned twice.
        EXPECT_EQ(slot->visuallyEngagedAdDictionaries().count() + slot->visuallyDisengagedAdDictionaries().count(), 0u);
        // Each ad becomes an item of its creative type.
        for (const auto& item : slot->adItemsForPlayback())
            EXPECT_EQ(item->adType(), PXAdData_CreativeType(item->adData()));
        // A second event changes nothing.
        slot->handleEventTypeWithVisualEngagementController(3, controller);
        EXPECT_EQ(identifiersOf(slot->adItemsForPlayback()), c.played);
    }
}

TEST_F(KRXRadioAdSlotTest, DroppingOrAnEmptySetFinishesTheSlotAtOnce) {
    // Dropping returns both sets. An empty chosen set has nothing to play, so only d1 of the other
    // set goes back. In both cases the slot is reported as finished without ever having been
    // reported as begun.
    struct {
        const char* name;
        V engaged;
        uint64_t type;
        std::vector<std::string> returnedNow;
    } cases[] = {
        {"dropped", V::array({ad("e1"), ad("e2")}), 3, {"d1", "e1", "e2"}},
        {"empty chosen set", V::array(), 0, {"d1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        admora().reset();
        auto controller = KRXRadioVisualEngagementController::make();
        controller->setVisuallyEngaged(true);
        auto slot = fetchedSlot(c.engaged, V::array({ad("d1")}));
        slot->handleEventTypeWithVisualEngagementController(c.type, controller);
        EXPECT_TRUE(slot->adItemsForPlayback().empty());
        EXPECT_EQ(returned(), c.returnedNow);
        EXPECT_TRUE(calls("PXAdPolicyEngine_WillBeginAdSlot").empty());
        EXPECT_EQ(calls("PXAdPolicyEngine_DidFinishAdSlot"), (std::vector<std::string>{bundle + " slot-2 0"}));
        EXPECT_TRUE(admora().claimedAds().empty());
    }
}

TEST_F(KRXRadioAdSlotTest, AdsArrivingAfterTheSlotsTimeGoStraightBack) {
    admora().scriptSlotAnswer(V::array({ad("e1")}), V::array({ad("d1")}), 1);
    auto slot = pf::make<KRXRadioAdSlot>(station, previous, next);
    bool done = false;
    slot->startFetchingAdsWithCompletionHandler([&done] { done = true; });
    // The event comes while the fetch is still under way, so the slot has no ads and finishes at
    // once.
    slot->handleEventTypeWithVisualEngagementController(0, KRXRadioVisualEngagementController::make());
    clock.advance(1);
    // The fetch still completes for its caller, although its ads can no longer be used.
    ASSERT_TRUE(spinUntil([&] { return done; }));
    EXPECT_TRUE(slot->adItemsForPlayback().empty());
    EXPECT_EQ(returned(), (std::vector<std::string>{"d1", "e1"}));
    // The slot was finished by the event; the late answer must not finish it a second time.
    EXPECT_EQ(calls("PXAdPolicyEngine_DidFinishAdSlot").size(), 1u);
    EXPECT_TRUE(calls("PXAdPolicyEngine_WillBeginAdSlot").empty());
}

TEST_F(KRXRadioAdSlotTest, AnEventBeforeAFetchIsIgnored) {
    auto slot = pf::make<KRXRadioAdSlot>(station, previous, next);
    slot->handleEventTypeWithVisualEngagementController(0, KRXRadioVisualEngagementController::make());
    // The event is not used up. It would otherwise block a later one, since a slot handles just
    // one.
    EXPECT_FALSE(slot->hasHandledEvent());
    EXPECT_TRUE(log.contains(5, kKRXRadioLogComponent, "Ad slot " + slot->description() + " has not started a fetch."));
}

// ---- Playback reports -----------------------------------------------------------------------

TEST_F(KRXRadioAdSlotTest, PlaybackIsReportedAlsoForAnItemTheSlotDoesNotHold) {
    auto controller = KRXRadioVisualEngagementController::make();
    controller->setVisuallyEngaged(true);
    auto slot = fetchedSlot(V::array({ad("e1")}), V::array());
    slot->handleEventTypeWithVisualEngagementController(0, controller);
    // at() throws on an empty list, so a slot without items fails the test cleanly here.
    auto item = slot->adItemsForPlayback().at(0);
    auto stranger = pf::make<KRXRadioAdItem>(client, ad("x9"), kPXCreativeTypeAudio);
    // The rows hold pointers to member functions, so one loop covers all three reports. For the
    // stranger the slot logs that it does not hold the item and reports it nevertheless.
    struct {
        void (KRXRadioAdSlot::*report)(const pf::Ref<KRXRadioAdItem>&);
        const char* function;
    } cases[] = {
        {&KRXRadioAdSlot::didStartPlaybackForAdItem, "PXAdPolicyEngine_AdStarted"},
        {&KRXRadioAdSlot::didPausePlaybackForAdItem, "PXAdPolicyEngine_AdPaused"},
        {&KRXRadioAdSlot::didResumePlaybackForAdItem, "PXAdPolicyEngine_AdResumed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        ((*slot).*c.report)(item);
        ((*slot).*c.report)(stranger);
        EXPECT_EQ(calls(c.function), (std::vector<std::string>{bundle + " e1", bundle + " x9"}));
    }
    EXPECT_TRUE(log.contains(5, kKRXRadioLogComponent,
                             "Slot " + slot->description() + " does not contain item " + stranger->description() + "."));
}

TEST_F(KRXRadioAdSlotTest, AFinishedAdIsRecordedWithItsDigestOrAsFailed) {
    std::string file = root.path() + "/ad.m4a";
    ASSERT_TRUE(pf::writeFileAtomically(file, pf::Bytes{'a', 'd', 's'}));
    // Built in the same way as the journal writes it: the SHA-1 of the file's three bytes, in the
    // form of a value's description.
    std::string digest = V(pf::sha1(std::string_view("ads"))).description();
    // An ad counts as finished only if a digest can be made from the file that was played.
    // Otherwise it is recorded as failed, with the URL from the ad's own data and not the path of
    // the local file.
    struct {
        const char* name;
        pf::Ref<PFAsset> asset;
        const char* function;
        std::string argument;
    } cases[] = {
        {"a URL asset", PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(file)), "PXAdPolicyEngine_AdFinished",
         digest},
        {"a missing file", PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(root.path() + "/gone.m4a")),
         "PXAdPolicyEngine_AdFailed", "https://ads.test/e1.m4a"},
        {"no URL asset", pf::make<NotAURLAsset>(), "PXAdPolicyEngine_AdFailed", "https://ads.test/e1.m4a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        admora().reset();
        auto controller = KRXRadioVisualEngagementController::make();
        controller->setVisuallyEngaged(true);
        auto slot = fetchedSlot(V::array({ad("e1")}), V::array());
        slot->handleEventTypeWithVisualEngagementController(0, controller);
        slot->willFinishPlaybackForAdItemWithAsset(slot->adItemsForPlayback().at(0), c.asset);
        // The item leaves the slot at once, but the record may come later, so the test waits for
        // the report that comes last.
        EXPECT_TRUE(slot->adItemsForPlayback().empty());
        ASSERT_TRUE(spinUntil([&] { return !calls("PXAdPolicyEngine_DidFinishAdSlot").empty(); }));
        std::vector<std::string> recorded = calls(c.function);
        ASSERT_EQ(recorded.size(), 1u);
        EXPECT_NE(recorded[0].find(bundle + " e1 "), std::string::npos) << recorded[0];
        EXPECT_NE(recorded[0].find(c.argument), std::string::npos) << recorded[0];
        // Recorded first, then returned, then the last ad finishes the slot.
        std::vector<std::string> journal = admora().journal();
        auto at = [&](const std::string& prefix) {
            // Gives the position of the first matching line, or the journal's length if there is
            // none. A missing return would thus fail the second comparison below, because nothing
            // comes after the end.
            return std::find_if(journal.begin(), journal.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }) -
                   journal.begin();
        };
        EXPECT_LT(at(c.function), at("PXAdPolicyEngine_ReturnAd"));
        EXPECT_LT(at("PXAdPolicyEngine_ReturnAd"), at("PXAdPolicyEngine_DidFinishAdSlot"));
        EXPECT_TRUE(admora().claimedAds().empty());
    }
}

TEST_F(KRXRadioAdSlotTest, StoppingInAnAdReturnsTheAdsAfterIt) {
    auto controller = KRXRadioVisualEngagementController::make();
    controller->setVisuallyEngaged(true);
    auto slot = fetchedSlot(V::array({ad("e1"), ad("e2"), ad("e3")}), V::array());
    slot->handleEventTypeWithVisualEngagementController(0, controller);
    // A copy, because the slot drops an item as soon as it finishes and e2 would no longer be at
    // index 1.
    auto items = slot->adItemsForPlayback();
    // The first ad finishes; the slot goes on.
    slot->willFinishPlaybackForAdItemWithAsset(items[0], pf::make<NotAURLAsset>());
    EXPECT_TRUE(calls("PXAdPolicyEngine_DidFinishAdSlot").empty());
    // Stopping ends the whole slot: e2 is recorded and returned, and e3 is returned without having
    // been played.
    slot->willStopPlaybackForAdItemWithAsset(items[1], pf::make<NotAURLAsset>());
    EXPECT_EQ(returned(), (std::vector<std::string>{"e1", "e2", "e3"}));
    // Counts e1 and e2 only, since an ad that never started has no outcome to record. These checks
    // do not turn the loop, so with this kind of asset the reports have to be made within the
    // calls themselves.
    EXPECT_EQ(calls("PXAdPolicyEngine_AdFailed").size(), 2u);
    EXPECT_EQ(calls("PXAdPolicyEngine_DidFinishAdSlot").size(), 1u);
    EXPECT_TRUE(slot->adItemsForPlayback().empty());
}

// ---- Release --------------------------------------------------------------------------------

TEST_F(KRXRadioAdSlotTest, AFreedSlotReturnsEverythingItHeld) {
    // In the first row the slot still holds both sets when it is freed. In the second d1 has
    // already gone back with the event and only the items e1 and e2 remain, so the total returned
    // is the same.
    struct {
        const char* name;
        bool handled;
    } cases[] = {{"fetched", false}, {"with ad items", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        admora().reset();
        auto controller = KRXRadioVisualEngagementController::make();
        controller->setVisuallyEngaged(true);
        auto slot = fetchedSlot(V::array({ad("e1"), ad("e2")}), V::array({ad("d1")}));
        if (c.handled) slot->handleEventTypeWithVisualEngagementController(0, controller);
        // Makes sure that something is claimed before the release, or the check for an empty list
        // afterwards would say nothing.
        EXPECT_FALSE(admora().claimedAds().empty());
        pf::Weak<KRXRadioAdSlot> watched(slot.get());
        slot = nullptr;
        ASSERT_TRUE(spinUntil([&] { return !watched.strongRef(); }));
        EXPECT_TRUE(admora().claimedAds().empty());
        EXPECT_EQ(returned(), (std::vector<std::string>{"d1", "e1", "e2"}));
    }
}

TEST_F(KRXRadioAdSlotTest, AnAnswerForASlotNobodyHoldsAnyMoreIsSafe) {
    admora().scriptSlotAnswer(V::array({ad("e1")}), V::array(), 2);
    auto slot = pf::make<KRXRadioAdSlot>(station, previous, next);
    bool done = false;
    slot->startFetchingAdsWithCompletionHandler([&done] { done = true; });
    pf::Weak<KRXRadioAdSlot> watched(slot.get());
    slot = nullptr;
    // The fetch keeps the slot until the engine has answered; then it goes and gives the ads back.
    EXPECT_TRUE(watched.strongRef());
    clock.advance(2);
    // Waits for both: the caller's block runs although the test has let go of the slot, and the
    // slot is freed after that.
    ASSERT_TRUE(spinUntil([&] { return done && !watched.strongRef(); }));
    EXPECT_TRUE(admora().claimedAds().empty());
}

// ---- Visual engagement ----------------------------------------------------------------------

TEST_F(KRXRadioAdSlotTest, TheScreenSaverTellsTheEngineWhetherTheUserWatches) {
    auto controller = KRXRadioVisualEngagementController::make();
    EXPECT_FALSE(controller->isVisuallyEngaged());
    controller->setVisuallyEngaged(true);
    // The second call changes nothing and must not reach the engine. The same goes for the second
    // activation further down, so six steps make three reports.
    controller->setVisuallyEngaged(true);
    auto center = pf::NotificationCenter::defaultCenter();
    center->postNotificationNameObject(kGXScreenSaverActivated, nullptr);
    EXPECT_FALSE(controller->isVisuallyEngaged());
    center->postNotificationNameObject(kGXScreenSaverActivated, nullptr);
    center->postNotificationNameObject(kGXScreenSaverDismissed, nullptr);
    // Dismissing the screen saver brings back the engagement set before it came up, without
    // another call to setVisuallyEngaged.
    EXPECT_TRUE(controller->isVisuallyEngaged());
    // Only changes reach the engine.
    EXPECT_EQ(calls("PXAdPolicyEngineSetVisuallyEngaged"),
              (std::vector<std::string>{bundle + " 1", bundle + " 0", bundle + " 1"}));
    EXPECT_TRUE(log.contains(5, kKRXRadioLogComponent, "Updating ad policy engine visual engagement: [not visually engaged]."));
    EXPECT_TRUE(log.contains(5, kKRXRadioLogComponent, "Screen saver activated."));
}

}  // namespace
