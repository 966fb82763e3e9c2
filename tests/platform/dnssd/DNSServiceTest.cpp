/*
 * Runs one set of DNS-SD client cases against either World, through a parameterised fixture that
 * starts the chosen backend and opens one connection to it. Browses, resolves and queries share
 * that connection, so pumping it drives all their callbacks, while a registration gets a
 * connection of its own and is pumped separately. Callbacks write into recorder objects on the
 * test's stack, and a test pumps until a recorder holds what it expects. Those recorders are gone
 * by the time TearDown runs, so TearDown must release references without processing further
 * results.
 */
#include "tests/platform/dnssd/DNSSDTestSupport.h"

#include <cstring>

namespace {

using namespace dnssdtest;

enum class World { Fake, PrivateDaemon };

// Gives each instantiated case a readable suffix, Fake or PrivateDaemon. Googletest wants these
// suffixes unique and made of letters, digits and underscores, so a new World needs its own branch
// here.
std::string worldName(const testing::TestParamInfo<World>& info) {
    return info.param == World::Fake ? "Fake" : "PrivateDaemon";
}

// The same cases against the scripted fake and against a real avahi-daemon in a namespace of
// its own. Each reference made here is deallocated by the fixture.
class DNSSDService : public testing::TestWithParam<World> {
protected:
    void SetUp() override {
        if (GetParam() == World::Fake)
            _backend = std::make_unique<FakeBackend>();
        else
            _backend = std::make_unique<AvahiBackend>();
        std::string reason;
        // Skipping leaves SetUp at once, but googletest still calls TearDown, which then finds
        // _connection null and _refs empty.
        if (!_backend->start(&reason)) GTEST_SKIP() << reason;
        ASSERT_EQ(DNSServiceCreateConnection(&_connection), kDNSServiceErr_NoError);
    }

    void TearDown() override {
        // Newest first, and before _connection: deallocating a shared connection also ends the
        // operations on it, so their references would be stale if they were released after it.
        for (auto it = _refs.rbegin(); it != _refs.rend(); ++it) DNSServiceRefDeallocate(*it);
        if (_connection) DNSServiceRefDeallocate(_connection);
        // The backend goes last, so it is still there while the references above are being
        // released.
        _backend.reset();
    }

    // Hands ref over to TearDown. A reference kept here must not be deallocated directly
    // afterwards, or it would be released twice; release() is the way to end one early.
    DNSServiceRef keep(DNSServiceRef ref) {
        _refs.push_back(ref);
        return ref;
    }
    void release(DNSServiceRef ref) {
        // Taken off the list first, so that TearDown doesn't release the same reference again.
        std::erase(_refs, ref);
        DNSServiceRefDeallocate(ref);
    }

    // Registers on a connection of its own and waits for the outcome.
    DNSServiceRef registerService(const char* name, const char* type, uint16_t port, const std::vector<uint8_t>& txt,
                                  DNSServiceFlags flags, RegisterResult* result) {
        // Starting from null and without the share flag, the call makes a new connection. That is
        // why the wait below pumps ref and not _connection.
        DNSServiceRef ref = nullptr;
        // The API takes the port in network byte order: 3689 is 0x0E69, which a little-endian
        // machine passes as 0x690E.
        EXPECT_EQ(DNSServiceRegister(&ref, flags, 0, name, type, "local.", nullptr, htons(port), uint16_t(txt.size()),
                                     txt.data(), &RegisterResult::reply, result),
                  kDNSServiceErr_NoError);
        // Null means the call itself was refused. A non-null return says nothing about the
        // outcome, since a name conflict also arrives as an answer, so callers check result->error
        // as well.
        if (!ref) return nullptr;
        keep(ref);
        EXPECT_TRUE(pumpUntil(ref, [&] { return result->answered; })) << "no answer to registering " << name;
        return ref;
    }

    DNSServiceRef browse(const char* type, BrowseRecorder* recorder) {
        // With the share flag the call reads the connection from this variable and then overwrites
        // it with the new operation's reference. Passing &_connection itself would lose the
        // connection.
        DNSServiceRef ref = _connection;
        EXPECT_EQ(DNSServiceBrowse(&ref, kDNSServiceFlagsShareConnection, 0, type, "", &BrowseRecorder::reply, recorder),
                  kDNSServiceErr_NoError);
        return keep(ref);
    }

    // fullName is a complete DNS name in escaped form, as a resolve reports it, and not a plain
    // instance name. An interfaceIndex of 0 asks on any interface.
    DNSServiceRef query(const std::string& fullName, uint16_t type, uint32_t interfaceIndex, QueryRecorder* recorder) {
        DNSServiceRef ref = _connection;
        EXPECT_EQ(DNSServiceQueryRecord(&ref, kDNSServiceFlagsShareConnection | kDNSServiceFlagsLongLivedQuery,
                                        interfaceIndex, fullName.c_str(), type, kDNSServiceClass_IN,
                                        &QueryRecorder::reply, recorder),
                  kDNSServiceErr_NoError);
        return keep(ref);
    }

    std::unique_ptr<Backend> _backend;
    DNSServiceRef _connection = nullptr;
    std::vector<DNSServiceRef> _refs;
};

// Holds the latest successful answer to a resolve. A further answer replaces every field, so a
// test that needs the history must use a recorder that appends.
struct Resolved {
    bool answered = false;
    uint32_t interfaceIndex = 0;
    std::string fullName, host;
    // Stays in network byte order as delivered; readers apply ntohs.
    uint16_t port = 0;
    std::vector<uint8_t> txt;
    static void reply(DNSServiceRef, DNSServiceFlags, uint32_t interfaceIndex, DNSServiceErrorType error,
                      const char* fullName, const char* host, uint16_t port, uint16_t length,
                      const unsigned char* txt, void* context) {
        // An error leaves answered false, so the waiting test runs into its time limit instead of
        // reading empty fields. On success the TXT bytes are copied, because the buffer belongs to
        // the caller and is good only during the callback.
        if (error != kDNSServiceErr_NoError) return;
        *static_cast<Resolved*>(context) = {true, interfaceIndex, fullName, host, port,
                                            std::vector<uint8_t>(txt, txt + length)};
    }
};

TEST_P(DNSSDService, ARegistrationIsBrowsedResolvedAndItsHostsAddressesQueried) {
    auto record = txt({"txtvers=1", "DvNm=Den"});
    RegisterResult registered;
    ASSERT_TRUE(registerService("Box One", "_tapdeck._tcp.", 3689, record, kDNSServiceFlagsNoAutoRename, &registered));
    EXPECT_EQ(registered.error, kDNSServiceErr_NoError);
    EXPECT_TRUE(registered.flags & kDNSServiceFlagsAdd);
    EXPECT_EQ(registered.name, "Box One");

    BrowseRecorder browsed;
    browse("_tapdeck._tcp.", &browsed);
    ASSERT_TRUE(pumpUntil(_connection, [&] { return browsed.sawAdd("Box One"); }));
    const BrowseEvent& found = browsed.events.front();
    EXPECT_EQ(found.type, "_tapdeck._tcp.");
    EXPECT_EQ(found.domain, "local.");

    Resolved resolved;
    DNSServiceRef resolve = _connection;
    // Asks on the interface where the browse saw the instance, and the answer must name the same
    // one.
    ASSERT_EQ(DNSServiceResolve(&resolve, kDNSServiceFlagsShareConnection, found.interfaceIndex, "Box One",
                                "_tapdeck._tcp.", "local.", &Resolved::reply, &resolved),
              kDNSServiceErr_NoError);
    keep(resolve);
    ASSERT_TRUE(pumpUntil(_connection, [&] { return resolved.answered; }));
    EXPECT_EQ(resolved.interfaceIndex, found.interfaceIndex);
    // In a full name the space in the instance name is escaped as a backslash and its decimal
    // code, 032. The second backslash is only C++ quoting.
    EXPECT_EQ(resolved.fullName, "Box\\032One._tapdeck._tcp.local.");
    EXPECT_TRUE(resolved.host.ends_with(".local.")) << resolved.host;
    // Back in host order this must be the port given to registerService, which shows that both
    // conversions match.
    EXPECT_EQ(ntohs(resolved.port), 3689);
    EXPECT_EQ(resolved.txt, record);

    QueryRecorder v4, v6;
    query(resolved.host, kDNSServiceType_A, found.interfaceIndex, &v4);
    query(resolved.host, kDNSServiceType_AAAA, found.interfaceIndex, &v6);
    auto hasLinkLocal = [&] {
        // Link-local addresses are fe80::/10: the first byte is 0xfe and the top two bits of the
        // second are 10, which gives 0x80 to 0xbf. So fe80::1 counts and fec0::1 does not. All
        // events are searched, as the host may have other IPv6 addresses that are reported first.
        for (auto& e : v6.events)
            if (e.add && e.data.size() == 16 && e.data[0] == 0xfe && e.data[1] >= 0x80 && e.data[1] <= 0xbf) return true;
        return false;
    };
    ASSERT_TRUE(pumpUntil(_connection, [&] { return !v4.events.empty() && hasLinkLocal(); }));
    EXPECT_TRUE(v4.events[0].add);
    EXPECT_EQ(v4.events[0].data, (std::vector<uint8_t>{10, 77, 0, 1}));
}

TEST_P(DNSSDService, AnEmptyNameRegistersUnderTheDaemonsHostName) {
    RegisterResult registered;
    ASSERT_TRUE(registerService("", "_tapdeck._tcp", 3689, {}, kDNSServiceFlagsNoAutoRename, &registered));
    ASSERT_EQ(registered.error, kDNSServiceErr_NoError);
    // Only the expected name depends on the world; the rest of the case is common to both.
    EXPECT_EQ(registered.name, GetParam() == World::Fake ? "vimmera-fake" : vtest::PrivateAvahiDaemon::kHostName);

    // A zero-length TXT record is published as one empty string.
    Resolved resolved;
    DNSServiceRef resolve = _connection;
    // Uses the name that the registration reported, since the empty name passed in is not one that
    // can be resolved.
    ASSERT_EQ(DNSServiceResolve(&resolve, kDNSServiceFlagsShareConnection, 0, registered.name.c_str(),
                                "_tapdeck._tcp", "", &Resolved::reply, &resolved),
              kDNSServiceErr_NoError);
    keep(resolve);
    ASSERT_TRUE(pumpUntil(_connection, [&] { return resolved.answered; }));
    // TXT strings are each preceded by a length byte, so one empty string is a single 0 and the
    // record comes back one byte long.
    EXPECT_EQ(resolved.txt, std::vector<uint8_t>{0});
}

TEST_P(DNSSDService, ATakenNameIsAConflictOrMovesToTheNextFreeName) {
    RegisterResult first, refused, renamed;
    // Its reference is kept until TearDown, so the name stays taken during both of the later
    // attempts.
    ASSERT_TRUE(registerService("Box One", "_tapdeck._tcp", 3689, {0}, kDNSServiceFlagsNoAutoRename, &first));
    ASSERT_EQ(first.error, kDNSServiceErr_NoError);
    // The returned reference says only that the request was accepted; the conflict itself shows in
    // refused.error.
    registerService("Box One", "_tapdeck._tcp", 3690, {0}, kDNSServiceFlagsNoAutoRename, &refused);
    EXPECT_EQ(refused.error, kDNSServiceErr_NameConflict);
    // Flags of 0 leave automatic renaming on, so the same clash now ends in success under another
    // name. The checks don't fix that name, as the choice is the daemon's.
    registerService("Box One", "_tapdeck._tcp", 3691, {0}, 0, &renamed);
    EXPECT_EQ(renamed.error, kDNSServiceErr_NoError);
    EXPECT_NE(renamed.name, "Box One");
    EXPECT_FALSE(renamed.name.empty());
}

TEST_P(DNSSDService, ASubtypeIsFoundByItsOwnBrowseAndTheBaseTypesOnly) {
    RegisterResult sub, other;
    // The part after the comma is a subtype: the service is published under the base type and can
    // also be found through _abc.
    registerService("Sub Box", "_vimmera-v2._tcp.,_abc", 3689, {0}, kDNSServiceFlagsNoAutoRename, &sub);
    ASSERT_EQ(sub.error, kDNSServiceErr_NoError);
    BrowseRecorder bySubtype, byBase, byOther;
    browse("_vimmera-v2._tcp.,_abc", &bySubtype);
    browse("_vimmera-v2._tcp.", &byBase);
    browse("_vimmera-v2._tcp.,_xyz", &byOther);
    ASSERT_TRUE(pumpUntil(_connection, [&] { return bySubtype.sawAdd("Sub Box") && byBase.sawAdd("Sub Box"); }));
    // Even a subtype browse reports the base type, without the comma part.
    EXPECT_EQ(bySubtype.events[0].type, "_vimmera-v2._tcp.");
    // A service of the other subtype, registered later, shows the third browse at work.
    registerService("Other Box", "_vimmera-v2._tcp,_xyz", 3690, {0}, kDNSServiceFlagsNoAutoRename, &other);
    ASSERT_TRUE(pumpUntil(_connection, [&] { return byOther.sawAdd("Other Box") && byBase.sawAdd("Other Box"); }));
    // Checked only after byOther has delivered Other Box, so the absence of Sub Box can't be put
    // down to a browse that had not yet answered.
    EXPECT_FALSE(byOther.sawAdd("Sub Box"));
    EXPECT_FALSE(bySubtype.sawAdd("Other Box"));
}

TEST_P(DNSSDService, ATXTUpdateReachesQueriesAsGoneAndNewAndRunningResolvesAgain) {
    auto before = txt({"Pair=0000000000000001"});
    auto after = txt({"Pair=0000000000000002"});
    RegisterResult registered;
    DNSServiceRef registration =
        registerService("Pair Box", "_tapdeck._tcp", 3689, before, kDNSServiceFlagsNoAutoRename, &registered);
    ASSERT_EQ(registered.error, kDNSServiceErr_NoError);
    // The record argument must be null to mean the service's own TXT record. A registration passed
    // off as a record is refused, and the same update with null succeeds further down.
    EXPECT_EQ(DNSServiceUpdateRecord(registration, reinterpret_cast<DNSRecordRef>(registration), 0,
                                     uint16_t(after.size()), after.data(), 0),
              kDNSServiceErr_BadReference);

    // Keeps the answers in order of arrival, so the test can tell the first record from the latest
    // one.
    struct Resolves {
        std::vector<std::vector<uint8_t>> records;
        static void reply(DNSServiceRef, DNSServiceFlags, uint32_t, DNSServiceErrorType error, const char*,
                          const char*, uint16_t, uint16_t length, const unsigned char* txt, void* context) {
            if (!error) static_cast<Resolves*>(context)->records.emplace_back(txt, txt + length);
        }
    } resolves;
    DNSServiceRef resolve = _connection;
    ASSERT_EQ(DNSServiceResolve(&resolve, kDNSServiceFlagsShareConnection, 0, "Pair Box", "_tapdeck._tcp", "",
                                &Resolves::reply, &resolves),
              kDNSServiceErr_NoError);
    keep(resolve);
    QueryRecorder answers;
    // The query needs the escaped full name, while the resolve above takes the plain instance name
    // and its type separately.
    query("Pair\\032Box._tapdeck._tcp.local.", kDNSServiceType_TXT, 0, &answers);
    // The old record must have been delivered before the update is made, since a query can report
    // as gone only what it has already reported.
    ASSERT_TRUE(pumpUntil(_connection, [&] { return !answers.events.empty(); }));
    EXPECT_TRUE(answers.events[0].add);
    EXPECT_EQ(answers.events[0].data, before);

    ASSERT_EQ(DNSServiceUpdateRecord(registration, nullptr, 0, uint16_t(after.size()), after.data(), 0),
              kDNSServiceErr_NoError);
    // Searches all events, so neither the order of removal and addition nor extra events matter.
    auto saw = [&](bool add, const std::vector<uint8_t>& data) {
        for (auto& e : answers.events)
            if (e.add == add && e.data == data) return true;
        return false;
    };
    EXPECT_TRUE(pumpUntil(_connection, [&] { return saw(false, before) && saw(true, after); }));
    // The resolve, still running, answers again with the new record.
    EXPECT_TRUE(pumpUntil(_connection, [&] { return !resolves.records.empty() && resolves.records.back() == after; }));
    EXPECT_EQ(resolves.records.front(), before);
}

// Ends its own operation from inside the callback, so calls stays at 1 only if nothing more is
// delivered through that reference.
struct SelfDeallocating {
    int calls = 0;
    static void reply(DNSServiceRef ref, DNSServiceFlags, uint32_t, DNSServiceErrorType, const char*, const char*,
                      const char*, void* context) {
        ++static_cast<SelfDeallocating*>(context)->calls;
        DNSServiceRefDeallocate(ref);
    }
};

TEST_P(DNSSDService, NoCallbackRunsAfterItsReferenceIsDeallocated) {
    RegisterResult one, two, three;
    DNSServiceRef boxOne = registerService("Box One", "_tapdeck._tcp", 3689, {0}, kDNSServiceFlagsNoAutoRename, &one);
    registerService("Box Two", "_tapdeck._tcp", 3690, {0}, kDNSServiceFlagsNoAutoRename, &two);
    ASSERT_EQ(two.error, kDNSServiceErr_NoError);

    // Both instances are reported to it, but it goes at the first.
    SelfDeallocating selfEnding;
    // Not given to keep(), because the callback deallocates it and TearDown would do so a second
    // time.
    DNSServiceRef ending = _connection;
    ASSERT_EQ(DNSServiceBrowse(&ending, kDNSServiceFlagsShareConnection, 0, "_tapdeck._tcp", "",
                               &SelfDeallocating::reply, &selfEnding),
              kDNSServiceErr_NoError);
    BrowseRecorder watching;
    browse("_tapdeck._tcp", &watching);
    ASSERT_TRUE(pumpUntil(_connection, [&] { return watching.sawAdd("Box One") && watching.sawAdd("Box Two"); }));
    // The second browse has seen both boxes by now, so a second call to the first browse would
    // have had its chance.
    EXPECT_EQ(selfEnding.calls, 1);

    // Releasing the reference withdraws the registration, which the running browse must report as
    // a removal.
    release(boxOne);
    ASSERT_TRUE(pumpUntil(_connection, [&] { return watching.sawRemove("Box One"); }));

    // Replies already waiting on a connection are dropped with it.
    DNSServiceRef other = nullptr;
    ASSERT_EQ(DNSServiceCreateConnection(&other), kDNSServiceErr_NoError);
    BrowseRecorder neverCalled;
    // Never released by itself: it ends with its connection, other.
    DNSServiceRef otherBrowse = other;
    ASSERT_EQ(DNSServiceBrowse(&otherBrowse, kDNSServiceFlagsShareConnection, 0, "_tapdeck._tcp", "",
                               &BrowseRecorder::reply, &neverCalled),
              kDNSServiceErr_NoError);
    // Waits until a reply is there to read but doesn't process it, so that the next line
    // deallocates a connection with a reply still pending.
    ASSERT_TRUE(isReadable(DNSServiceRefSockFD(other), kWaitMilliseconds));
    DNSServiceRefDeallocate(other);
    // Gives the ended browses one more event they could wrongly deliver. Once the live browse has
    // seen it, the counts below are meaningful.
    registerService("Box Three", "_tapdeck._tcp", 3691, {0}, kDNSServiceFlagsNoAutoRename, &three);
    ASSERT_TRUE(pumpUntil(_connection, [&] { return watching.sawAdd("Box Three"); }));
    EXPECT_TRUE(neverCalled.events.empty());
    EXPECT_EQ(selfEnding.calls, 1);
}

TEST_P(DNSSDService, WhenTheDaemonGoesConnectionsFailUntilItIsBack) {
    BrowseRecorder before;
    browse("_tapdeck._tcp", &before);
    _backend->stopDaemon();
    ASSERT_TRUE(isReadable(DNSServiceRefSockFD(_connection), kWaitMilliseconds));
    EXPECT_EQ(DNSServiceProcessResult(_connection), kDNSServiceErr_ServiceNotRunning);
    // With no waiting time allowed, this shows that the socket stays readable after the failure
    // has been reported once. A loop that pumps while readable must therefore stop on the error.
    EXPECT_TRUE(isReadable(DNSServiceRefSockFD(_connection), 0));
    DNSServiceRef refused = nullptr;
    EXPECT_EQ(DNSServiceCreateConnection(&refused), kDNSServiceErr_ServiceNotRunning);
    BrowseRecorder never;
    DNSServiceRef shared = _connection;
    EXPECT_EQ(DNSServiceBrowse(&shared, kDNSServiceFlagsShareConnection, 0, "_tapdeck._tcp", "", &BrowseRecorder::reply,
                               &never),
              kDNSServiceErr_ServiceNotRunning);

    std::string reason;
    ASSERT_TRUE(_backend->restartDaemon(&reason)) << reason;
    // The old connection is not revived by the restart, so it is given up with its operations, in
    // the same order as in TearDown.
    for (auto it = _refs.rbegin(); it != _refs.rend(); ++it) DNSServiceRefDeallocate(*it);
    // Clearing the list and nulling _connection keeps TearDown from releasing these again, even if
    // opening the new connection fails.
    _refs.clear();
    DNSServiceRefDeallocate(_connection);
    _connection = nullptr;
    ASSERT_EQ(DNSServiceCreateConnection(&_connection), kDNSServiceErr_NoError);
    RegisterResult registered;
    registerService("Box Again", "_tapdeck._tcp", 3689, {0}, kDNSServiceFlagsNoAutoRename, &registered);
    BrowseRecorder after;
    browse("_tapdeck._tcp", &after);
    EXPECT_TRUE(pumpUntil(_connection, [&] { return after.sawAdd("Box Again"); }));
}

INSTANTIATE_TEST_SUITE_P(Worlds, DNSSDService, testing::Values(World::Fake, World::PrivateDaemon), worldName);

}  // namespace
