/*
 * Runs test downloads against loopback HTTP servers and raw TCP peers, and checks what the
 * connection counts, samples and reports. The fixture gives each connection the same recorder as
 * delegate, moves a manual clock by whole seconds and runs the main loop after each step so that
 * the sampling timer can fire. Network progress is awaited separately, so a test first waits for
 * the request or bytes it needs, then ticks, then compares logs, state codes and recorder calls.
 * The last test works without the fixture, because it needs a clock whose wall date can move apart
 * from its monotonic time.
 */
#include "system/diagnostics/HNDownloadTestConnection.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "system/diagnostics/HNAVDownloadTestConnection.h"
#include "tests/mediacore/support/RawTCPPeer.h"
#include "tests/mediacore/support/TestNginx.h"
#include "tests/support/JumpingClock.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/system/diagnostics/DownloadTestRecorder.h"
#include "tests/ui/doubles/ManualClockScope.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Connection = HNDownloadTestConnection;

// "HTTP/1.1 200 OK" with a body of that length announced; the body follows by the test's hand.
std::string headersAnnouncing(size_t length) {
    // The empty line closes the header block, so whatever a test sends next is body. Announcing
    // more than is sent keeps the transfer open.
    return "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(length) +
           "\r\n\r\n";
}

vtest::HTTPReply reply(int status, std::vector<std::pair<std::string, std::string>> headers, std::string body) {
    vtest::HTTPReply answer;
    answer.status = status;
    answer.headers = std::move(headers);
    answer.body = std::move(body);
    return answer;
}

// No byte and no end of transfer comes from this reply, so a download that gets it runs until a
// cap or a stop ends it.
vtest::HTTPReply hangingReply() {
    vtest::HTTPReply answer;
    answer.hang = true;
    return answer;
}

// A test download on the manual clock against servers on 127.0.0.1: the test moves the clock a
// second at a time and the sampling timer fires on the main loop.
class HNDownloadTestConnectionTest : public ::testing::Test {
protected:
    // The delegate is set before the caller can start the connection, so no report is missed.
    // Connections of one test share the recorder, which is why the loops below clear it with
    // `recorder = {}` before each case.
    pf::Ref<Connection> make(const std::string& url, pf::Value options = pf::Value()) {
        auto connection = pf::make<Connection>(url, std::move(options));
        connection->setDelegate(&recorder);
        return connection;
    }
    // One second of the clock, and what fell due.
    void tick(int seconds = 1) {
        // The loop runs once after each second. A single jump of three seconds would give the
        // timer one turn, where the tests expect samples at 1, 2 and 3.
        for (int i = 0; i < seconds; ++i) {
            clock.advance(1);
            pf::RunLoop::main()->runOnce(0);
        }
    }
    // Waiting leaves the manual clock where it is: a test can wait for the network and still find
    // its next sample at exactly one second.
    bool waitFor(const std::function<bool()>& done) { return vtest::runMainLoopUntil(done, 30); }
    // Compares for equality, so a connection that counts past the expected number fails the wait
    // instead of passing it.
    bool waitForBytes(Connection& connection, uint64_t bytes) {
        return waitFor([&] { return connection.fetchedDataLength() == bytes; });
    }
    // Takes one column out of the logs, so that one comparison covers the values, their order and
    // their number.
    static std::vector<double> secs(const pf::Value& logs) {
        std::vector<double> list;
        for (size_t i = 0; i < logs.count(); ++i) list.push_back(logs[i]["secs"].doubleValue());
        return list;
    }
    static std::vector<int64_t> bytesRead(const pf::Value& logs) {
        std::vector<int64_t> list;
        for (size_t i = 0; i < logs.count(); ++i) list.push_back(logs[i]["bytes-read"].intValue());
        return list;
    }

    // As a fixture member the clock is in place before a test body makes its connection, so start
    // times and samples are taken from it.
    ManualClockScope clock;
    // The connection is given a plain pointer to this recorder, which outlives the references that
    // the test bodies hold as locals.
    vtest::DownloadTestRecorder recorder;
};

TEST_F(HNDownloadTestConnectionTest, AFinishedDownloadSendsItsOptionsAsFieldsAndReportsOnceAsDone) {
    vtest::LoopbackHTTPServer server([](const vtest::HTTPRequestRecord&) {
        return reply(200, {{"Content-Type", "application/octet-stream"}, {"X-Test", "yes"}}, std::string(4096, 'x'));
    });
    auto connection = make(server.url("/test.bin"), pf::Value::dictionary({{"test-guid", "A1B2"}, {"test-number", 2}}));
    // The state codes these tests meet are 0 before the start, 1 right after it, 2 once body bytes
    // are in, 1000 for a finished download and 2000 for one that failed or was stopped. The
    // context stays -1 through a normal finish and becomes -128 on a stop, whether by a cap or
    // from outside.
    EXPECT_EQ(connection->downloadState(), 0);
    EXPECT_EQ(connection->downloadStateContext(), -1);
    connection->startConnection();
    EXPECT_EQ(connection->downloadState(), 1);
    ASSERT_TRUE(waitFor([&] { return recorder.ended(); }));

    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].header("test-guid"), "A1B2");
    // The option was given as the number 2 and goes out as the text "2".
    EXPECT_EQ(server.requests()[0].header("test-number"), "2");
    EXPECT_EQ(recorder.finishes, 1);
    EXPECT_TRUE(recorder.failures.empty());
    EXPECT_EQ(connection->downloadState(), 1000);
    EXPECT_EQ(connection->downloadStateContext(), -1);
    EXPECT_EQ(connection->fetchedDataLength(), 4096u);
    EXPECT_EQ(connection->expectedContentLength(), 4096u);
    EXPECT_EQ(connection->contentType(), "application/octet-stream");
    ASSERT_TRUE(connection->response());
    EXPECT_EQ(connection->response()->url, server.url("/test.bin"));
    EXPECT_EQ(connection->response()->headers["X-Test"].stringValue(), "yes");
    // As a download: a test download the size of the body, never playable.
    EXPECT_TRUE(connection->testContent());
    EXPECT_EQ(connection->expectedSize(), 4096u);
    EXPECT_EQ(connection->byteCount(), 4096u);
    EXPECT_EQ(connection->timeUntilPlayable(), -1.0);
    // The final sample was taken at the finish, at no time since the start; nothing after.
    EXPECT_EQ(bytesRead(connection->progressLogs()), std::vector<int64_t>{4096});
    tick(3);
    EXPECT_EQ(recorder.finishes, 1);
    EXPECT_EQ(connection->progressLogs().count(), 1u);
}

TEST_F(HNDownloadTestConnectionTest, TheTimeCapEndsTheTestAfterTheSampleAtTheCap) {
    const vtest::HTTPReply hang = hangingReply();
    vtest::LoopbackHTTPServer server([hang](const vtest::HTTPRequestRecord&) { return hang; });
    auto connection = make(server.url("/slow"));
    connection->setDownloadCapTime(3);
    // Read before the start and still equal to the start time, because the manual clock does not
    // move between the two lines.
    const double started = pf::Clock::currentDate().timeIntervalSinceReferenceDate();
    connection->startConnection();
    EXPECT_EQ(connection->startTime(), started);
    // With the request known to have arrived, the zero byte counts below come from a silent server
    // and not from a connection still being made.
    ASSERT_TRUE(waitFor([&] { return server.requestCount() == 1; }));

    tick(3);
    EXPECT_EQ(secs(connection->progressLogs()), (std::vector<double>{1, 2, 3}));
    // A sample is logged, and a rate told, even when nothing has come in.
    EXPECT_EQ(bytesRead(connection->progressLogs()), (std::vector<int64_t>{0, 0, 0}));
    ASSERT_EQ(recorder.rates.size(), 3u);
    EXPECT_EQ(recorder.rates[2].time, started + 3);
    EXPECT_EQ(recorder.finishes, 0);

    // Three seconds was at the cap and still sampled. Four is past it, so this tick ends the test
    // without a sample: the logs stay at three entries while the elapsed time reads 4.
    tick();
    EXPECT_EQ(recorder.finishes, 1);
    EXPECT_EQ(connection->progressLogs().count(), 3u);
    EXPECT_EQ(connection->downloadState(), 2000);
    EXPECT_EQ(connection->downloadStateContext(), -128);
    EXPECT_EQ(connection->elapsedTime(), 4);
    tick(2);
    // Three rates and one finish make the four calls; the two further ticks add none.
    EXPECT_EQ(recorder.calls(), 4u);
}

TEST_F(HNDownloadTestConnectionTest, CapsBelowOneMeanNone) {
    for (int64_t cap : {int64_t(0), int64_t(-1)}) {
        SCOPED_TRACE(cap);
        recorder = {};
        const vtest::HTTPReply hang = hangingReply();
        vtest::LoopbackHTTPServer server([hang](const vtest::HTTPRequestRecord&) { return hang; });
        auto connection = make(server.url("/slow"));
        connection->setDownloadCapTime(cap);
        connection->setDownloadCapBytes(cap);
        connection->startConnection();
        // A cap of 0 or -1 taken literally would have ended the test at the first tick. Ten ticks
        // give ten samples and no finish.
        tick(10);
        EXPECT_EQ(recorder.finishes, 0);
        EXPECT_EQ(connection->progressLogs().count(), 10u);
        // Neither a cap nor the server ends this download, so the test has to.
        connection->stopConnection();
    }
}

TEST_F(HNDownloadTestConnectionTest, TheByteCapEndsTheTestAtTheFirstSamplePastIt) {
    vtest::RawTCPPeer peer(headersAnnouncing(100000), false);
    auto connection = make("http://127.0.0.1:" + std::to_string(peer.port()) + "/file");
    connection->setDownloadCapBytes(1000);
    connection->startConnection();
    peer.request();

    // Exactly 1000 bytes is at the cap and not past it, so the tick logs a sample and the download
    // goes on. One byte more makes 1001, and the next tick ends the test without logging.
    peer.send(std::string(1000, 'a'));
    ASSERT_TRUE(waitForBytes(*connection, 1000));
    EXPECT_EQ(connection->downloadState(), 2);
    tick();
    EXPECT_EQ(bytesRead(connection->progressLogs()), std::vector<int64_t>{1000});
    EXPECT_EQ(recorder.finishes, 0);

    peer.send("b");
    ASSERT_TRUE(waitForBytes(*connection, 1001));
    tick();
    EXPECT_EQ(recorder.finishes, 1);
    EXPECT_EQ(connection->progressLogs().count(), 1u);
    EXPECT_EQ(connection->downloadState(), 2000);
    EXPECT_EQ(connection->downloadStateContext(), -128);
    // Still the announced length, although only 1001 bytes came in.
    EXPECT_EQ(connection->expectedContentLength(), 100000u);
}

TEST_F(HNDownloadTestConnectionTest, TheRateIsTheBytesSinceTheResponseOverTheTimeSinceTheRequest) {
    // The peer opens with nothing, so that the headers and the first body bytes can go out
    // together in one send below.
    vtest::RawTCPPeer peer("", false);
    auto connection = make("http://127.0.0.1:" + std::to_string(peer.port()) + "/file");
    connection->startConnection();
    peer.request();
    // Bytes that came before the final response do not count.
    peer.send(headersAnnouncing(2000000) + std::string(1000000, 'a'));
    ASSERT_TRUE(waitForBytes(*connection, 1000000));

    // The rate is an average since the start, not the speed of the last second: 1000000 bytes over
    // 1 second, then the same 1000000 over 2 seconds, which is 500000. A rate for each interval
    // would have dropped to 0 in the second sample.
    tick(2);
    ASSERT_EQ(recorder.rates.size(), 2u);
    EXPECT_EQ(recorder.rates[0].bytesPerSecond, 1000000);
    EXPECT_EQ(recorder.rates[1].bytesPerSecond, 500000);
    EXPECT_EQ(connection->measuredBytesPerSecond(), 500000);
    connection->stopConnection();
}

TEST_F(HNDownloadTestConnectionTest, AFailedTransferIsPassedOnOnceAndSamplesNoMore) {
    struct Case {
        const char* name;
        bool closedPort;
    };
    for (const Case& c : {Case{"closed port", true}, Case{"cut off mid-body", false}}) {
        SCOPED_TRACE(c.name);
        recorder = {};
        std::unique_ptr<vtest::RawTCPPeer> peer;
        // The closed port case connects to this port with no peer behind it; the other case
        // replaces it with the port of its peer.
        int port = vtest::TestNginx::freePort();
        if (!c.closedPort) {
            peer = std::make_unique<vtest::RawTCPPeer>(headersAnnouncing(1000), false);
            port = peer->port();
        }
        auto connection = make("http://127.0.0.1:" + std::to_string(port) + "/file");
        connection->startConnection();
        if (peer) {
            peer->request();
            // Only 100 of the 1000 announced bytes are sent, which makes the close below a cut-off
            // and not the end of the body.
            peer->send(std::string(100, 'a'));
            ASSERT_TRUE(waitForBytes(*connection, 100));
            // Takes one sample before the cut, so this case also shows that sampling which had
            // begun comes to an end.
            tick();
            peer->closeConnection();
        }
        ASSERT_TRUE(waitFor([&] { return recorder.ended(); }));
        ASSERT_EQ(recorder.failures.size(), 1u);
        // The transfer's own error reaches the delegate; it is not replaced by one from the
        // download test's domain.
        EXPECT_NE(recorder.failures[0].domain, kHNDownloadTestErrorDomain);
        EXPECT_EQ(connection->downloadState(), 2000);
        // The 100 bytes counted before the cut are dropped again on failure.
        EXPECT_EQ(connection->fetchedDataLength(), 0u);
        // Taken after the end and compared with themselves later, since the two cases get here
        // with different totals: only the cut-off one has ticked.
        const size_t samples = connection->progressLogs().count(), calls = recorder.calls();
        tick(3);
        EXPECT_EQ(connection->progressLogs().count(), samples);
        EXPECT_EQ(recorder.calls(), calls);
        EXPECT_EQ(recorder.finishes, 0);
    }
}

TEST_F(HNDownloadTestConnectionTest, OnlyHTTPAndHTTPSAreFetchedAndRedirectsAreBounded) {
    vtest::LoopbackHTTPServer server([](const vtest::HTTPRequestRecord& request) {
        // "/hop/N" redirects N times (relative Locations) before the file.
        if (request.target.rfind("/hop/", 0) == 0) {
            int left = std::stoi(request.target.substr(5));
            if (left > 0) return reply(302, {{"Location", "/hop/" + std::to_string(left - 1)}}, "");
            return reply(200, {}, "file");
        }
        if (request.target == "/to-file") return reply(302, {{"Location", "file:///etc/hostname"}}, "");
        if (request.target == "/to-ftp") return reply(301, {{"Location", "ftp://127.0.0.1/x"}}, "");
        return reply(404, {}, "");
    });
    struct Case {
        std::string url;
        bool fetched;
        size_t requests;
    };
    // The first three rows fail before a request is made. "/hop/5" asks for hops 5, 4, 3, 2, 1 and
    // 0, six requests with five redirects followed, and gets the file. "/hop/6" also makes six
    // requests, 6 down to 1, but the sixth redirect is refused, so hop 0 is never asked for.
    const Case cases[] = {
        {"ftp://127.0.0.1/test.bin", false, 0},
        {"file:///etc/hostname", false, 0},
        {"not a URL", false, 0},
        {server.url("/to-file"), false, 1},
        {server.url("/to-ftp"), false, 1},
        {server.url("/hop/5"), true, 6},
        {server.url("/hop/6"), false, 6},
    };
    // The server is shared by the rows and its count runs on, so each row is checked by the
    // difference.
    size_t before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        recorder = {};
        auto connection = make(c.url);
        connection->startConnection();
        ASSERT_TRUE(waitFor([&] { return recorder.ended(); }));
        EXPECT_EQ(server.requestCount() - before, c.requests);
        before = server.requestCount();
        if (c.fetched) {
            EXPECT_EQ(recorder.finishes, 1);
            EXPECT_EQ(connection->fetchedDataLength(), 4u);
            // The response carries the address that finally answered, not the one first asked for.
            EXPECT_EQ(connection->response()->url, server.url("/hop/0"));
            continue;
        }
        ASSERT_EQ(recorder.failures.size(), 1u);
        // A refused scheme, a malformed address and one redirect too many give the same domain and
        // code, so a delegate cannot tell them apart by these.
        EXPECT_EQ(recorder.failures[0].domain, "com.zelto.dorvane.networking");
        EXPECT_EQ(recorder.failures[0].code, -1);
        EXPECT_EQ(connection->downloadState(), 2000);
        tick();
        EXPECT_EQ(connection->progressLogs().count(), 0u);
    }
}

TEST_F(HNDownloadTestConnectionTest, ARedirectToAnotherOriginTakesTheOptionsButNoCredentials) {
    // Declared before `first`, whose handler refers to it, so that it is destroyed after it.
    vtest::LoopbackHTTPServer other([](const vtest::HTTPRequestRecord&) { return reply(200, {}, "file"); });
    vtest::LoopbackHTTPServer first([&other](const vtest::HTTPRequestRecord& request) {
        if (request.target == "/same") return reply(302, {{"Location", "/file"}}, "");
        if (request.target == "/away") return reply(307, {{"Location", other.url("/file")}}, "");
        return reply(200, {}, "file");
    });
    // Options become request fields, so credentials can be given as an option like the rest.
    const pf::Value options = pf::Value::dictionary({{"test-guid", "G"}, {"Authorization", "Basic c2VjcmV0"}});
    for (const char* path : {"/same", "/away"}) {
        recorder = {};
        auto connection = make(first.url(path), options);
        connection->startConnection();
        ASSERT_TRUE(waitFor([&] { return recorder.ended(); }));
        EXPECT_EQ(recorder.finishes, 1);
    }
    // The three requests are "/same", the "/file" it redirects to, and "/away". Index 1 is
    // therefore the redirect within one origin, which keeps the credentials.
    ASSERT_EQ(first.requests().size(), 3u);
    EXPECT_EQ(first.requests()[1].header("Authorization"), "Basic c2VjcmV0");
    ASSERT_EQ(other.requests().size(), 1u);
    EXPECT_EQ(other.requests()[0].header("test-guid"), "G");
    // The field is missing altogether, not sent empty. The port is part of an origin, so a second
    // server on the same host counts as another one.
    EXPECT_EQ(other.requests()[0].header("Authorization"), std::nullopt);
}

TEST_F(HNDownloadTestConnectionTest, AFinishPastACapIsReportedOnce) {
    vtest::LoopbackHTTPServer server(
        [](const vtest::HTTPRequestRecord&) { return reply(200, {}, std::string(100, 'x')); });
    auto connection = make(server.url("/file"));
    connection->setDownloadCapBytes(10);
    connection->startConnection();
    ASSERT_TRUE(waitFor([&] { return recorder.ended(); }));
    tick(2);
    EXPECT_EQ(recorder.finishes, 1);
    // All 100 bytes are in at the finish, past the cap of 10, so the final sample that a finish
    // under the cap logs is left out. The state is still 1000: the download completed and was not
    // stopped.
    EXPECT_EQ(connection->progressLogs().count(), 0u);
    EXPECT_EQ(connection->downloadState(), 1000);
}

TEST_F(HNDownloadTestConnectionTest, AStopFromOutsideReportsNothing) {
    const vtest::HTTPReply hang = hangingReply();
    vtest::LoopbackHTTPServer server([hang](const vtest::HTTPRequestRecord&) { return hang; });
    auto connection = make(server.url("/slow"));
    connection->startConnection();
    tick();
    connection->stopConnection();
    tick(3);
    // The one call is the rate from the first tick. A stop by a cap leaves the same state and
    // context but reports a finish; this one does not.
    EXPECT_EQ(recorder.calls(), 1u);
    EXPECT_EQ(connection->downloadState(), 2000);
    EXPECT_EQ(connection->downloadStateContext(), -128);
}

TEST_F(HNDownloadTestConnectionTest, TheMakerMakesEachKind) {
    // Nothing is started here, so the addresses need no server behind them.
    Connection::installMaker();
    auto http = HNDownloadTestConnectionInterface::connectionWithURLString(
        "http://127.0.0.1/a", pf::Value::dictionary({{"test-number", 1}}), false);
    auto movie = HNDownloadTestConnectionInterface::connectionWithURLString("http://127.0.0.1/b.m4v", pf::Value(), true);
    // Removed before the assertions, since a failed ASSERT leaves the test at once and would keep
    // the maker installed for later tests.
    HNDownloadTestConnectionInterface::setShared(nullptr);
    ASSERT_TRUE(http && movie);
    EXPECT_TRUE(dynamic_cast<Connection*>(http.get()));
    EXPECT_FALSE(http->isMovieConnection());
    EXPECT_EQ(http->options()["test-number"].intValue(), 1);
    EXPECT_TRUE(dynamic_cast<HNAVDownloadTestConnection*>(movie.get()));
    EXPECT_TRUE(movie->isMovieConnection());
    EXPECT_EQ(movie->originalURLString(), "http://127.0.0.1/b.m4v");
}

// Elapsed times are counted on the monotonic clock: the box setting its date meanwhile changes
// neither the samples nor the cap, only the wall times told to the delegate.
TEST(HNDownloadTestConnectionClockTest, AWallDateJumpMovesNoElapsedTime) {
    auto clock = std::make_shared<JumpingClock>();
    // This clock is installed by hand and removed at the end. The inner block makes sure that the
    // connection and the server are gone before that.
    pf::Clock::setCurrent(clock);
    const vtest::HTTPReply hang = hangingReply();
    {
        vtest::LoopbackHTTPServer server([hang](const vtest::HTTPRequestRecord&) { return hang; });
        vtest::DownloadTestRecorder recorder;
        auto connection = pf::make<Connection>(server.url("/slow"));
        connection->setDelegate(&recorder);
        connection->setDownloadCapTime(2);
        connection->startConnection();
        const double started = connection->startTime();
        for (int i = 0; i < 3; ++i) {
            // The date goes back one hour in the first round only; each round then advances one
            // second as usual.
            clock->jumpWallDate(i == 0 ? -3600 : 0);
            clock->advance(1);
            pf::RunLoop::main()->runOnce(0);
        }
        pf::Value logs = connection->progressLogs();
        ASSERT_EQ(logs.count(), 2u);
        EXPECT_EQ(logs[0]["secs"].doubleValue(), 1);
        EXPECT_EQ(logs[1]["secs"].doubleValue(), 2);
        EXPECT_EQ(recorder.finishes, 1);
        EXPECT_EQ(connection->elapsedTime(), 3);
        ASSERT_EQ(recorder.rates.size(), 2u);
        // The wall time told is an hour back plus one second. Elapsed time taken from dates would
        // have been 1 - 3600 = -3599 here, and the cap of 2 would not have been passed at the
        // third tick.
        EXPECT_EQ(recorder.rates[0].time, started - 3600 + 1);
    }
    pf::Clock::setCurrent(nullptr);
}

}  // namespace
