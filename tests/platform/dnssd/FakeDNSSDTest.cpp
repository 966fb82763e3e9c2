/*
 * Scripts remote instances, taken names and reply delays in a fake DNS-SD world and checks what
 * the C calls, and the service object built on them, report. Where a case changes the fake and
 * then calls drain, what is queued is processed without waiting, so events can be counted exactly
 * and not just waited for. Two cases install a manual clock, so that delays and timeouts pass only
 * when the test advances it. The last case does without the fixture and checks that bad arguments
 * are refused with the right error.
 */
#include "platform/dnssd/NetService.h"
#include "platform/foundation/RunLoop.h"
#include "tests/platform/dnssd/DNSSDTestSupport.h"

namespace {

using namespace dnssdtest;
using Family = vtest::FakeDNSSD::Family;

// What only a scripted world can show: instances on several interfaces and address families.
class DNSSDFake : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(DNSServiceCreateConnection(&_connection), kDNSServiceErr_NoError); }
    void TearDown() override {
        // Null in the cases that never call browse(). Operations a test starts by itself are not
        // known here, so the test has to deallocate them.
        if (_browse) DNSServiceRefDeallocate(_browse);
        DNSServiceRefDeallocate(_connection);
    }

    // Holds one browse per test: a second call would overwrite _browse and lose the first
    // reference.
    void browse(BrowseRecorder* recorder) {
        _browse = _connection;
        ASSERT_EQ(DNSServiceBrowse(&_browse, kDNSServiceFlagsShareConnection, 0, "_tapdeck._tcp", "local.",
                                   &BrowseRecorder::reply, recorder),
                  kDNSServiceErr_NoError);
    }

    // Processes whatever waits, without blocking.
    void drain() {
        // The assertion also ends the loop on an error. A failed connection can stay readable, and
        // without the early return this would then spin for ever.
        while (isReadable(DNSServiceRefSockFD(_connection), 0))
            ASSERT_EQ(DNSServiceProcessResult(_connection), kDNSServiceErr_NoError);
    }

    // Describes one instance, Phone, seen in each of the given places. A sighting is an interface
    // index with an address family, so {4, IPv4} and {4, IPv6} are two sightings on one interface.
    static vtest::FakeDNSSD::Instance remote(std::vector<vtest::FakeDNSSD::Sighting> sightings) {
        vtest::FakeDNSSD::Instance instance;
        instance.name = "Phone";
        instance.type = "_tapdeck._tcp";
        instance.sightings = std::move(sightings);
        instance.host = "phone.local.";
        instance.port = 50000;
        instance.txt = txt({"DvNm=Phone"});
        return instance;
    }

    // As a member it exists before SetUp opens the connection and is destroyed only after TearDown
    // has released it.
    vtest::FakeDNSSD _fake;
    DNSServiceRef _connection = nullptr;
    DNSServiceRef _browse = nullptr;
};

TEST_F(DNSSDFake, EachInterfaceIsOneAddAndOneRemoveWhateverTheFamilies) {
    BrowseRecorder browsed;
    browse(&browsed);
    // Three sightings on two interfaces must give two events: one add for 4, where both families
    // count as one, and one add for 7.
    _fake.addRemote(remote({{4, Family::IPv4}, {4, Family::IPv6}, {7, Family::IPv4}}));
    drain();
    ASSERT_EQ(browsed.events.size(), 2u);
    EXPECT_EQ(browsed.events[0].interfaceIndex, 4u);
    EXPECT_EQ(browsed.events[1].interfaceIndex, 7u);
    // The flag tells the receiver that another event follows directly, so it is set on the first
    // add and clear on the last.
    EXPECT_TRUE(browsed.events[0].flags & kDNSServiceFlagsMoreComing);
    EXPECT_FALSE(browsed.events[1].flags & kDNSServiceFlagsMoreComing);

    // eventsAfter is the running total. It starts at the two adds, stays at 2 when 4 loses only
    // IPv6, rises to 3 when 4 loses its last family, and to 4 when 7 goes.
    struct Step {
        vtest::FakeDNSSD::Sighting gone;
        size_t eventsAfter;
    } steps[] = {
        {{4, Family::IPv6}, 2},  // still seen on 4 over IPv4
        {{4, Family::IPv4}, 3},
        {{7, Family::IPv4}, 4},
    };
    for (const auto& step : steps) {
        _fake.removeRemoteSighting("Phone", "_tapdeck._tcp", step.gone);
        drain();
        // Has to stop the test on a mismatch, because events[2] and events[3] are read by index
        // after the loop.
        ASSERT_EQ(browsed.events.size(), step.eventsAfter) << "after interface " << step.gone.interfaceIndex;
    }
    EXPECT_FALSE(browsed.events[2].add());
    EXPECT_EQ(browsed.events[2].interfaceIndex, 4u);
    EXPECT_FALSE(browsed.events[3].add());
    EXPECT_EQ(browsed.events[3].interfaceIndex, 7u);
}

TEST_F(DNSSDFake, AResolveAnswersAgainWhenTheTXTRecordChanges) {
    _fake.addRemote(remote({{4, Family::IPv4}}));
    struct Answer {
        std::vector<std::vector<uint8_t>> records;
        static void reply(DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType, const char*, const char*,
                          uint16_t, uint16_t length, const unsigned char* txt, void* context) {
            static_cast<Answer*>(context)->records.emplace_back(txt, txt + length);
        }
    } answer;
    DNSServiceRef resolve = _connection;
    ASSERT_EQ(DNSServiceResolve(&resolve, kDNSServiceFlagsShareConnection, 4, "Phone", "_tapdeck._tcp", "",
                                &Answer::reply, &answer),
              kDNSServiceErr_NoError);
    drain();
    _fake.setRemoteTXT("Phone", "_tapdeck._tcp", txt({"DvNm=Other"}));
    drain();
    // An exact comparison: one answer for each record, in order, with no repeats.
    EXPECT_EQ(answer.records, (std::vector<std::vector<uint8_t>>{txt({"DvNm=Phone"}), txt({"DvNm=Other"})}));
    // TearDown releases only _browse and the connection, so this one is ended here, before its
    // connection goes.
    DNSServiceRefDeallocate(resolve);
}

TEST_F(DNSSDFake, ARemoteThatMovesHostIsQueriedAnew) {
    auto phone = remote({{4, Family::IPv4}});
    phone.ipv4 = {192, 168, 1, 20};
    _fake.addRemote(phone);
    QueryRecorder answers;
    DNSServiceRef query = _connection;
    ASSERT_EQ(DNSServiceQueryRecord(&query, kDNSServiceFlagsShareConnection, 4, "phone.local.", kDNSServiceType_A,
                                    kDNSServiceClass_IN, &QueryRecorder::reply, &answers),
              kDNSServiceErr_NoError);
    drain();
    // The host name stays phone.local. and only its address changes, so the running query has to
    // report the difference.
    phone.ipv4 = {192, 168, 1, 21};
    _fake.updateRemote(phone);
    drain();
    // The three events are the add of .20, its removal carrying the old address, and the add of
    // .21.
    ASSERT_EQ(answers.events.size(), 3u);
    EXPECT_TRUE(answers.events[0].add);
    EXPECT_FALSE(answers.events[1].add);
    EXPECT_EQ(answers.events[1].data, (std::vector<uint8_t>{192, 168, 1, 20}));
    EXPECT_TRUE(answers.events[2].add);
    EXPECT_EQ(answers.events[2].data, (std::vector<uint8_t>{192, 168, 1, 21}));
    DNSServiceRefDeallocate(query);
}

TEST_F(DNSSDFake, ANameTakenOnTheNetworkIsRenamedOrRefused) {
    // Makes the name taken without any registration in this process, as if another host held it.
    _fake.takeName("Box One", "_tapdeck._tcp");
    // The first round forbids renaming and must end in a conflict; the second, with flags 0, must
    // succeed under another name. The test on flags below tells the two apart.
    for (DNSServiceFlags flags : {DNSServiceFlags(kDNSServiceFlagsNoAutoRename), DNSServiceFlags(0)}) {
        RegisterResult result;
        DNSServiceRef ref = nullptr;
        ASSERT_EQ(DNSServiceRegister(&ref, flags, 0, "Box One", "_tapdeck._tcp", "", nullptr, htons(3689), 0, nullptr,
                                     &RegisterResult::reply, &result),
                  kDNSServiceErr_NoError);
        ASSERT_TRUE(pumpUntil(ref, [&] { return result.answered; }));
        if (flags) {
            EXPECT_EQ(result.error, kDNSServiceErr_NameConflict);
        } else {
            EXPECT_EQ(result.error, kDNSServiceErr_NoError);
            EXPECT_NE(result.name, "Box One");
        }
        DNSServiceRefDeallocate(ref);
    }
}

TEST_F(DNSSDFake, DelayedRepliesWaitForTheManualClock) {
    // Installed before the delay is set and anything is sent, so that the delay is measured on
    // this clock.
    auto clock = pf::ManualClock::install();
    _fake.setReplyDelay(2);
    BrowseRecorder browsed;
    browse(&browsed);
    _fake.addRemote(remote({{4, Family::IPv4}}));
    clock->advance(1.5);
    EXPECT_FALSE(isReadable(DNSServiceRefSockFD(_connection), 0));
    // 1.5 and 0.5 make up the full delay of 2, so the reply falls due exactly now.
    clock->advance(0.5);
    drain();
    EXPECT_TRUE(browsed.sawAdd("Phone"));
    // Ends the use of the manual clock, so that it isn't still current once this test is over.
    pf::Clock::setCurrent(nullptr);
}

// Resolution through the service object ends exactly once: resolved, or not when the time runs out.
class ResolveOutcome final : public pf::Object, public pf::NetServiceDelegate {
public:
    // Both callbacks append to one list, so a single comparison checks the outcomes, their order
    // and their number.
    void netServiceDidResolveAddress(pf::NetService& service) override { outcomes.push_back("resolved " + service.hostName()); }
    void netServiceDidNotResolve(pf::NetService&, int32_t) override { outcomes.push_back("not resolved"); }
    std::vector<std::string> outcomes;

private:
    // Private, so the object can't be placed on the stack or deleted by its users; it is created
    // with pf::make.
    ~ResolveOutcome() override = default;
};

TEST_F(DNSSDFake, AServiceResolvesOnceOrTimesOutOnce) {
    auto clock = pf::ManualClock::install();
    _fake.addRemote(remote({{4, Family::IPv4}}));
    auto outcome = pf::make<ResolveOutcome>();
    auto found = pf::make<pf::NetService>("local.", "_tapdeck._tcp.", "Phone", 4u);
    auto missing = pf::make<pf::NetService>("", "_tapdeck._tcp", "Nobody", 0u);
    // The services hold their delegate weakly, so outcome must be kept alive here until the last
    // check.
    found->setDelegate(pf::IWeak<pf::NetServiceDelegate>(outcome));
    missing->setDelegate(pf::IWeak<pf::NetServiceDelegate>(outcome));
    found->resolveWithTimeout(5);
    missing->resolveWithTimeout(5);
    // These turns don't wait, and the manual clock stands still meanwhile. So found can be
    // resolved, but missing can't yet run out of time.
    for (int i = 0; i < 10; ++i) pf::RunLoop::current()->runOnce(0);
    ASSERT_EQ(outcome->outcomes, (std::vector<std::string>{"resolved phone.local."}));
    EXPECT_EQ(found->port(), 50000);
    // A plain resolve would answer again on this change. The service has already reported its
    // result, so no second entry may appear.
    _fake.setRemoteTXT("Phone", "_tapdeck._tcp", txt({"DvNm=Later"}));
    // Reaches the timeout of both services, but only missing is still unresolved and reports it.
    clock->advance(5);
    for (int i = 0; i < 10; ++i) pf::RunLoop::current()->runOnce(0);
    EXPECT_EQ(outcome->outcomes, (std::vector<std::string>{"resolved phone.local.", "not resolved"}));
    pf::Clock::setCurrent(nullptr);
}

TEST(DNSSDArguments, BadCallsAreRefusedBeforeAnythingStarts) {
    vtest::FakeDNSSD fake;
    DNSServiceRef connection = nullptr;
    ASSERT_EQ(DNSServiceCreateConnection(&connection), kDNSServiceErr_NoError);
    BrowseRecorder recorder;
    // A DNS label holds at most 63 bytes, so this name is one byte too long.
    std::string longName(64, 'n');
    struct Case {
        const char* what;
        std::function<DNSServiceErrorType(DNSServiceRef*)> call;
        DNSServiceErrorType expected;
    } cases[] = {
        {"browse of another domain",
         [&](DNSServiceRef* r) { return DNSServiceBrowse(r, 0, 0, "_x._tcp", "example.com.", &BrowseRecorder::reply, &recorder); },
         kDNSServiceErr_BadParam},
        {"browse of a bad type",
         [&](DNSServiceRef* r) { return DNSServiceBrowse(r, 0, 0, "x._tcp", "", &BrowseRecorder::reply, &recorder); },
         kDNSServiceErr_BadParam},
        {"register of a 64-byte name",
         [&](DNSServiceRef* r) {
             return DNSServiceRegister(r, 0, 0, longName.c_str(), "_x._tcp", "", nullptr, 1, 0, nullptr,
                                       &RegisterResult::reply, nullptr);
         },
         kDNSServiceErr_BadParam},
        {"register on another host",
         [&](DNSServiceRef* r) {
             return DNSServiceRegister(r, 0, 0, "Box", "_x._tcp", "", "other.local.", 1, 0, nullptr,
                                       &RegisterResult::reply, nullptr);
         },
         kDNSServiceErr_BadParam},
        {"shared browse without a connection",
         [&](DNSServiceRef* r) {
             *r = nullptr;
             return DNSServiceBrowse(r, kDNSServiceFlagsShareConnection, 0, "_x._tcp", "", &BrowseRecorder::reply, &recorder);
         },
         kDNSServiceErr_BadReference},
    };
    for (auto& c : cases) {
        // Each call gets a fresh copy, so it can't overwrite connection; the last case sets its
        // copy to null to stand for a missing connection.
        DNSServiceRef ref = connection;
        EXPECT_EQ(c.call(&ref), c.expected) << c.what;
    }
    // The connection is not a registration, so it has no TXT record to update.
    EXPECT_EQ(DNSServiceUpdateRecord(connection, nullptr, 0, 1, "", 0), kDNSServiceErr_BadReference);
    // Nothing is waiting on the shared connection, so the refused calls caused no replies there.
    EXPECT_FALSE(isReadable(DNSServiceRefSockFD(connection), 0));
    DNSServiceRefDeallocate(connection);
}

}  // namespace
