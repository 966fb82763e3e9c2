/*
 * Checks the browser and service objects against a private avahi daemon, with the avahi
 * command-line tools acting as peers. Results arrive through the current run loop, which runUntil
 * keeps turning until a condition holds. One Recorder serves as delegate for the browser and for
 * the services, and the conditions are read from what it has noted. Delegates are held weakly, so
 * each test keeps its Recorder in a local reference.
 */
#include "platform/dnssd/NetService.h"
#include "platform/dnssd/NetServiceBrowser.h"
#include "platform/foundation/RunLoop.h"
#include "tests/platform/dnssd/DNSSDTestSupport.h"

#include <chrono>
#include <set>

namespace {

using namespace dnssdtest;

// Measures real time. The condition is tested before the limit, so one that already holds succeeds
// even with 0 seconds. A turn may wait up to 0.02 seconds, so the limit can be overrun slightly.
bool runUntil(const std::function<bool()>& done, double seconds = kWaitMilliseconds / 1000.0) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        pf::RunLoop::current()->runOnce(0.02);
    }
    return true;
}

// Records what the browser and the services it found tell, and resolves each service it finds.
class Recorder final : public pf::Object, public pf::NetServiceBrowserDelegate, public pf::NetServiceDelegate {
public:
    void netServiceBrowserWillSearch(pf::NetServiceBrowser&) override { searching = true; }
    void netServiceBrowserDidFindServiceMoreComing(pf::NetServiceBrowser&, pf::NetService& service, bool) override {
        found.insert(service.name());
        // The callback is handed only a reference, so this keeps the service alive while its
        // resolve is running.
        services.push_back(pf::Ref<pf::NetService>(&service));
        // Set before the resolve starts, so that its outcome has somewhere to go.
        service.setDelegate(pf::IWeak<pf::NetServiceDelegate>(this));
        service.resolveWithTimeout(10);
    }
    void netServiceBrowserDidRemoveServiceMoreComing(pf::NetServiceBrowser&, pf::NetService& service, bool) override {
        removed.insert(service.name());
    }
    void netServiceBrowserDidNotSearch(pf::NetServiceBrowser&, int32_t error) override { searchError = error; }
    void netServiceBrowserDidStopSearch(pf::NetServiceBrowser&) override { stopped = true; }
    void netServiceDidResolveAddress(pf::NetService& service) override {
        // Assignment by name: a later answer for the same service replaces the earlier one.
        resolved[service.name()] = pf::NetService::dictionaryFromTXTRecordData(service.TXTRecordData());
        ports[service.name()] = service.port();
    }
    void netServiceDidNotResolve(pf::NetService& service, int32_t) override { unresolved.insert(service.name()); }
    void netServiceDidPublish(pf::NetService&) override { published = true; }
    void netServiceDidNotPublish(pf::NetService&, int32_t error) override { publishError = error; }

    bool searching = false, stopped = false, published = false;
    int32_t searchError = 0, publishError = 0;
    // Sets of names, so an instance reported more than once, for example on several interfaces,
    // counts once.
    std::set<std::string> found, removed, unresolved;
    std::map<std::string, pf::Value::Dictionary> resolved;
    std::map<std::string, int> ports;
    std::vector<pf::Ref<pf::NetService>> services;

private:
    ~Recorder() override = default;
};

class DNSSDBrowser : public testing::Test {
protected:
    void SetUp() override { VTEST_START_PRIVATE_AVAHI(_daemon); }
    // Googletest builds a new fixture for each test, so names published in one test don't carry
    // over to the next.
    vtest::PrivateAvahiDaemon _daemon;
};

TEST_F(DNSSDBrowser, FindsResolvesAndLosesPeersServices) {
    // avahi-publish keeps the service registered for as long as it runs, so the peer's life is the
    // service's life.
    pid_t one = _daemon.startPeer({"avahi-publish", "-s", "Box One", "_lanshare._tcp", "3689", "hG=abc"});
    pid_t two = _daemon.startPeer({"avahi-publish", "-s", "Box Two", "_lanshare._tcp", "3690", "hG=xyz"});
    ASSERT_GT(one, 0);
    ASSERT_GT(two, 0);

    auto recorder = pf::make<Recorder>();
    auto browser = pf::make<pf::NetServiceBrowser>();
    browser->setDelegate(pf::IWeak<pf::NetServiceBrowserDelegate>(recorder));
    browser->searchForServicesOfTypeInDomain("_lanshare._tcp.", "");
    // No run loop turn comes before this check, so the delegate must be told during the search
    // call itself.
    EXPECT_TRUE(recorder->searching);
    ASSERT_TRUE(runUntil([&] { return recorder->resolved.count("Box One") && recorder->found.count("Box Two"); }))
        << _daemon.peerOutput(one);
    // TXT values are kept as bytes: "hG=abc" becomes the key hG with the three bytes a, b and c.
    EXPECT_EQ(recorder->resolved["Box One"], (pf::Value::Dictionary{{"hG", pf::Value(pf::Bytes{'a', 'b', 'c'})}}));
    EXPECT_EQ(recorder->ports["Box One"], 3689);
    EXPECT_TRUE(recorder->unresolved.empty());

    // Ending this peer withdraws Box Two, while the other peer runs on and its service must stay.
    _daemon.endPeer(two);
    ASSERT_TRUE(runUntil([&] { return recorder->removed.count("Box Two"); }));
    EXPECT_FALSE(recorder->removed.count("Box One"));
    browser->stop();
    // As with the start, the stop must be reported before stop() returns.
    EXPECT_TRUE(recorder->stopped);
}

TEST_F(DNSSDBrowser, APublishedServiceShowsToAPeer) {
    auto recorder = pf::make<Recorder>();
    auto service = pf::make<pf::NetService>("", "_ctl._tcp.", "Remote", 5000);
    service->setDelegate(pf::IWeak<pf::NetServiceDelegate>(recorder));
    service->publish();
    // Ends on success or on failure, so a publishing error shows up at once with its code and not
    // as a timeout.
    ASSERT_TRUE(runUntil([&] { return recorder->published || recorder->publishError; }));
    ASSERT_TRUE(recorder->published) << recorder->publishError;
    EXPECT_EQ(service->name(), "Remote");
    // With -p the output is one line of semicolon-separated fields per service, and -t makes the
    // tool exit after listing what it knows instead of watching on.
    std::string listing = _daemon.runPeer({"avahi-browse", "-p", "-t", "_ctl._tcp"}, 10);
    EXPECT_NE(listing.find(";Remote;_ctl._tcp;local"), std::string::npos) << listing;
    service->stop();
}

TEST_F(DNSSDBrowser, ANameTakenByAPeerMovesThePublishedServiceToAnother) {
    pid_t peer = _daemon.startPeer({"avahi-publish", "-s", "Remote", "_ctl._tcp", "5001"});
    // avahi-publish prints this once its service is registered. Without the wait, the service
    // below could get the name first and no conflict would arise.
    ASSERT_TRUE(runUntil([&] { return _daemon.peerOutput(peer).find("Established") != std::string::npos; }))
        << _daemon.peerOutput(peer);
    auto recorder = pf::make<Recorder>();
    auto service = pf::make<pf::NetService>("local.", "_ctl._tcp", "Remote", 5000);
    service->setDelegate(pf::IWeak<pf::NetServiceDelegate>(recorder));
    service->publish();
    ASSERT_TRUE(runUntil([&] { return recorder->published || recorder->publishError; }));
    ASSERT_TRUE(recorder->published) << recorder->publishError;
    // After publishing, name() gives the name actually in use: a different one, but still
    // beginning with the name asked for.
    EXPECT_NE(service->name(), "Remote");
    EXPECT_TRUE(service->name().starts_with("Remote")) << service->name();
}

}  // namespace
