// Clients that send nothing, or send slowly, or open too many connections: they wait without a
// worker, are cut off at their deadlines with 408, and past the limits are turned away with 503,
// while everyone else is served.
#include "mediacore/sharing/ShConnection.h"
#include "mediacore/sharing/ShWatcher.h"
#include "platform/services/KRXLog.h"
#include "tests/mediacore/sharing/SharingServerHarness.h"

#include <sys/resource.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using mctest::bodyOf;
using mctest::RawClient;
using mctest::statusLineOf;

// Two descriptors per connection (the client's and the server's) soon pass a small soft limit.
void raiseDescriptorLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    limit.rlim_cur = limit.rlim_max;
    (void)setrlimit(RLIMIT_NOFILE, &limit);
}

bool closesWith(const std::string& answer, const char* statusLine) {
    return statusLineOf(answer) == statusLine && answer.find("\r\nConnection: close\r\n") != std::string::npos;
}

class ShWaitingConnections : public mctest::SharingServerHarness {
protected:
    void SetUp() override {
        SharingServerHarness::SetUp();
        raiseDescriptorLimit();
        settings.answerTimeoutSeconds = 5;
        KRXLogSetTestSink([this](const KRXLogLine& line) {
            std::lock_guard guard(_linesLock);
            if (line.message.find("Sharing server:") == 0) _lines.push_back(line.message);
        });
    }
    void TearDown() override {
        KRXLogSetTestSink(nullptr);
        SharingServerHarness::TearDown();
    }
    std::string request(RawClient& client, const std::string& bytes) {
        return pumpUntil(std::async(std::launch::async, [&client, bytes] {
            client.send(bytes);
            return client.readAnswer();
        }));
    }
    std::string answerOf(RawClient& client) {
        return pumpUntil(std::async(std::launch::async, [&client] { return client.readAnswer(); }));
    }
    bool closedByServer(RawClient& client) {
        return pumpUntil(std::async(std::launch::async, [&client] { return client.closedByServer(); }));
    }
    // The connections the watcher holds, once the accepts have reached it.
    void awaitWatched(size_t count) {
        pumpWhile([&] { return server->watcher()->watchedCount() < count; });
        ASSERT_EQ(server->watcher()->watchedCount(), count);
    }
    // Waits for the burst's line (a second after its last event) and answers every line so far.
    std::vector<std::string> awaitLogLines(ShBurstKind kind, uint64_t count) {
        pumpWhile([&] { return server->watcher()->burstLog().loggedCount(kind) < count; });
        std::lock_guard guard(_linesLock);
        return _lines;
    }

private:
    std::mutex _linesLock;
    std::vector<std::string> _lines;
};

TEST_F(ShWaitingConnections, SilentConnectionsShutNobodyOutAndGet408AtTheHeadDeadline) {
    // Long enough to be sure the request below is answered while every silent connection is
    // still open: an answer that came only once they were cut off would find them answered.
    settings.requestHeadSeconds = 4;
    ASSERT_EQ(startServer(), 0);
    std::vector<std::unique_ptr<RawClient>> silent;
    for (int i = 0; i < 300; ++i) {
        // A hundred at a time, taken by the server before the next, so that the listening
        // socket's queue (128) never overflows into the client's one-second retry.
        if (i % 100 == 0) awaitWatched(size_t(i));
        std::string address = "127.0." + std::to_string(2 + i % 20) + "." + std::to_string(1 + i % 20);
        silent.push_back(std::make_unique<RawClient>(server->port(), address.c_str()));
        ASSERT_TRUE(silent.back()->connected()) << address;
    }
    awaitWatched(300);
    // Three times the server's 100 workers: none of them is tied up by a connection that waits.
    RawClient other(server->port(), "127.0.99.1");
    std::string answer = request(other, "GET /server-info HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_EQ(bodyOf(answer), "/server-info");
    int answeredEarly = 0;
    for (auto& client : silent) answeredEarly += client->hasNews() ? 1 : 0;
    EXPECT_EQ(answeredEarly, 0);

    for (auto& client : silent) {
        std::string timedOut = answerOf(*client);
        ASSERT_TRUE(closesWith(timedOut, "HTTP/1.1 408 Request Timeout")) << timedOut;
        EXPECT_TRUE(closedByServer(*client));
    }
    // The connection that was answered is kept alive past the head deadline: its wait is the
    // idle limit's.
    EXPECT_EQ(bodyOf(request(other, "GET /again HTTP/1.1\r\nHost: h\r\n\r\n")), "/again");
    std::vector<std::string> lines = awaitLogLines(kShBurstHeadTimeout, 300);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("300 for no whole request head in time (408)"), std::string::npos) << lines[0];
}

TEST_F(ShWaitingConnections, ATrickledHeadIsCutOffAtItsDeadlineWhileOthersAreServed) {
    settings.requestHeadSeconds = 2;
    ASSERT_EQ(startServer(), 0);
    const std::string head = "GET /trickled HTTP/1.1\r\nHost: h\r\n\r\n";
    RawClient trickler(server->port());
    std::atomic<size_t> sent{0};
    // One byte every 500 ms, until the server answers or closes.
    auto trickling = std::async(std::launch::async, [&] {
        for (char byte : head) {
            if (::send(trickler.socket(), &byte, 1, MSG_NOSIGNAL) != 1) break;
            ++sent;
            pollfd entry = {trickler.socket(), POLLIN, 0};
            if (::poll(&entry, 1, 500) > 0) break;
        }
        return trickler.readAnswer();
    });
    pumpWhile([&] { return sent.load() < 2; });
    RawClient other(server->port());
    EXPECT_EQ(bodyOf(request(other, "GET /meanwhile HTTP/1.1\r\nHost: h\r\n\r\n")), "/meanwhile");
    EXPECT_EQ(trickling.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    std::string answer = pumpUntil(std::move(trickling));
    EXPECT_TRUE(closesWith(answer, "HTTP/1.1 408 Request Timeout")) << answer;
    EXPECT_LT(sent.load(), head.size());
    EXPECT_TRUE(closedByServer(trickler));
    EXPECT_EQ(requestEvents.load(), 1);
}

TEST_F(ShWaitingConnections, EachPartOfARequestHasItsDeadline) {
    settings.requestHeadSeconds = 0.5;
    settings.requestBodySeconds = 0.5;
    struct Case {
        const char* what;
        std::string first;  // answered before the incomplete part, on the same connection
        std::string incomplete;
    } cases[] = {
        {"nothing", "", ""},
        {"part of a head", "", "GET /part HTTP/1.1\r\nHo"},
        {"part of the next head", "GET /first HTTP/1.1\r\nHost: h\r\n\r\n", "GET /next HTT"},
        {"part of a body", "", "POST /body HTTP/1.1\r\nHost: h\r\nContent-Length: 10\r\n\r\nabc"},
    };
    ASSERT_EQ(startServer(), 0);
    std::vector<std::unique_ptr<RawClient>> clients;
    for (const Case& c : cases) {
        clients.push_back(std::make_unique<RawClient>(server->port()));
        if (!c.first.empty()) {
            EXPECT_EQ(bodyOf(request(*clients.back(), c.first)), "/first") << c.what;
        }
        clients.back()->send(c.incomplete);
    }
    for (size_t i = 0; i < clients.size(); ++i) {
        std::string answer = answerOf(*clients[i]);
        EXPECT_TRUE(closesWith(answer, "HTTP/1.1 408 Request Timeout")) << cases[i].what << ": " << answer;
        EXPECT_TRUE(closedByServer(*clients[i])) << cases[i].what;
    }
}

TEST_F(ShWaitingConnections, PastTheLimitsAConnectionIsAnswered503) {
    struct Case {
        const char* what;
        uint32_t perPeer;
        uint32_t total;
        std::vector<const char*> addresses;  // of the connections held
        const char* extra;                   // the one turned away
        ShBurstKind counted;
    } cases[] = {
        {"one address", 16, 1000, std::vector<const char*>(16, "127.0.0.1"), "127.0.0.1", kShBurstPeerLimit},
        {"all addresses", 16, 3, {"127.0.0.2", "127.0.0.3", "127.0.0.4"}, "127.0.0.5", kShBurstTotalLimit},
    };
    for (const Case& c : cases) {
        settings.connectionsPerPeer = c.perPeer;
        settings.connectionLimit = c.total;
        held.clear();
        respond = [&](const ShConnectionHandle& event) { held.push_back(event); };
        ASSERT_EQ(startServer(), 0);
        std::vector<std::unique_ptr<RawClient>> clients;
        for (const char* address : c.addresses) {
            clients.push_back(std::make_unique<RawClient>(server->port(), address));
            clients.back()->send("GET /held HTTP/1.1\r\nHost: h\r\n\r\n");
        }
        pumpWhile([&] { return held.size() < c.addresses.size(); });
        ASSERT_EQ(held.size(), c.addresses.size()) << c.what;

        RawClient extra(server->port(), c.extra);
        std::string refused = request(extra, "GET /extra HTTP/1.1\r\nHost: h\r\n\r\n");
        EXPECT_TRUE(closesWith(refused, "HTTP/1.1 503 Service Unavailable")) << c.what << ": " << refused;
        EXPECT_TRUE(closedByServer(extra)) << c.what;

        // The limit is on connections at once: once those are gone, the address is served again.
        for (auto& event : held) answer(event, 200, "x");
        held.clear();
        clients.clear();
        pumpWhile([&] { return !server->allConnectionHandlersFree(); });
        respond = [this](const ShConnectionHandle& event) { answer(event, 200, pathOf(event)); };
        RawClient later(server->port(), c.extra);
        EXPECT_EQ(bodyOf(request(later, "GET /later HTTP/1.1\r\nHost: h\r\n\r\n")), "/later") << c.what;
        EXPECT_EQ(awaitLogLines(c.counted, 1).size(), size_t(&c - cases + 1)) << c.what;
        EXPECT_EQ(server->watcher()->burstLog().loggedCount(c.counted), 1u) << c.what;
        server.reset();
    }
}

TEST_F(ShWaitingConnections, StoppingClosesConnectionsThatWaitForAFirstRequestOrTheRestOfAHead) {
    ASSERT_EQ(startServer(), 0);
    RawClient silent(server->port()), partial(server->port());
    partial.send("GET /part");
    awaitWatched(2);
    server->stop();
    EXPECT_TRUE(closedByServer(silent));
    EXPECT_TRUE(closedByServer(partial));
    pumpWhile([&] { return !server->allConnectionHandlersFree(); });
    EXPECT_TRUE(server->allConnectionHandlersFree());
    EXPECT_EQ(requestEvents.load(), 0);
}

}  // namespace
