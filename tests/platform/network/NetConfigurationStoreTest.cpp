/*
 * Checks the live network store against a real kernel in a network namespace, the NetworkManager
 * writer against a mocked system bus, and host look-ups first with the normal resolver, then with
 * a scripted one. In the live test a change made through the sandbox's ip calls reaches the store
 * while the main loop runs, the store's handler passes it to NetworkUtilities, and an availability
 * notification comes back to a counter. Each such step therefore changes something, runs the loop
 * and only then asserts. The shared store, the interface patterns, the resolver and the
 * reachability switch are global to the process, so the code that sets them also clears them.
 */
#include "platform/network/InterfaceCounters.h"
#include "platform/network/NetworkManagerSetupWriter.h"
#include "platform/network/SystemNetworkConfigurationStore.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/HostReachability.h"
#include "platform/services/NetworkUtilities.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/TestRoot.h"
#include "tests/support/net/NetworkNamespaceScope.h"
#include "tests/support/net/SystemBusMock.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace {

// The store installed as the shared one, with the wired pattern of the sandbox's interface.
class InstalledStore {
public:
    InstalledStore() {
        // The pattern goes in before the store is built, so a read made during construction
        // already counts dummy0 as wired.
        pf::InterfaceCounters::shared().setPatternsForType("wired", {"dummy*"});
        store = std::make_unique<pf::SystemNetworkConfigurationStore>();
        // This lambda and the observer below capture this. That holds because the unique_ptr
        // member and the declared destructor leave the class neither copyable nor movable. The two
        // counters measure different things: changes counts callbacks from the store,
        // availabilityPosts the notifications that reach an observer.
        store->setChangeHandler([this] {
            ++changes;
            pf::NetworkUtilities::configurationDidChange();
        });
        pf::NetworkConfigurationStore::setShared(store.get());
        token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            pf::kNetworkAvailabilityChangedNotification, nullptr, nullptr, [this](pf::Notification*) { ++availabilityPosts; });
    }
    ~InstalledStore() {
        // The body runs before the members are destroyed, so the observer is gone and the shared
        // pointer is cleared while the store still exists. Nothing is left pointing at a dead
        // object when the next test starts.
        pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        pf::NetworkConfigurationStore::setShared(nullptr);
        pf::InterfaceCounters::shared().setPatternsForType("wired", {});
    }
    std::unique_ptr<pf::SystemNetworkConfigurationStore> store;
    int changes = 0;
    int availabilityPosts = 0;
    pf::Ref<pf::Object> token;
};

TEST(NetConfigurationStore, LiveStateFollowsTheKernelWithOneCallbackPerChange) {
    vtest::NetworkNamespaceScope sandbox;
    VTEST_ENTER_NETWORK_NAMESPACE(sandbox);
    std::string output;
    // A kernel without the dummy driver gets a veth pair of that name, whose other end is up too.
    if (!sandbox.ip({"link", "add", "dummy0", "type", "dummy"}, &output) &&
        !(sandbox.ip({"link", "add", "dummy0", "type", "veth", "peer", "name", "peer0"}, &output) &&
          sandbox.ip({"link", "set", "peer0", "up"}, &output)))
        GTEST_SKIP() << "the sandbox refused an interface: " << output;
    // The order matters: the kernel accepts a gateway only if it can be reached, here through the
    // /24 on an interface that is up, so the default route comes last. A refused step says
    // something about the machine and not about the store, hence a skip and not a failure.
    for (std::vector<std::string> step : {std::vector<std::string>{"addr", "add", "192.0.2.10/24", "dev", "dummy0"},
                                          {"link", "set", "dummy0", "up"},
                                          {"route", "add", "default", "via", "192.0.2.1"}}) {
        if (!sandbox.ip(step, &output)) GTEST_SKIP() << "the sandbox refused a step: " << output;
    }
    // Installed only once the interface is ready, so the setup steps above are not counted. The
    // exact count of 1 further down relies on changes being 0 until the address is removed.
    InstalledStore installed;
    ASSERT_TRUE(installed.store->isWatching());
    pf::NetworkInterfaceState wired = installed.store->interfaceState(pf::kNetworkInterfaceWired);
    EXPECT_EQ(wired.interfaceName, "dummy0");
    EXPECT_TRUE(wired.isActive());
    EXPECT_EQ(wired.address, "192.0.2.10");
    // The prefix given to ip comes back as a dotted mask: 24 one bits are 255.255.255.0.
    EXPECT_EQ(wired.mask, "255.255.255.0");
    EXPECT_EQ(wired.router, "192.0.2.1");
    EXPECT_FALSE(wired.hardwareAddress.empty());
    // A type without a matching interface gives a state with an empty name, not an error.
    EXPECT_EQ(installed.store->interfaceState(pf::kNetworkInterfaceWireless).interfaceName, "");
    EXPECT_TRUE(pf::NetworkUtilities::isPhysicalNetworkAvailable());
    EXPECT_TRUE(pf::NetworkUtilities::isInternetAvailable());

    // The address goes, and its routes with it: one callback for the lot.
    ASSERT_TRUE(sandbox.ip({"addr", "del", "192.0.2.10/24", "dev", "dummy0"}, &output)) << output;
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return installed.changes >= 1; }));
    // The wait above ends at the first callback. These extra turns give a second one time to
    // arrive, so the 1 below means one in total and not just one so far.
    for (int i = 0; i < 5; ++i) pf::RunLoop::main()->runOnce(0.01);
    EXPECT_EQ(installed.changes, 1);
    EXPECT_EQ(installed.store->interfaceState(pf::kNetworkInterfaceWired).address, "");
    // The link is still up here; losing the address and the route is enough to end internet
    // access.
    EXPECT_FALSE(pf::NetworkUtilities::isInternetAvailable());

    // Address and route come back in two steps, so a post may arrive before the route is in place.
    // The wait asks for a new post and for an available internet together, and so accepts either
    // timing.
    int postsBefore = installed.availabilityPosts;
    ASSERT_TRUE(sandbox.ip({"addr", "add", "192.0.2.10/24", "dev", "dummy0"}, &output)) << output;
    ASSERT_TRUE(sandbox.ip({"route", "add", "default", "via", "192.0.2.1"}, &output)) << output;
    // Heard by the store, not only read from the kernel.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] {
        return installed.availabilityPosts > postsBefore && pf::NetworkUtilities::isInternetAvailable();
    }));
    // Counted afresh, so the posts already received for the recovery cannot satisfy the wait for
    // the link going down.
    postsBefore = installed.availabilityPosts;

    ASSERT_TRUE(sandbox.ip({"link", "set", "dummy0", "down"}, &output)) << output;
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return installed.availabilityPosts > postsBefore; }));
    EXPECT_FALSE(pf::NetworkUtilities::isPhysicalNetworkAvailable());
    EXPECT_FALSE(pf::NetworkUtilities::isInternetAvailable());
}

TEST(NetConfigurationStore, ASaveWithoutAWriterStaysInTheProgram) {
    // A local store that is never made the shared one and gets no writer: the save succeeds and
    // setup() returns what was kept.
    pf::SystemNetworkConfigurationStore store;
    pf::NetworkSetup manual{true, "192.0.2.20", "255.255.255.0", "192.0.2.1", {"192.0.2.53"}};
    ASSERT_TRUE(store.saveSetup(pf::kNetworkInterfaceWired, manual, nullptr));
    auto kept = store.setup(pf::kNetworkInterfaceWired);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->address, "192.0.2.20");
    EXPECT_EQ(kept->dnsServers, std::vector<std::string>{"192.0.2.53"});
    pf::Ref<pf::Error> error;
    // The value 7 is refused as an interface and the error object is filled in. The save above
    // passed nullptr, so asking for the error is optional.
    EXPECT_FALSE(store.saveSetup(7, manual, &error));
    EXPECT_TRUE(error);
}

}  // namespace

namespace {

TEST(NetConfigurationStore, AManualSaveReachesTheNetworkManagerAndIsApplied) {
    vtest::TestRoot root;
    vtest::SystemBusMock mock;
    VTEST_START_SYSTEM_BUS_MOCK(mock, root.pathFor("dbus"), "networkmanager", "org.freedesktop.NetworkManager");
    // The writer is given an interface name, so the mock needs a device called eth0 before the
    // write.
    std::string added = mock.gdbusCall("/org/freedesktop/NetworkManager", "org.freedesktop.DBus.Mock.AddEthernetDevice",
                                       {"eth0", "eth0", "100"});
    ASSERT_NE(added.find("eth0"), std::string::npos) << added;
    pf::NetworkManagerSetupWriter writer;
    pf::NetworkSetup manual{true, "192.0.2.20", "255.255.255.0", "192.0.2.1", {"192.0.2.53"}};
    pf::Ref<pf::Error> error;
    ASSERT_TRUE(writer.write("eth0", manual, &error)) << (error ? error->description() : "");
    std::string calls = mock.calls();
    auto saved = calls.find("AddConnection");
    ASSERT_NE(saved, std::string::npos) << calls;
    // Cuts out the single log line of the AddConnection call, so the values checked next must all
    // belong to that call and cannot be found in another one.
    std::string line = calls.substr(saved, calls.find('\n', saved) - saved);
    EXPECT_NE(line.find("\"method\": \"manual\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"address\": \"192.0.2.20\", \"prefix\": 24"), std::string::npos) << line;
    EXPECT_NE(line.find("\"gateway\": \"192.0.2.1\""), std::string::npos) << line;
    // The bytes 192, 0, 2, 53 read as a little-endian number: 53 * 2^24 + 2 * 2^16 + 0 * 2^8 + 192
    // = 889323712.
    EXPECT_NE(line.find("889323712"), std::string::npos) << "192.0.2.53 in network order: " << line;
    // The search starts at the save, so an activation logged before it would not count.
    EXPECT_NE(calls.find("ActivateConnection", saved), std::string::npos) << "applied";

    // A second save changes the same connection.
    pf::NetworkSetup dhcp;
    ASSERT_TRUE(writer.write("eth0", dhcp, &error));
    EXPECT_NE(mock.calls().find("Update"), std::string::npos);
    EXPECT_FALSE(writer.write("eth0", pf::NetworkSetup{true, "192.0.2.300", "255.255.255.0", "", {}}, &error));
}

}  // namespace

namespace {

TEST(NetReachability, AnUnresolvableHostIsNotReachableAndTheLookupStaysOffTheMainThread) {
    vtest::NetworkNamespaceScope sandbox;
    VTEST_ENTER_NETWORK_NAMESPACE(sandbox);
    pf::HostReachability::setServiceInstalled(true);
    std::optional<uint32_t> flags;
    // The .invalid top-level domain is reserved and never resolves, so the expected answer does
    // not depend on the machine's name servers.
    pf::HostReachability::checkHost("vimmera-unresolvable.invalid", [&](uint32_t answer) { flags = answer; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return flags.has_value(); }, 30));
    EXPECT_FALSE(*flags & pf::HostReachability::kReachable);

    // Shared with the look-up threads, which may outlive a check the test no longer waits for.
    struct Lookups {
        std::mutex mutex;
        std::vector<bool> onMainThread;
    };
    auto lookups = std::make_shared<Lookups>();
    // Runs on the look-up threads, so it notes under the mutex whether it was called on the main
    // thread.
    pf::HostReachability::setResolverForTesting([lookups](const std::string& host, bool* isLocal) {
        std::lock_guard lock(lookups->mutex);
        lookups->onMainThread.push_back(pf::RunLoop::main()->isCurrent());
        *isLocal = true;
        return host == "box.local";
    });
    // Returns a copy made under the lock, so the caller can loop over it while look-ups go on
    // adding entries.
    auto seen = [&] {
        std::lock_guard lock(lookups->mutex);
        return lookups->onMainThread;
    };
    flags.reset();
    // An empty optional means not known yet, which differs from flags without kReachable. Once
    // checkHost has delivered its answer, the same call returns the flags.
    EXPECT_EQ(pf::HostReachability::flagsForHost("box.local"), std::nullopt) << "no answer yet on the main thread";
    pf::HostReachability::checkHost("box.local", [&](uint32_t answer) { flags = answer; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return flags.has_value(); }));
    // Compared whole and not masked: the resolver also sets isLocal, and that adds no further bit
    // to the answer.
    EXPECT_EQ(*flags, pf::HostReachability::kReachable);
    EXPECT_EQ(pf::HostReachability::flagsForHost("box.local"), pf::HostReachability::kReachable);
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return seen().size() >= 2; }));
    for (bool main : seen()) EXPECT_FALSE(main);
    pf::HostReachability::setResolverForTesting({});
    pf::HostReachability::setServiceInstalled(false);
}

}  // namespace
