#include "platform/advertising/AdmoraStandIn.h"
#include "platform/advertising/PXAdmora.h"
#include "platform/base/Error.h"
#include "platform/base/UUID.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXLog.h"
#include "tests/support/CallbackInbox.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

using Inbox = vtest::CallbackInbox;

class Admora : public ::testing::Test {
protected:
    void SetUp() override { pf::AdmoraStandIn::shared().reset(); }
    void TearDown() override { pf::AdmoraStandIn::shared().reset(); }

    // Matches whole lines, so a journal entry with a suffix such as "(not claimed)" doesn't count
    // as the entry without it.
    bool journalHas(const std::string& line) {
        for (const auto& entry : pf::AdmoraStandIn::shared().journal())
            if (entry == line) return true;
        return false;
    }

    vtest::TestRoot root;
    ManualClockScope clock;
};

// Writes each ad as identifier, slash, creative type and a space, for example "ad-e1/5 ad-e2/8 ".
// The trailing space is part of the strings the tests expect, and an empty set gives an empty
// string.
std::string names(const pf::Value& ads) {
    std::string out;
    for (const auto& ad : ads.arrayValue())
        out += PXAdData_AdIdentifier(ad) + "/" + std::to_string(PXAdData_CreativeType(ad)) + " ";
    return out;
}

}  // namespace

TEST_F(Admora, SlotsAnswerAfterTheCallOffTheMainThreadAndAdsStayClaimedUntilReturned) {
    Inbox inbox;
    int context = 7;
    // No script is loaded yet, so the slot has no ads to give. The request is still answered, with
    // two empty sets: "slot-1 ", nothing, "| ", nothing and the context's 7 make "slot-1 | 7".
    PXAdPolicyEngine_RequestAdsForSlot("com.zelto.vimmera", "slot-1", pf::Value(), pf::Value(), pf::Value(), true,
                                       [&](const std::string& slot, const pf::Value& engaged, const pf::Value& disengaged, void* c) {
                                           // The context pointer comes back untouched and is read
                                           // through a cast to its real type. The local it points
                                           // to must outlive the answer, which the wait below
                                           // ensures.
                                           inbox.add(slot + " " + names(engaged) + "| " + names(disengaged) +
                                                     std::to_string(*static_cast<int*>(c)));
                                       },
                                       &context);
    ASSERT_TRUE(inbox.waitFor(1));
    EXPECT_EQ(inbox.at(0), "slot-1 | 7") << "two empty sets and the context";
    EXPECT_TRUE(inbox.offMainThread) << "never inside the call, on the caller's thread";

    ASSERT_TRUE(pf::AdmoraStandIn::shared().loadScript(std::string(VIMMERA_RADIO_FIXTURES) + "/ads.json"));
    PXAdPolicyEngine_RequestAdsForSlot("com.zelto.vimmera", "slot-2", pf::Value(), pf::Value(), pf::Value(), false,
                                       [&](const std::string& slot, const pf::Value& engaged, const pf::Value& disengaged, void*) {
                                           inbox.add(slot + " " + names(engaged) + "| " + names(disengaged));
                                       },
                                       nullptr);
    ASSERT_TRUE(inbox.waitFor(2));
    EXPECT_EQ(inbox.at(1), "slot-2 ad-e1/5 ad-e2/8 | ad-d1/5 ");
    // Engaged and disengaged ads are both claimed by the answer. The list comes in identifier
    // order, not in the order of the answer, which named ad-e1 first.
    EXPECT_EQ(pf::AdmoraStandIn::shared().claimedAds(), (std::vector<std::string>{"ad-d1", "ad-e1", "ad-e2"}));
    PXAdPolicyEngine_ReturnAd("com.zelto.vimmera", "ad-e1");
    // Returning the same ad twice does no harm: the second call changes no claim and is marked as
    // not claimed in the journal.
    PXAdPolicyEngine_ReturnAd("com.zelto.vimmera", "ad-e1");
    EXPECT_EQ(pf::AdmoraStandIn::shared().claimedAds(), (std::vector<std::string>{"ad-d1", "ad-e2"}));
    EXPECT_TRUE(journalHas("PXAdPolicyEngine_ReturnAd com.zelto.vimmera ad-e1"));
    EXPECT_TRUE(journalHas("PXAdPolicyEngine_ReturnAd com.zelto.vimmera ad-e1 (not claimed)"));
    EXPECT_TRUE(journalHas("PXAdPolicyEngine_RequestAdsForSlot com.zelto.vimmera slot-1 1"));
}

TEST_F(Admora, AdsByIdentifierAnswerKnownRecordsErrorsOrNothingOnceCancelled) {
    ASSERT_TRUE(pf::AdmoraStandIn::shared().loadScript(std::string(VIMMERA_RADIO_FIXTURES) + "/ads.json"));
    Inbox inbox;
    // One callback serves all requests of this test. The token at the start of each entry tells
    // which request was answered, and an error takes the place of the ad's identifier.
    auto callback = [&](PXAdRequestToken token, void*, const PXAdData& ad, const pf::Ref<pf::Error>& error) {
        inbox.add(std::to_string(token) + " " + (error ? "error" : PXAdData_AdIdentifier(ad)));
    };
    auto known = PXAdServer_RequestAd(0, "com.zelto.vimmera", "u-h1", 5, callback, nullptr, 0, 0);
    auto unknown = PXAdServer_RequestAd(0, "com.zelto.vimmera", "u-none", 8, callback, nullptr, 0, 0);
    // Both answers are awaited before reading, and the checks rely on them arriving in the order
    // of the requests.
    ASSERT_TRUE(inbox.waitFor(2));
    EXPECT_EQ(inbox.at(0), std::to_string(known) + " ad-h1");
    EXPECT_EQ(inbox.at(1), std::to_string(unknown) + " error");

    auto slow = PXAdServer_RequestAd(0, "com.zelto.vimmera", "u-slow", 8, callback, nullptr, 0, 0);
    // Two units of manual time are less than this ad's delay, so the request is still waiting when
    // it is cancelled. The further ten would have released it.
    clock.advance(2);
    PXAdServerCancelRequest(slow);
    clock.advance(10);
    // Answers arrive on another thread, so a wrong one needs some real time to reach the inbox
    // before the count means anything.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(inbox.size(), 2u) << "a cancelled request never calls back";
    // The same ad is asked for again without a cancel. Real time alone doesn't release it, but six
    // units of manual time do, which proves that the silence above came from the cancel.
    auto kept = PXAdServer_RequestAd(0, "com.zelto.vimmera", "u-slow", 8, callback, nullptr, 0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(inbox.size(), 2u) << "its delay is on the clock";
    clock.advance(6);
    ASSERT_TRUE(inbox.waitFor(3));
    EXPECT_EQ(inbox.at(2), std::to_string(kept) + " ad-slow");
}

TEST_F(Admora, OptInAndIdentifierAreKeptPerUserUnderADigest) {
    // The storage callbacks are set before any status or identifier is asked for, so what follows
    // is written and read through them.
    PXAdServerSetSecureStorageCallbacks(_PXWriteDataToKeychain, _PXCopyDataFromKeychain, nullptr);
    Inbox inbox;
    PXRequestOptedInStatusForDSID("90210431", [&](void*, int status, const std::string& dsid) {
        inbox.add(dsid + " " + std::to_string(status));
    }, nullptr);
    ASSERT_TRUE(inbox.waitFor(1));
    EXPECT_EQ(inbox.at(0), "90210431 0") << "no consent until given";

    // The observer is added after the first status answer and before the change, so its entry is
    // the inbox's second. It is removed again below because its block refers to the local inbox.
    auto observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kPXAdmoraID_OptInStatusDidChangeNotification, nullptr, nullptr, [&](pf::Notification* note) {
            inbox.add("changed " + note->userInfo()[kPXAdmoraID_OptInStatusDidChange_DSIDKey].stringValue() + " " +
                      std::to_string(note->userInfo()[kPXAdmoraID_OptInStatusDidChange_OptInStatusKey].intValue()));
        });
    PXSetOptedInStatusForDSID("90210431", true);
    ASSERT_TRUE(inbox.waitFor(2));
    EXPECT_EQ(inbox.at(1), "changed 90210431 1");
    // Asking again shows that the new status was kept and not merely announced.
    PXRequestOptedInStatusForDSID("90210431", [&](void*, int status, const std::string&) {
        inbox.add("now " + std::to_string(status));
    }, nullptr);
    ASSERT_TRUE(inbox.waitFor(3));
    EXPECT_EQ(inbox.at(2), "now 1");
    pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());

    // The identifier is a parseable UUID that stays the same from call to call. An empty user gets
    // an empty string, and removing the user's record leads to a new identifier at the next call.
    std::string first = PXCopyAdmoraIDForDSID("90210431", 0);
    EXPECT_TRUE(pf::UUID::fromString(first));
    EXPECT_EQ(PXCopyAdmoraIDForDSID("90210431", 0), first);
    EXPECT_EQ(PXCopyAdmoraIDForDSID("", 0), "");
    PXAdmoraID_RemoveRecordForDSID("90210431", 1);
    std::string second = PXCopyAdmoraIDForDSID("90210431", 0);
    EXPECT_NE(second, first);
    // Reads each regular file under the root as raw bytes, whatever its format. Neither the user
    // nor the identifier now in use may appear there in plain form, in this user's records or
    // elsewhere.
    for (auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string contents((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(contents.find("90210431"), std::string::npos) << entry.path();
        EXPECT_EQ(contents.find(second), std::string::npos) << entry.path();
    }
}

TEST_F(Admora, TheHeartbeatTokenNeedsAUserAndChangesOnlyWhenRenewed) {
    pf::Ref<pf::Error> error;
    // With no current user there is no token, and the reason comes back through the error
    // argument. Callers that don't need the reason may pass nullptr, as the later calls do.
    EXPECT_FALSE(PXAdServerCopyHeartbeatToken(&error));
    EXPECT_TRUE(error);
    PXAdServerSetCurrentUser("90210431", true, "143441-1,29", nullptr, nullptr);
    auto first = PXAdServerCopyHeartbeatToken(nullptr);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 32u);
    // A second read gives the same token: reading it doesn't renew it.
    EXPECT_EQ(PXAdServerCopyHeartbeatToken(nullptr), first);

    // The counter is atomic because the notification can be posted from another thread while this
    // one polls.
    std::atomic<int> posted{0};
    auto observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kPXAdServerHeartbeatTokenChangedNotification, nullptr, nullptr, [&](pf::Notification*) { ++posted; });
    pf::AdmoraStandIn::shared().renewHeartbeatToken();
    // Polls for at most 500 rounds of 10 ms, about five seconds, and stops at the first post.
    for (int i = 0; i < 500 && !posted; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    EXPECT_EQ(posted, 1);
    EXPECT_NE(PXAdServerCopyHeartbeatToken(nullptr), first);
}

TEST_F(Admora, ALoggedRunNamesNoUserDeviceOrToken) {
    // The log level belongs to the whole process, so the old value is kept and put back at the
    // end.
    int previous = KRXLogLevel();
    KRXLogSetLevel(6);
    Inbox logged;
    PXAdServerSetLoggingCallback([&](const std::string& category, const std::string& message) {
        logged.add("[" + category + "] " + message);
    }, nullptr);
    PXAdServer_Initialize([](void*, PXAdRequestToken token, const pf::Value&, const pf::Value&, const pf::Value&, int,
                             pf::Value headers, pf::Value properties) {
        headers.setObjectForKey("Box4,1", "device");
        PXAdServer_SetPropertiesForAdRequest(token, headers, properties, 0);
    }, nullptr, "Box4,1", "7.0-12A100");
    PXSetDeviceIdentifier("DEVICE-UDID-1");
    PXAdServerSetCurrentUser("90210431", false, "143441", nullptr, nullptr);
    // The identifier and the token are fetched so that the test knows their exact text and can
    // search the log for them.
    std::string identifier = PXCopyAdmoraIDForDSID("90210431", 0);
    auto token = PXAdServerCopyHeartbeatToken(nullptr);
    ASSERT_TRUE(pf::AdmoraStandIn::shared().loadScript(std::string(VIMMERA_RADIO_FIXTURES) + "/ads.json"));
    Inbox answered;
    PXAdPolicyEngine_RequestAdsForSlot("com.zelto.vimmera", "slot", pf::Value(), pf::Value(), pf::Value(), false,
                                       [&](const std::string&, const pf::Value&, const pf::Value&, void*) { answered.add("slot"); },
                                       nullptr);
    ASSERT_TRUE(answered.waitFor(1));
    // The slot's answer doesn't tell whether the properties were handed back too, so the journal
    // is polled for up to about a second. rfind with position 0 is a test for a prefix.
    for (int i = 0; i < 100; ++i) {
        bool done = false;
        for (const auto& line : pf::AdmoraStandIn::shared().journal()) done = done || line.rfind("PXAdServer_SetPropertiesForAdRequest", 0) == 0;
        if (done) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string tokenText(token->begin(), token->end());
    // The logging callback may still add lines from another thread, so the inbox's own mutex is
    // held while its lines are read directly.
    std::lock_guard lock(logged.mutex);
    // An empty log would pass each search below, so at least one line is required first.
    ASSERT_FALSE(logged.lines.empty());
    for (const auto& line : logged.lines) {
        EXPECT_EQ(line.find("90210431"), std::string::npos) << line;
        EXPECT_EQ(line.find("DEVICE-UDID-1"), std::string::npos) << line;
        EXPECT_EQ(line.find(identifier), std::string::npos) << line;
        EXPECT_EQ(line.find(tokenText), std::string::npos) << line;
    }
    KRXLogSetLevel(previous);
}

TEST_F(Admora, TheCacheFolderStaysUnderTheBoxRoot) {
    EXPECT_TRUE(PXAdServerSetCacheDirectory(pf::URL::fileURLWithPath(root.pathFor("var/mobile/Library/Caches/Admora")), 2097152));
    auto mode = std::filesystem::status(root.pathFor("var/mobile/Library/Caches/Admora")).permissions();
    // The folder is created with full rights for its owner and none for group or others.
    EXPECT_EQ(mode & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    EXPECT_FALSE(PXAdServerSetCacheDirectory(pf::URL::fileURLWithPath("/tmp/admora-outside"), 1));
    // This path begins with the root's own text and then climbs out of it, so a plain comparison
    // of prefixes would let it through. It has to be resolved before it is judged.
    EXPECT_FALSE(PXAdServerSetCacheDirectory(pf::URL::fileURLWithPath(root.path() + "/../escape"), 1));
    // A refused folder isn't created either.
    EXPECT_FALSE(std::filesystem::exists("/tmp/admora-outside"));
}

TEST_F(Admora, TheJournalKeepsTheLatestCallsAndNoAccountOrBoxIdentifier) {
    PXSetDeviceIdentifier("box-4711-serial");
    PXAdServerSetCurrentUser("99887766", true, "143441-1,29", nullptr, nullptr);
    // Both calls above were given identifying values. Whatever the journal keeps of them, those
    // values must not be in it.
    for (const auto& line : pf::AdmoraStandIn::shared().journal()) {
        EXPECT_EQ(line.find("box-4711-serial"), std::string::npos) << line;
        EXPECT_EQ(line.find("99887766"), std::string::npos) << line;
    }
    // A box running for months: the journal stays bounded and holds the newest calls.
    for (int i = 0; i < 10000; ++i) PXAdServerDidShowAd("ad-" + std::to_string(i));
    const auto journal = pf::AdmoraStandIn::shared().journal();
    EXPECT_LE(journal.size(), 4096u);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back(), "PXAdServerDidShowAd ad-9999");
}
