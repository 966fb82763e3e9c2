/*
 * Runs the discovery side of LintroManager on a manual clock and a fake DNS-SD daemon, so timeouts
 * and restarts happen when a test moves time. A test starts a browse, changes the fake network or
 * the daemon, and calls pump, which carries the answers through the run loop and the deferred
 * queue to Recorder; the counts and ids recorded there are then compared. Later tests need no
 * browse: they check the TXT record conversions in both directions and the building of service
 * names. The last one goes back to the fixture for LintroShutdown.
 */
#include "mediacore/discovery/LintroManager.h"

#include "mediacore/runtime/LMDeferredCall.h"
#include "tests/mediacore/discovery/DiscoveryTestSupport.h"
#include "mediacore/runtime/LMRunLoopTimer.h"
#include "mediacore/runtime/LMRuntime.h"
#include "mediacore/runtime/LMThread.h"
#include "mediacore/runtime/YBAppEvent.h"
#include "platform/foundation/RunLoop.h"
#include "tests/mediacore/support/ManualUpTimeClock.h"
#include "tests/support/dnssd/FakeDNSSD.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kType = "_tapdeck._tcp.";

// Encodes the entries as a TXT record holds them, a length byte and then the text: "a=1" becomes
// 3, 'a', '=', '1'. An entry must not be longer than 255 bytes, the most its length byte can say.
std::vector<uint8_t> txtOf(std::initializer_list<std::string> entries) {
    std::vector<uint8_t> bytes;
    for (const auto& e : entries) {
        bytes.push_back(uint8_t(e.size()));
        bytes.insert(bytes.end(), e.begin(), e.end());
    }
    return bytes;
}

// The name is looked up during the callback and not afterwards, when the id of a removed service
// is no longer known.
struct Recorder : LintroDiscoverDelegate {
    struct Found {
        uint32_t id;
        pf::Value txt;
        std::string name;
    };
    std::vector<Found> found;
    std::vector<std::pair<uint32_t, std::string>> removed;
    void serviceFound(uint32_t id, const pf::Value& txt) override {
        char name[256];
        LintroCopyServiceName(id, name, sizeof name);
        found.push_back({id, txt, name});
    }
    void serviceRemoved(uint32_t id) override {
        char name[256];
        LintroCopyServiceName(id, name, sizeof name);
        removed.push_back({id, name});
    }
};

void runDeferred(LMFourCharCode, LMFourCharCode, void*, size_t, const void*) {
    LMDeferredCallClearPending();
    LMDeferredCallRunPending(0);
}

class LintroManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        discoverytest::startRuntime();
        if (HasFatalFailure()) return;
        const YBAppEventPair pair[] = {{kYBAppEventClassUtility, kYBAppEventRunDeferredCalls}};
        ASSERT_EQ(YBAppEventInstallHandler(pair, 1, runDeferred, nullptr), 0);
    }
    void TearDown() override {
        LintroBrowseStop(kType);
        discoverytest::stopRuntime();
    }
    // Alternates between the run loop and the deferred queue, since work done in one may leave
    // work for the other. Several passes let a browse result lead on to the answers that follow
    // from it.
    void pump(int passes = 6) {
        for (int i = 0; i < passes; ++i) {
            pf::RunLoop::main()->runOnce(0);
            LMDeferredCallRunPending(0);
        }
    }
    void advance(double seconds) {
        clock.advanceSeconds(seconds);
        pump();
    }
    static vtest::FakeDNSSD::Instance remote(const std::string& name, std::vector<uint8_t> txt,
                                             std::vector<vtest::FakeDNSSD::Sighting> sightings = {
                                                 {1, vtest::FakeDNSSD::Family::IPv4}}) {
        vtest::FakeDNSSD::Instance instance;
        instance.name = name;
        instance.type = "_tapdeck._tcp";
        instance.sightings = std::move(sightings);
        instance.host = "phone.local.";
        instance.port = 5000;
        instance.txt = std::move(txt);
        instance.ipv4 = {127, 0, 0, 1};
        return instance;
    }

    mctest::ManualUpTimeClock clock;
    vtest::FakeDNSSD fake;
    Recorder recorder;
};

TEST_F(LintroManagerTest, InstanceOnTwoInterfacesIsFoundOnceAndNeedsTwoRemoves) {
    ASSERT_EQ(LintroBrowseStart(kType, "local.", 0, &recorder), 0);
    fake.addRemote(remote("Den Phone", txtOf({"RemN=Remote"}),
                          {{1, vtest::FakeDNSSD::Family::IPv4}, {3, vtest::FakeDNSSD::Family::IPv4}}));
    pump();
    ASSERT_EQ(recorder.found.size(), 1u);
    EXPECT_EQ(recorder.found[0].name, "Den Phone");
    EXPECT_GE(recorder.found[0].id, 100u);
    EXPECT_EQ(recorder.found[0].txt["RemN"].stringValue(), "Remote");
    uint32_t id = recorder.found[0].id;
    EXPECT_TRUE(LintroServiceExists(id));
    EXPECT_TRUE(LintroServiceHasName(id, "Den Phone"));
    EXPECT_FALSE(LintroServiceHasName(id, "Den phone"));

    fake.removeRemoteSighting("Den Phone", "_tapdeck._tcp", {1, vtest::FakeDNSSD::Family::IPv4});
    pump();
    EXPECT_TRUE(recorder.removed.empty());
    fake.removeRemoteSighting("Den Phone", "_tapdeck._tcp", {3, vtest::FakeDNSSD::Family::IPv4});
    pump();
    ASSERT_EQ(recorder.removed.size(), 1u);
    EXPECT_EQ(recorder.removed[0].first, id);
    EXPECT_EQ(recorder.removed[0].second, "Den Phone");  // still listed while it is reported
    EXPECT_FALSE(LintroServiceExists(id));
}

TEST_F(LintroManagerTest, TXTChangeAfterTheFirstAnswerIsNotReportedButAReturnIsReadAfresh) {
    ASSERT_EQ(LintroBrowseStart(kType, "local.", 0, &recorder), 0);
    fake.addRemote(remote("Den Phone", txtOf({"k=1"})));
    pump();
    ASSERT_EQ(recorder.found.size(), 1u);
    advance(40);
    fake.setRemoteTXT("Den Phone", "_tapdeck._tcp", txtOf({"k=2"}));
    pump();
    EXPECT_EQ(recorder.found.size(), 1u);

    fake.removeRemote("Den Phone", "_tapdeck._tcp");
    pump();
    fake.addRemote(remote("Den Phone", txtOf({"k=3"})));
    pump();
    ASSERT_EQ(recorder.found.size(), 2u);
    // A service that comes back gets a new id, so an id kept from before does not lead to it.
    EXPECT_NE(recorder.found[1].id, recorder.found[0].id);
    EXPECT_EQ(recorder.found[1].txt["k"].stringValue(), "3");
}

TEST_F(LintroManagerTest, BrowseStartRefusesBadCalls) {
    ASSERT_EQ(LintroBrowseStart(kType, "local.", 0, &recorder), 0);
    EXPECT_EQ(LintroBrowseStart(kType, "local.", 0, &recorder), -50);
    EXPECT_EQ(LintroBrowseStart("", "local.", 0, &recorder), -50);
    OSStatus offMain = 0;
    std::thread([&] { offMain = LintroBrowseStart("_other._tcp.", "local.", 0, &recorder); }).join();
    EXPECT_EQ(offMain, -50);
    // The first browse is untouched.
    fake.addRemote(remote("Den Phone", txtOf({"k=1"})));
    pump();
    EXPECT_EQ(recorder.found.size(), 1u);
}

TEST_F(LintroManagerTest, StoppingTheBrowseReportsEveryInstanceRemoved) {
    ASSERT_EQ(LintroBrowseStart(kType, "local.", 0, &recorder), 0);
    fake.addRemote(remote("A", txtOf({"k=1"})));
    fake.addRemote(remote("B", txtOf({"k=1"})));
    pump();
    ASSERT_EQ(recorder.found.size(), 2u);
    LintroBrowseStop(kType);
    // No pump in between: the removals are reported before LintroBrowseStop returns, in the order
    // in which the services were found.
    ASSERT_EQ(recorder.removed.size(), 2u);
    EXPECT_EQ(recorder.removed[0].first, recorder.found[0].id);
    EXPECT_EQ(recorder.removed[1].first, recorder.found[1].id);
    EXPECT_FALSE(LintroServiceExists(recorder.found[0].id));
}

TEST_F(LintroManagerTest, DaemonFailureRemovesEveryInstanceOnceAndARestartFindsThemAgain) {
    ASSERT_EQ(LintroBrowseStart(kType, "local.", 0, &recorder), 0);
    fake.addRemote(remote("A", txtOf({"k=1"})));
    fake.addRemote(remote("B", txtOf({"k=1"})));
    pump();
    ASSERT_EQ(recorder.found.size(), 2u);
    uint32_t before = LintroRestartsRun();
    fake.failDaemon();
    pump();
    EXPECT_EQ(recorder.removed.size(), 2u);
    fake.restartDaemon();
    advance(4.9);
    EXPECT_EQ(LintroRestartsRun(), before);
    // 4.9 and 0.2 seconds make 5.1, just past the restart that falls due 5 seconds after the
    // failure.
    advance(0.2);
    EXPECT_EQ(LintroRestartsRun(), before + 1);
    pump();
    // Two finds before the failure and two after the restart make 4. The removals stay at 2, as
    // the restart must not report the old services again.
    EXPECT_EQ(recorder.found.size(), 4u);
    EXPECT_EQ(recorder.removed.size(), 2u);
}

TEST_F(LintroManagerTest, DaemonLeftDownIsRestartedTenTimesAndThenLeft) {
    ASSERT_EQ(LintroBrowseStart(kType, "local.", 0, &recorder), 0);
    uint32_t before = LintroRestartsRun();
    fake.failDaemon();
    pump();
    std::vector<double> restartTimes;
    // Quarter seconds add up exactly, so each restart is seen at the step it falls due.
    for (int quarter = 1; quarter <= 2400; ++quarter) {
        uint32_t count = LintroRestartsRun();
        advance(0.25);
        if (LintroRestartsRun() != count) restartTimes.push_back(quarter / 4.0);
    }
    // The times checked below fit a first restart after 5 seconds and nine more at intervals of
    // 30: 5 + 30 is 35, and 5 + 9 * 30 is 275. The loop ran on to 600 seconds, which shows that no
    // eleventh follows.
    ASSERT_EQ(LintroRestartsRun() - before, 10u);
    ASSERT_EQ(restartTimes.size(), 10u);
    EXPECT_NEAR(restartTimes.front(), 5.0, 0.01);
    EXPECT_NEAR(restartTimes[1], 35.0, 0.01);
    EXPECT_NEAR(restartTimes.back(), 275.0, 0.01);
}

TEST_F(LintroManagerTest, ADaemonThatFailsEachNewConnectionAtOnceIsLeftAfterTenRestartsWithoutAGoodResult) {
    ASSERT_EQ(LintroBrowseStart(kType, "local.", 0, &recorder), 0);
    const uint32_t before = LintroRestartsRun();
    // The daemon takes every new connection and fails it before anything is answered.
    auto failAtOnce = [&] {
        // Failing the daemon drops the current connection; bringing it back at once lets the next
        // restart connect, only to be failed in the same way by the next call.
        fake.failDaemon();
        fake.restartDaemon();
        pump();
    };
    failAtOnce();
    for (int quarter = 1; quarter <= 2400; ++quarter) {
        const uint32_t count = LintroRestartsRun();
        advance(0.25);
        if (LintroRestartsRun() == count) continue;
        if (LintroRestartsRun() - before == 6) {
            // One rebuild that works: its answers start the count of restarts afresh.
            fake.addRemote(remote("A", txtOf({"k=1"})));
            pump();
            ASSERT_EQ(recorder.found.size(), 1u);
            // The instance is taken away again so that later rebuilds get no answer that would
            // start the count anew.
            fake.removeRemote("A", "_tapdeck._tcp");
            pump();
        }
        failAtOnce();
    }
    // Six restarts up to the good result and ten more after it.
    EXPECT_EQ(LintroRestartsRun() - before, 16u);
}

TEST(LintroTXTRecord, DictionaryFromRecordBytes) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::map<std::string, std::string> want;  // empty: no dictionary
    };
    std::vector<uint8_t> pastTheEnd = txtOf({"a=1"});
    pastTheEnd.push_back(9);
    pastTheEnd.insert(pastTheEnd.end(), {'b', '=', '2'});
    std::vector<uint8_t> badUTF8 = txtOf({"a=1"});
    badUTF8.insert(badUTF8.end(), {3, 'k', '=', 0xff});
    // The cases in turn: the key ends at the first equals sign; entries with an empty key or an
    // empty value are dropped; the first of two equal keys wins; an entry without an equals sign
    // gives no pair; a length that runs past the end stops the reading but keeps what came before;
    // text that is not UTF-8 is dropped; an empty entry at the start ends the reading, so the pair
    // after it is not seen.
    const Case cases[] = {
        {txtOf({"a=b=c"}), {{"a", "b=c"}}},
        {txtOf({"=x", "k=", "z=1"}), {{"z", "1"}}},
        {txtOf({"k=1", "k=2"}), {{"k", "1"}}},
        {txtOf({"flag"}), {}},
        {pastTheEnd, {{"a", "1"}}},
        {badUTF8, {{"a", "1"}}},
        {{0, 3, 'a', '=', '1'}, {}},
    };
    for (const auto& c : cases) {
        pf::Value dictionary = LintroTXTRecordCopyDictionary(c.bytes.data(), c.bytes.size());
        if (c.want.empty()) {
            EXPECT_TRUE(dictionary.isNull());
            continue;
        }
        std::map<std::string, std::string> got;
        for (const auto& [key, value] : dictionary.dictionaryValue()) got[key] = value.stringValue();
        EXPECT_EQ(got, c.want);
    }
}

TEST(LintroTXTRecord, RecordFromDictionaryStartsWithTheVersion) {
    TXTRecordRef record;
    ASSERT_EQ(LintroTXTRecordCreateFromDictionary(pf::Value::dictionary({{"Ver", "131077"}, {"n", 5}}), &record), 0);
    auto bytes = static_cast<const uint8_t*>(TXTRecordGetBytesPtr(&record));
    std::vector<uint8_t> got(bytes, bytes + TXTRecordGetLength(&record));
    EXPECT_EQ(got, txtOf({"txtvers=1", "Ver=131077"}));  // a value that is not text is left out
    LintroTXTRecordDispose(&record);
    EXPECT_EQ(LintroTXTRecordCreateFromDictionary(pf::Value::dictionary(), nullptr), -50);
}

// Writes the length into the first element and the text after it, so the buffer needs one element
// more than the text; 256 elements hold up to 255 units.
void setUStr(UniChar* out, const std::u16string& text) {
    out[0] = UniChar(text.size());
    for (size_t i = 0; i < text.size(); ++i) out[i + 1] = text[i];
}

TEST(LintroServiceName, ShortensTheBaseUntilTheNameFits) {
    UniChar base[256], suffix[256], none[256];
    setUStr(none, u"");
    char out[64];
    setUStr(base, std::u16string(70, u'a'));
    // The name may take 63 bytes, and "_3" needs two of them, so 61 of the 70 letters stay. True
    // reports that the base was cut.
    EXPECT_TRUE(LintroMakeServiceName(base, none, 3, out));
    EXPECT_EQ(std::string(out), std::string(61, 'a') + "_3");

    setUStr(base, std::u16string(40, u'\u00e9'));
    EXPECT_TRUE(LintroMakeServiceName(base, none, 1, out));
    // The limit counts UTF-8 bytes. Of the 61 bytes left beside "_1", 30 two-byte letters fill 60;
    // the last byte stays unused because a letter is not split, and the name is 62 bytes long.
    std::string e30;
    for (int i = 0; i < 30; ++i) e30 += "\xc3\xa9";
    EXPECT_EQ(std::string(out), e30 + "_1");
    EXPECT_EQ(std::strlen(out), 62u);

    setUStr(base, u"0000000000001234");
    setUStr(suffix, u"A1B2C3D4E5F6");
    // A count of 0 adds no number, and a name that fits gives false: 16 + 1 + 12 + 2 is 31 bytes
    // in the longer case.
    EXPECT_FALSE(LintroMakeServiceName(base, none, 0, out));
    EXPECT_EQ(std::string(out), "0000000000001234");
    EXPECT_FALSE(LintroMakeServiceName(base, suffix, 1, out));
    EXPECT_EQ(std::string(out), "0000000000001234_A1B2C3D4E5F6_1");
}

TEST(LintroServiceName, Version) {
    uint32_t version = 0;
    ASSERT_EQ(LintroGetVersion(&version), 0);
    EXPECT_EQ(version, 0x07008000u);
    EXPECT_EQ(LintroGetVersion(nullptr), -50);
}

}  // namespace

namespace {

class LintroShutdownTest : public LintroManagerTest {};

TEST_F(LintroShutdownTest, NoDelegateIsCalledAfterTheShutdown) {
    ASSERT_EQ(LintroBrowseStart(kType, "local.", 0, &recorder), 0);
    fake.addRemote(remote("A", txtOf({"k=1"})));
    pump();
    ASSERT_EQ(recorder.found.size(), 1u);
    fake.addRemote(remote("B", txtOf({"k=1"})));  // its answers wait on the connection
    // Unlike LintroBrowseStop, the shutdown drops the listed services without reporting them as
    // removed.
    LintroShutdown();
    pump();
    advance(40);
    EXPECT_EQ(recorder.found.size(), 1u);
    EXPECT_TRUE(recorder.removed.empty());
    EXPECT_FALSE(LintroServiceExists(recorder.found[0].id));
    // A type still being browsed would be refused with -50, so 0 also shows that the old browse is
    // gone.
    EXPECT_EQ(LintroBrowseStart(kType, "local.", 0, &recorder), 0);  // and browsing can start afresh
}

}  // namespace
