// The raw channel of the touch-pad remotes over real loopback sockets: the listener, its
// admission rules and its connections.

#include "sharing/remotes/KRXHIDThread.h"
#include "sharing/remotes/KRXTCPConnection.h"
#include "sharing/remotes/KRXTCPControlReceiver.h"
#include "sharing/remotes/TCPServer.h"

#include "platform/foundation/RunLoop.h"
#include "tests/sharing/remotes/TouchpadTestSupport.h"
#include "tests/support/CallbackInbox.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <type_traits>
#include <unistd.h>

namespace {

using tptest::LoopbackClient;

// Notes what a receiver tells its delegate, on the HID thread.
class ReceiverLog final : public pf::Object, public KRXTCPControlReceiverDelegate {
public:
    void newBytesReceivedData(KRXTCPConnection& connection, const pf::Bytes& data) override {
        inbox.add("bytes " + std::string(data.begin(), data.end()) + " from " + connection.peerAddressText());
    }
    void connectionClosed(KRXTCPConnection&) override { inbox.add("closed"); }
    void allConnectionsClosed(KRXTCPControlReceiver&) override { inbox.add("all closed"); }
    vtest::CallbackInbox inbox;
};

// A receiver made and let go of as its owner does, with the log as its delegate.
struct ReceiverScope {
    ReceiverScope() : receiver(pf::make<KRXTCPControlReceiver>()) {
        receiver->setDelegate(log);
        receiver->allowPeerAddress("127.0.0.1");
    }
    ~ReceiverScope() {
        // The receiver is let go on the HID thread, where its connections are handled. The call
        // captures this, so it has to finish before the members are destroyed.
        KRXHIDThread::sharedInstance()->invokeOnHIDThread([this] { receiver = nullptr; });
    }
    size_t openConnections() {
        // The list of connections is read on the HID thread, where it changes. If the call yields
        // no value, the count reads as 0.
        return KRXHIDThread::sharedInstance()
            ->invokeOnHIDThread([this] { return receiver->openConnections().size(); })
            .value_or(size_t(0));
    }
    // Declared before the receiver, so the delegate is destroyed after it.
    pf::Ref<ReceiverLog> log = pf::make<ReceiverLog>();
    pf::Ref<KRXTCPControlReceiver> receiver;
};

// Takes every connection, noting its peer, and closes it.
class AcceptLog final : public pf::Object, public TCPServerDelegate {
public:
    bool TCPServerDidReceiveConnectionFromAddress(TCPServer&, const pf::Bytes& address, int socket) override {
        // The address is noted in its canonical text. Taking the connection means owning the
        // socket, so it is closed here; returning true tells the server that it was taken.
        peers.push_back(KRXTCPConnection::addressText(address));
        ::close(socket);
        return true;
    }
    std::vector<std::string> peers;
};

// Runs the main loop in real time for up to ten seconds. The condition is checked once more at the
// end, so success in the very last run still counts.
bool pumpUntil(const std::function<bool()>& done) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) pf::RunLoop::main()->runOnce(0.01);
    return done();
}

TEST(TCPServer, PortZeroGivesTheChosenPortAndBothFamiliesListenOnIt) {
    auto server = pf::make<TCPServer>();
    auto log = pf::make<AcceptLog>();
    server->setDelegate(log);
    server->setType(std::string("_touch-remote._tcp"));  // a type alone does not publish
    pf::Ref<pf::Error> error;
    ASSERT_TRUE(server->start(&error)) << (error ? error->description() : "");
    ASSERT_NE(server->port(), 0);
    EXPECT_FALSE(server->isPublished());

    // The kernel completes these connections on its own; the server takes them only when the main
    // loop runs, hence the wait for two peers below.
    LoopbackClient overIPv4(server->port());
    LoopbackClient overIPv6(server->port(), nullptr, "::1");
    EXPECT_TRUE(overIPv4.connected);
    EXPECT_TRUE(overIPv6.connected);
    ASSERT_TRUE(pumpUntil([&] { return log->peers.size() == 2; }));
    // The two listeners may be served in either order.
    std::sort(log->peers.begin(), log->peers.end());
    EXPECT_EQ(log->peers, (std::vector<std::string>{"127.0.0.1", "::1"}));
    EXPECT_TRUE(overIPv4.closedByPeer());

    // Without a delegate to take it, an accepted socket is closed (on the main loop, which
    // started the server).
    server->setDelegate(nullptr);
    LoopbackClient untaken(server->port());
    // Asks without waiting, so the loop keeps turning between checks. A blocking wait on this
    // thread would hold up the very loop that has to accept and close the socket.
    EXPECT_TRUE(pumpUntil([&] { return untaken.closedByPeer(0); }));
    server->stop();
    EXPECT_FALSE(LoopbackClient(server->port()).connected);
}

TEST(KRXTCPControlReceiver, ListensOnItsOwnPortUnpublishedOnTheHIDThread) {
    ReceiverScope scope;
    EXPECT_NE(scope.receiver->port(), 0);
    EXPECT_FALSE(scope.receiver->isPublished());
    EXPECT_FALSE(scope.receiver->type().has_value());

    // Addresses compare in their canonical text; an IPv4-mapped one is its IPv4 form.
    struct Case {
        const char* given;
        const char* canonical;
    };
    // Text that is not an address gives an empty string.
    for (const Case& c : {Case{"127.0.0.1", "127.0.0.1"}, Case{"::ffff:127.0.0.1", "127.0.0.1"},
                          Case{"0:0:0:0:0:0:0:1", "::1"}, Case{"no address", ""}, Case{"", ""}})
        EXPECT_EQ(KRXTCPControlReceiver::canonicalAddress(c.given), c.canonical) << c.given;
}

TEST(KRXTCPControlReceiver, OnlyAskedForPeersAndAtMostFourAreKept) {
    ReceiverScope scope;
    LoopbackClient stranger(scope.receiver->port(), "127.0.0.2");
    ASSERT_TRUE(stranger.connected);
    EXPECT_TRUE(stranger.closedByPeer()) << "127.0.0.2 was never a session's address";

    std::vector<std::unique_ptr<LoopbackClient>> remotes;
    for (int i = 0; i < 5; ++i) remotes.push_back(std::make_unique<LoopbackClient>(scope.receiver->port()));
    EXPECT_TRUE(remotes[4]->closedByPeer()) << "a fifth connection";
    // Sending from the first four shows that they were kept, and waiting for their bytes makes
    // sure all are accepted before they are counted. The log starts with these four entries, so
    // the refused peers left nothing in it.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(remotes[i]->send({'a'}));
    ASSERT_TRUE(scope.log->inbox.waitFor(4));
    EXPECT_EQ(scope.openConnections(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(scope.log->inbox.at(i), "bytes a from 127.0.0.1");
}

// A connection exists only for an accepted socket.
static_assert(!std::is_default_constructible_v<KRXTCPConnection>);

TEST(KRXTCPConnection, EachBatchReachesTheDelegateOnceAndTheLastCloseTellsAllClosed) {
    ReceiverScope scope;
    LoopbackClient first(scope.receiver->port()), second(scope.receiver->port());
    ASSERT_TRUE(first.send({'a', 'b'}));
    // Waiting for the first batch before sending the next keeps the stream from joining them into
    // one "abcd".
    ASSERT_TRUE(scope.log->inbox.waitFor(1));
    ASSERT_TRUE(first.send({'c', 'd'}));
    ASSERT_TRUE(scope.log->inbox.waitFor(2));
    EXPECT_EQ(scope.log->inbox.at(0), "bytes ab from 127.0.0.1");
    EXPECT_EQ(scope.log->inbox.at(1), "bytes cd from 127.0.0.1");
    ASSERT_TRUE(second.send({'e'}));
    // Once this byte has arrived, the second connection is known to be open. Without that, closing
    // the first could leave none open and report "all closed" too early.
    ASSERT_TRUE(scope.log->inbox.waitFor(3));

    first.close();
    ASSERT_TRUE(scope.log->inbox.waitFor(4));
    EXPECT_EQ(scope.log->inbox.at(3), "closed");
    second.close();
    ASSERT_TRUE(scope.log->inbox.waitFor(6));
    EXPECT_EQ(scope.log->inbox.at(4), "closed");
    EXPECT_EQ(scope.log->inbox.at(5), "all closed");
    // Three batches, two closes and one final notice: nothing was reported twice.
    EXPECT_EQ(scope.log->inbox.size(), 6u);
}

TEST(KRXTCPConnection, AConnectionIdleForFiveMinutesIsClosed) {
    // The manual clock must be in place before the receiver accepts anything, so that the
    // connection's idle timer runs on it.
    ManualClockScope clock;
    ReceiverScope scope;
    LoopbackClient remote(scope.receiver->port());
    ASSERT_TRUE(remote.send({'x'}));
    ASSERT_TRUE(scope.log->inbox.waitFor(1));  // accepted, its timer running
    // Jumps straight to the idle limit instead of waiting for real minutes.
    clock.advance(KRXTCPConnection::kIdleTimeout);
    EXPECT_TRUE(remote.closedByPeer());
    // The log then holds the byte, "closed" and "all closed", in that order.
    ASSERT_TRUE(scope.log->inbox.waitFor(3));
    EXPECT_EQ(scope.log->inbox.at(2), "all closed");
}

}  // namespace
