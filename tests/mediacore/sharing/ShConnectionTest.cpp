/*
 * Runs a real server on a loopback port and drives it with curl, Python and raw sockets to check
 * framing, keep-alive, time limits, connection limits, shutdown and digest login. Blocking client
 * calls run on other threads through std::async, while the test thread waits in pumpUntil or
 * pumpWhile and so goes on pumping. A test adjusts settings before startServer(), and its respond
 * callback either answers a request at once or stores the event in held for later. Some tests
 * replace the accept call to provoke failures or delays.
 */
#include "mediacore/sharing/ShAuthentication.h"
#include "mediacore/sharing/ShSocket.h"
#include "tests/mediacore/sharing/SharingServerHarness.h"
#include "tests/mediacore/sharing/ShellCommand.h"

#include <sys/socket.h>

#include <netinet/in.h>
#include <poll.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>
#include <regex>

namespace {

using mctest::bodyOf;
using mctest::RawClient;
using mctest::statusLineOf;

class ShConnections : public mctest::SharingServerHarness {
protected:
    void SetUp() override {
        SharingServerHarness::SetUp();
        // A default for this group of tests. Those that wait for the limit to expire set a much
        // shorter one before starting the server.
        settings.answerTimeoutSeconds = 5;
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server->port()) + path;
    }
    // Error output is merged into the result, so a failing tool shows its message in the
    // comparison. The command is captured by value because it is used on another thread.
    std::string run(const std::string& command) {
        return pumpUntil(std::async(std::launch::async, [command] { return mctest::runCommand(command + " 2>&1"); }));
    }
    // The client is captured by reference and used on another thread. That works because pumpUntil
    // returns the finished result, so the caller's client outlives the task.
    std::string request(RawClient& client, const std::string& bytes) {
        return pumpUntil(std::async(std::launch::async, [&client, bytes] {
            client.send(bytes);
            return client.readAnswer();
        }));
    }
    bool closedByServer(RawClient& client) {
        return pumpUntil(std::async(std::launch::async, [&client] { return client.closedByServer(); }));
    }
};

TEST_F(ShConnections, CurlKeepsTheConnectionAndTakesGzip) {
    ASSERT_EQ(startServer(), 0);
    // num_connects counts the new connections a transfer needed: 1 for the first URL and 0 for the
    // second shows that the connection was reused. The default answer echoes the path as its body.
    std::string output = run("curl -s --compressed -w ' %{num_connects}\\n' " + url("/first") + " " + url("/second"));
    EXPECT_EQ(output, "/first 1\n/second 0\n");

    // -D - writes the headers to standard output while the body is discarded, so this run looks at
    // headers alone. The last command checks that the body still unpacks to the path.
    std::string headers = run("curl -s -D - -o /dev/null --compressed " + url("/0123456789"));
    EXPECT_NE(headers.find("Content-Encoding: gzip\r\n"), std::string::npos) << headers;
    EXPECT_NE(headers.find("DAAP-Server: Lumora/11.1b37 (Quindar)\r\n"), std::string::npos);
    EXPECT_EQ(run("curl -s --compressed " + url("/0123456789")), "/0123456789");
}

TEST_F(ShConnections, RequestURLIsMadeFromTheHostField) {
    std::string seen;
    respond = [&](const ShConnectionHandle& event) {
        seen = LMPFHTTPMessageCopyRequestURL(messageOf(event).get()).absoluteString();
        answer(event, 200, "x");
    };
    ASSERT_EQ(startServer(), 0);
    RawClient client(server->port());
    EXPECT_EQ(statusLineOf(request(client, "GET /login HTTP/1.1\r\nHost: h:3689\r\n\r\n")), "HTTP/1.1 200 OK");
    EXPECT_EQ(seen, "http://h:3689/login");
    EXPECT_EQ(statusLineOf(request(client, "GET /login HTTP/1.1\r\n\r\n")), "HTTP/1.1 200 OK");
    // Without a Host field there is nothing to build the URL from. The request is answered all the
    // same and its URL is empty.
    EXPECT_EQ(seen, "");
}

// The third case announces 2 MiB but sends no body, so the 413 must come from the header alone.
// Each case has its own connection, because the server closes it after the answer.
TEST_F(ShConnections, BadFramingIsAnsweredAndClosed) {
    struct Case {
        std::string request;
        std::string statusLine;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: h\r\nContent-Length: abc\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"GET / HTTP/1.1\r\nHost: h\r\nX-Fill: " + std::string(4100, 'a') + "\r\n\r\n", "HTTP/1.1 400 Bad Request"},
        {"POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 2097152\r\n\r\n", "HTTP/1.1 413 Request Entity Too Large"},
        {"POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "HTTP/1.1 501 Not Implemented"},
        {"GARBAGE\r\n\r\n", "HTTP/1.1 400 Bad Request"},
    };
    ASSERT_EQ(startServer(), 0);
    for (const Case& c : cases) {
        RawClient client(server->port());
        EXPECT_EQ(statusLineOf(request(client, c.request)), c.statusLine) << c.request.substr(0, 60);
        EXPECT_TRUE(closedByServer(client));
    }
    // All of these are turned away before a request event is raised, so respond never sees them.
    EXPECT_EQ(requestEvents.load(), 0);
}

TEST_F(ShConnections, ContentLengthMinusOneIsIgnoredAndABodyArrives) {
    std::string bodySeen;
    respond = [&](const ShConnectionHandle& event) {
        pf::Value body = LMPFHTTPMessageCopyBody(messageOf(event).get());
        bodySeen.assign(body.dataValue().begin(), body.dataValue().end());
        answer(event, 200, "ok");
    };
    ASSERT_EQ(startServer(), 0);
    RawClient client(server->port());
    // A length of -1 counts as no body. The next request uses the same connection, which shows
    // that the stream did not get out of step.
    EXPECT_EQ(statusLineOf(request(client, "GET / HTTP/1.1\r\nHost: h\r\nContent-Length: -1\r\n\r\n")),
              "HTTP/1.1 200 OK");
    // The field name is in lower case here, and the five bytes after the blank line must arrive as
    // the body.
    EXPECT_EQ(statusLineOf(request(client, "POST / HTTP/1.1\r\nHost: h\r\ncontent-length: 5\r\n\r\nhello")),
              "HTTP/1.1 200 OK");
    EXPECT_EQ(bodySeen, "hello");
}

TEST_F(ShConnections, OldVersionsAndConnectionCloseEndTheConnection) {
    ASSERT_EQ(startServer(), 0);
    // HTTP/1.0 closes by default, and the Connection value is matched without regard to case. In
    // both cases the answer arrives complete before the close.
    for (const char* bytes : {"GET /a HTTP/1.0\r\nHost: h\r\n\r\n", "GET /a HTTP/1.1\r\nHost: h\r\nConnection: cLoSe\r\n\r\n"}) {
        RawClient client(server->port());
        std::string answer = request(client, bytes);
        EXPECT_EQ(bodyOf(answer), "/a");
        EXPECT_TRUE(closedByServer(client));
    }
}

TEST_F(ShConnections, PipelinedRequestsAreAnsweredInOrder) {
    ASSERT_EQ(startServer(), 0);
    RawClient client(server->port());
    // Both requests go out together. The second answer is read without sending anything more, so
    // the server has to keep the bytes it read beyond the first request.
    std::string first = request(client, "GET /one HTTP/1.1\r\nHost: h\r\n\r\nGET /two HTTP/1.1\r\nHost: h\r\n\r\n");
    std::string second = pumpUntil(std::async(std::launch::async, [&client] { return client.readAnswer(); }));
    EXPECT_EQ(bodyOf(first), "/one");
    EXPECT_EQ(bodyOf(second), "/two");
}

TEST_F(ShConnections, AnAnswerThatNeverComesGives503UnlessTheRequestIsHeld) {
    settings.answerTimeoutSeconds = 0.3;
    respond = [&](const ShConnectionHandle& event) {
        std::string path = pathOf(event);
        // Marking the event as held exempts it from the answer limit. "/never" is stored in the
        // same way but not marked, and that is the whole difference between the two.
        if (path == "/held") event->markHeld();
        if (path == "/held" || path == "/never") held.push_back(event);
        else answer(event, 200, path);
    };
    ASSERT_EQ(startServer(), 0);
    RawClient silent(server->port());
    EXPECT_EQ(statusLineOf(request(silent, "GET /never HTTP/1.1\r\nHost: h\r\n\r\n")),
              "HTTP/1.1 503 Service Unavailable");
    // The late answer finds the request gone and the connection serving the next one.
    answer(held.back(), 200, "late");
    // The 503 leaves the connection open. Receiving "/next" here shows that the late answer was
    // not sent in place of this one.
    EXPECT_EQ(bodyOf(request(silent, "GET /next HTTP/1.1\r\nHost: h\r\n\r\n")), "/next");

    RawClient poll(server->port());
    // The client reads on its own thread because its answer is given further down by the test
    // itself. Waiting for it here would block.
    auto waiting = std::async(std::launch::async, [&poll] {
        poll.send("GET /held HTTP/1.1\r\nHost: h\r\n\r\n");
        return poll.readAnswer();
    });
    // held still contains the "/never" event, so the new one is the second.
    pumpWhile([&] { return held.size() < 2; });
    ASSERT_EQ(held.size(), 2u);
    // Well past the limit, the held request still waits for its answer.
    pumpWhile([] { return true; }, 900);
    answer(held.back(), 200, "revision");
    EXPECT_EQ(bodyOf(pumpUntil(std::move(waiting))), "revision");
}

TEST_F(ShConnections, IdleKeptAliveConnectionsCloseAfterTheirLimit) {
    // The limit runs while the connection waits for another request. The first request is answered
    // normally, and then the client stays silent.
    settings.idleSecondsUnauthenticated = 0.3;
    ASSERT_EQ(startServer(), 0);
    RawClient client(server->port());
    EXPECT_EQ(bodyOf(request(client, "GET /a HTTP/1.1\r\nHost: h\r\n\r\n")), "/a");
    EXPECT_TRUE(closedByServer(client));
}

TEST_F(ShConnections, StoppingClosesConnectionsWaitingForTheirNextRequest) {
    ASSERT_EQ(startServer(), 0);
    RawClient client(server->port());
    EXPECT_EQ(bodyOf(request(client, "GET /a HTTP/1.1\r\nHost: h\r\n\r\n")), "/a");
    server->stop();
    EXPECT_TRUE(closedByServer(client));
    // Handlers may still be finishing when stop() returns, so the test waits for them. pumpWhile
    // can also end on its own time limit, which is why the condition is checked again below.
    pumpWhile([&] { return !server->allConnectionHandlersFree(); });
    EXPECT_TRUE(server->allConnectionHandlersFree());
}

TEST_F(ShConnections, FreeRecordsBeyondFiveAreTrimmedAtTheNextAccept) {
    respond = [&](const ShConnectionHandle& event) { held.push_back(event); };
    ASSERT_EQ(startServer(), 0);
    // Two handler records exist before any client connects.
    EXPECT_EQ(server->connectionHandlerCount(), 2u);
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int i = 0; i < 6; ++i) {
        clients.push_back(std::make_unique<RawClient>(server->port()));
        // HTTP/1.0 makes each connection end with its answer, which frees its record without
        // waiting for an idle limit.
        clients.back()->send("GET /c HTTP/1.0\r\nHost: h\r\n\r\n");
    }
    // All six requests are held at once, so no record can be reused and the count has to grow to
    // six.
    pumpWhile([&] { return held.size() < 6; });
    ASSERT_EQ(held.size(), 6u);
    EXPECT_EQ(server->connectionHandlerCount(), 6u);
    for (auto& event : held) answer(event, 200, "x");
    held.clear();
    pumpWhile([&] { return !server->allConnectionHandlersFree(); });
    // Freeing records does not trim them: all six are free and still counted.
    EXPECT_EQ(server->connectionHandlerCount(), 6u);

    // The callback is replaced because the old one would hold this request and leave it
    // unanswered.
    respond = [this](const ShConnectionHandle& event) { answer(event, 200, pathOf(event)); };
    RawClient next(server->port());
    EXPECT_EQ(bodyOf(request(next, "GET /next HTTP/1.1\r\nHost: h\r\n\r\n")), "/next");
    // Accepting the new connection brought the six records down to five, one of which served it.
    EXPECT_EQ(server->connectionHandlerCount(), 5u);
}

TEST_F(ShConnections, OnePeerGetsALimitedNumberOfConnections) {
    settings.connectionsPerPeer = 2;
    respond = [&](const ShConnectionHandle& event) { held.push_back(event); };
    ASSERT_EQ(startServer(), 0);
    RawClient first(server->port()), second(server->port());
    first.send("GET /1 HTTP/1.1\r\nHost: h\r\n\r\n");
    second.send("GET /2 HTTP/1.1\r\nHost: h\r\n\r\n");
    // Both connections must be in use before the third one arrives. All three come from the
    // loopback address, so they count as one peer.
    pumpWhile([&] { return held.size() < 2; });
    ASSERT_EQ(held.size(), 2u);
    RawClient third(server->port());
    EXPECT_EQ(statusLineOf(request(third, "GET /3 HTTP/1.1\r\nHost: h\r\n\r\n")), "HTTP/1.1 503 Service Unavailable");
    EXPECT_TRUE(closedByServer(third));
    // The held requests are answered before the test ends, so no connection is left waiting.
    for (auto& event : held) answer(event, 200, "x");
}

// Atomic because it is set on the test thread and counted down wherever the server calls accept.
std::atomic<int> acceptFailuresLeft{0};

int failingAccept(int socket, sockaddr* address, socklen_t* length) {
    // fetch_sub returns the value before the subtraction. Starting from 3, the calls see 3, 2 and
    // 1 and fail. The fourth sees 0 and accepts, and later calls go on below zero.
    if (acceptFailuresLeft.fetch_sub(1) > 0) {
        errno = EMFILE;
        return -1;
    }
    return accept(socket, address, length);
}

TEST_F(ShConnections, AcceptKeepsGoingAfterRunningOutOfDescriptors) {
    acceptFailuresLeft = 3;
    settings.acceptCall = failingAccept;
    ASSERT_EQ(startServer(), 0);
    RawClient client(server->port());
    EXPECT_EQ(bodyOf(request(client, "GET /after HTTP/1.1\r\nHost: h\r\n\r\n")), "/after");
    // Zero or less shows that all three failures took place before the connection was served.
    EXPECT_LE(acceptFailuresLeft.load(), 0);
}

TEST_F(ShConnections, APeerThatStopsReadingAnAnswerLosesItsConnection) {
    settings.writeStallSeconds = 0.3;
    // 64 << 20 is 67,108,864 bytes, so the write must stall once the buffers are full.
    const std::string large(64 << 20, 'x');  // more than the socket buffers of both ends hold
    respond = [&](const ShConnectionHandle& event) { answer(event, 200, large); };
    ASSERT_EQ(startServer(), 0);
    RawClient reader(server->port());
    reader.send("GET /large HTTP/1.1\r\nHost: h\r\n\r\n");
    // Wait until the request has arrived. Before that the handlers could all be free, and the
    // check below would pass without proving anything.
    pumpWhile([&] { return requestEvents == 0; });
    ASSERT_EQ(requestEvents, 1);
    // The client reads nothing; the worker gives up the connection rather than wait on it.
    pumpWhile([&] { return !server->allConnectionHandlersFree(); });
    EXPECT_TRUE(server->allConnectionHandlersFree());
}

std::mutex acceptGate;
std::condition_variable acceptOpened;
// Guarded by acceptGate once the server is running, since the accept call reads it from another
// thread.
bool acceptsOpen = false;

int gatedAccept(int socket, sockaddr* address, socklen_t* length) {
    std::unique_lock lock(acceptGate);
    // The wait releases the mutex while it sleeps, which lets the opener take it. The predicate
    // covers spurious wake-ups and a gate that is already open.
    acceptOpened.wait(lock, [] { return acceptsOpen; });
    // SOCK_CLOEXEC keeps the accepted descriptor from being inherited by programs the tests start.
    return ::accept4(socket, address, length, SOCK_CLOEXEC);
}

// Opens the gate when it goes, so that a failed expectation does not leave the accept waiting.
struct AcceptGateOpener {
    ~AcceptGateOpener() {
        {
            // The flag changes under the mutex, so a waiter cannot miss it between its check and
            // its sleep. The inner scope releases the lock before the notification, so a woken
            // waiter can take it at once.
            std::lock_guard lock(acceptGate);
            acceptsOpen = true;
        }
        acceptOpened.notify_all();
    }
};

TEST_F(ShConnections, ABurstOfConnectsWaitsForAcceptInsteadOfBeingDropped) {
    // The gate is global and stays open after a run, so it is closed again before the server can
    // call accept.
    acceptsOpen = false;
    settings.acceptCall = gatedAccept;
    // All 400 connections come from one address, so the limit per peer has to lie above the burst.
    settings.connectionsPerPeer = 1000;
    ASSERT_EQ(startServer(), 0);
    std::vector<int> sockets;
    // The optional lets the test open the gate early with reset(). If an ASSERT returns first, the
    // destructor opens it before the fixture is torn down, so the server is not stopped while its
    // accept is still waiting.
    std::optional<AcceptGateOpener> opener(std::in_place);
    // While nothing is accepted, every connect of the burst still completes its handshake.
    constexpr int kBurst = 400;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server->port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < kBurst; ++i) {
        // Non-blocking sockets let the loop start all connects without waiting for any one
        // handshake. EINPROGRESS is then a normal result.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ASSERT_GE(fd, 0);
        sockets.push_back(fd);
        int made = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ASSERT_TRUE(made == 0 || errno == EINPROGRESS) << errno;
    }
    int established = 0;
    for (int fd : sockets) {
        pollfd entry = {fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof(error);
        // Being writable is not enough, because a failed connect wakes poll as well. SO_ERROR must
        // also be 0 before the connection counts as established. A connect still pending after
        // three seconds is not counted.
        if (::poll(&entry, 1, 3000) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
            ++established;
    }
    EXPECT_EQ(established, kBurst);
    opener.reset();
    // The clients close at once, so the server now accepts connections whose peers are gone. The
    // late client shows that it still gets through them.
    for (int fd : sockets) ::close(fd);
    RawClient late(server->port());
    EXPECT_EQ(bodyOf(request(late, "GET /after HTTP/1.1\r\nHost: h\r\n\r\n")), "/after");
}

TEST(ShSocketIsAlive, ClosedPeerIsDeadAndWaitingDataAlive) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_TRUE(ShSocketIsAlive(pair[0]));
    ASSERT_EQ(send(pair[1], "GET", 3, MSG_NOSIGNAL), 3);
    EXPECT_TRUE(ShSocketIsAlive(pair[0]));
    char drained[3];
    // The waiting bytes are drained first, so that after the close the socket reports end of
    // stream and not leftover data.
    ASSERT_EQ(recv(pair[0], drained, 3, 0), 3);
    close(pair[1]);
    EXPECT_FALSE(ShSocketIsAlive(pair[0]));
    close(pair[0]);
    EXPECT_FALSE(ShSocketIsAlive(-1));
}

// Turns the server into a small digest login: the Authorization field is parsed and verified, and
// the answer is 200 or a 401 challenge. The verdict's staleness goes into the challenge. A request
// without credentials also ends in the 401, which is how a client gets its first nonce.
class ShDigestLogin : public ShConnections {
protected:
    void SetUp() override {
        ShConnections::SetUp();
        respond = [this](const ShConnectionHandle& event) {
            pf::Value record = ShAuthorizationParse(
                LMPFHTTPMessageCopyHeaderFieldValue(messageOf(event).get(), pf::Value("Authorization")), false);
            ShDigestVerdict verdict = ShDigestVerify(record, LMPFHTTPMessageCopyRequestMethod(messageOf(event).get()),
                                                     pf::Value("secret"), false);
            if (verdict == ShDigestVerdict::Accepted) answer(event, 200, "welcome");
            else answer(event, 401, "", verdict == ShDigestVerdict::StaleNonce);
        };
    }
};

TEST_F(ShDigestLogin, CurlAndPythonLogIn) {
    ASSERT_EQ(startServer(), 0);
    // curl first asks without credentials, takes the nonce from the 401 and asks again. The wrong
    // password below goes the same way and ends with 401.
    EXPECT_EQ(run("curl -s --digest -u user:secret " + url("/login")), "welcome");
    EXPECT_EQ(run("curl -s -o /dev/null -w '%{http_code}' --digest -u user:wrong " + url("/login")), "401");
    // The password is registered with realm None, which applies to whatever realm the challenge
    // names.
    EXPECT_EQ(run("python3 -c 'import sys, urllib.request as u; m=u.HTTPPasswordMgrWithDefaultRealm();"
                  " m.add_password(None, sys.argv[1], \"user\", \"secret\");"
                  " print(u.build_opener(u.HTTPDigestAuthHandler(m)).open(sys.argv[1]).read().decode(), end=\"\")' " +
                  url("/login")),
              "welcome");
}

TEST_F(ShDigestLogin, UpperCaseResponsesPassAndNonceCountsAreNotReplayed) {
    ASSERT_EQ(startServer(), 0);
    RawClient client(server->port());
    std::string challenge = request(client, "GET /login HTTP/1.1\r\nHost: h\r\n\r\n");
    std::smatch match;
    // The challenge must carry an upper-case nonce of 40 digits. The check is fatal because
    // match[1] is used next.
    ASSERT_TRUE(std::regex_search(challenge, match, std::regex("nonce=\"([0-9A-F]{40})\"")));
    pf::Value nonce(match[1].str());
    pf::Value response = ShDigestResponse(ShDigestHA1(pf::Value("user"), pf::Value("daap"), pf::Value("secret"), false),
                                          nonce, pf::Value("GET"), pf::Value("/login"), false);
    // The field ends with its own CRLF, and the requests below add the blank line after it.
    std::string authorization = "Authorization: Digest username=\"user\", realm=\"daap\", nonce=\"" + nonce.stringValue() +
                                "\", uri=\"/login\", response=\"" + response.stringValue() + "\"\r\n";
    EXPECT_EQ(bodyOf(request(client, "GET /login HTTP/1.1\r\nHost: h\r\n" + authorization + "\r\n")), "welcome");

    // This command does not talk to the server, so it may block the test thread and needs no
    // pumping.
    std::string qop = mctest::runCommand(
        "python3 -c 'import hashlib,sys; h=lambda s: hashlib.md5(s.encode()).hexdigest();"
        " print(h(h(\"user:daap:secret\")+\":\"+sys.argv[1]+\":00000001:c:auth:\"+h(\"GET:/login\")), end=\"\")' " +
        nonce.stringValue());
    std::string counted = "Authorization: Digest username=\"user\", realm=\"daap\", nonce=\"" + nonce.stringValue() +
                          "\", uri=\"/login\", qop=auth, nc=00000001, cnonce=\"c\", response=\"" + qop + "\"\r\n";
    std::string first = request(client, "GET /login HTTP/1.1\r\nHost: h\r\n" + counted + "\r\n");
    EXPECT_EQ(bodyOf(first), "welcome") << first << counted;
    // The bytes are identical to those just accepted. Count 1 has been used for this nonce and
    // cnonce, so the repeat gets 401 although its hash is right.
    EXPECT_EQ(statusLineOf(request(client, "GET /login HTTP/1.1\r\nHost: h\r\n" + counted + "\r\n")),
              "HTTP/1.1 401 Authorization Required");
}

}  // namespace
