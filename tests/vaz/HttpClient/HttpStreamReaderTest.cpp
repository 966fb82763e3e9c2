/*
 * Exercises HttpStreamReader's attempts against loopback servers and a refusing port: growing
 * back-offs, resuming after a break, aborting, and the record of the download. A reader asks the
 * playback host for its media control at each attempt, so AttemptHost can count and time the
 * attempts. Time is manual, so where a back-off is expected the download runs on its own thread
 * while the test thread moves the clock, mostly through passBackOff. Tests of a reader's record
 * first end the download, by close, abort or a failed open, and then take the record with
 * getDlreq.
 */
#include "vaz/vurozu-partners/src/HttpClient/HttpStreamReader.h"

#include "vaz/vurozu-core/src/MediaControl/MediaControlInternal.h"
#include "vaz/vurozu-partners/src/HttpClient/ConnectionStatData.h"

#include "tests/vaz/HttpClient/HttpTestSupport.h"
#include "tests/vaz/support/ManualTime.h"
#include "tests/vaz/support/MediaControlDoubles.h"
#include "tests/vaz/support/Eventually.h"
#include "tests/support/JumpingClock.h"
#include "tests/support/RefusingPort.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace duzuraz;
using namespace duzuraz::http;
using duzuraz::DURAdiroz::Log::Message;
using vaztest::reply;
using vaztest::rawReply;
using vtest::HTTPRequestRecord;
using vtest::LoopbackHTTPServer;

namespace {

// Polls so that tests can wait for another thread's progress. The limit makes a condition that
// never comes true fail the test instead of hanging it.
bool eventually(const std::function<bool()>& condition) {
    return vaztest::eventually(condition, std::chrono::seconds(20), std::chrono::milliseconds(1));
}

// The facade's playback manager; every attempt of a reader asks it for the media control, so it
// also notes the manual time of each attempt.
struct AttemptHost : vaztest::TestPlaybackHost {
    std::shared_ptr<mediacontrol::IMediaControl> mediaControl() override {
        // The download thread appends here while the test thread counts in attempts(), so both
        // take the lock.
        std::lock_guard guard(mutex);
        attemptTimes.push_back(duzuraz::DURAdiroz::Clock::monoMs());
        return control;
    }
    size_t attempts() {
        std::lock_guard guard(mutex);
        return attemptTimes.size();
    }
    std::shared_ptr<vaztest::TestMediaControl> control = std::make_shared<vaztest::TestMediaControl>();
    // Manual clock milliseconds, one entry per attempt, guarded by the mutex. A test may read it
    // directly once its download thread has been joined.
    std::vector<uint64_t> attemptTimes;
};

class HttpStreamReaderTest : public vaztest::HttpLibFixture {
protected:
    // The members are built before this body runs, so the manual clock is in place when the
    // library starts and the host already exists when it is installed.
    HttpStreamReaderTest() {
        startHttp("");
        DuzurazPlaybackHost::setSharedInstance(host);
    }
    // The shared instance outlives the fixture, so it is cleared to keep this host from reaching
    // later tests.
    ~HttpStreamReaderTest() override { DuzurazPlaybackHost::setSharedInstance(nullptr); }

    // Lets the reader's pending back-off of `milliseconds` run out, checking it is no shorter.
    void passBackOff(uint64_t milliseconds) {
        // The reader must already be waiting when the clock moves. Time advanced earlier would not
        // count towards a pause that starts afterwards, and the reader would stay asleep.
        ASSERT_TRUE(eventually([&] { return time.waiters() > 0; }));
        size_t before = host->attempts();
        // Stops one millisecond short, for example at 2999 of 3000. The real sleep that follows
        // gives an attempt made too early the chance to show up in the count.
        time.advance(milliseconds - 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(host->attempts(), before) << "the pause was shorter than " << milliseconds;
        time.advance(1);
        // The done flag also ends the wait when the download finishes without another attempt.
        ASSERT_TRUE(eventually([&] { return host->attempts() > before || done; }));
    }

    vaztest::ManualTime time;
    std::shared_ptr<AttemptHost> host = std::make_shared<AttemptHost>();
    std::atomic<bool> done{false};
};

TEST_F(HttpStreamReaderTest, AClosedPortIsTriedAgainAfterGrowingPauses) {
    vtest::RefusingPort refusing;
    std::string url = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/movie";
    HttpStreamReader reader;
    // Three retries come on top of the first attempt, which gives four attempts with three pauses
    // between them.
    reader.setMaxRetries(3);
    // Starts as true so that the later false can only have come from open.
    bool opened = true;
    std::thread download([&] {
        opened = reader.open(7, "video", "d1", url, 0, 99);
        done = true;
    });
    // Each pause is twice the one before, which puts the attempts at 0, 3000, 9000 and 21000 ms
    // after the first.
    for (uint64_t pause : {3000, 6000, 12000}) passBackOff(pause);
    download.join();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(reader.fail());
    ASSERT_EQ(host->attemptTimes.size(), 4u);
    EXPECT_EQ(host->attemptTimes[1] - host->attemptTimes[0], 3000u);
    EXPECT_EQ(host->attemptTimes[2] - host->attemptTimes[1], 6000u);
    EXPECT_EQ(host->attemptTimes[3] - host->attemptTimes[2], 12000u);

    // A failed open leaves a complete record without a call to close.
    Message record = reader.getDlreq();
    EXPECT_EQ(record.type, Message::DlReq);
    EXPECT_STREQ(Message::typeNames[record.type], "dlreq");
    EXPECT_EQ(record.traceArea, &DURAdiroz::TRACE_HTTPCONN);
    EXPECT_EQ(record.level, DURAdiroz::Log::Error);
    std::map<std::string, std::string> expected = {
        {"dltype", "video"}, {"vdlid", "d1"}, {"url1", url}, {"cdnid", "7"}, {"range", "0-99"},
        {"nwerr", "connectionrefused"},
    };
    for (const auto& [tag, value] : expected) EXPECT_EQ(record.tags[tag], value) << tag;
    EXPECT_TRUE(record.tags.count("trecv"));
    // No server ever answered, so there is no address, round trip, response time, byte count or
    // HTTP status to report.
    for (const char* absent : {"brecv", "tresp", "ip1", "ip2", "rtt1", "rtt2", "url2", "httperr"})
        EXPECT_FALSE(record.tags.count(absent)) << absent;
}

TEST_F(HttpStreamReaderTest, ABrokenReadResumesFromTheFirstMissingByte) {
    const std::string file = vaztest::patternBody(20000);
    const std::string head = "HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-9999/20000\r\n";
    // Both replies deliver exactly 6000 of the 10000 bytes asked for and then break, the first by
    // closing early and the second with a bad chunk. The chunk size 1770 is hexadecimal: 4096 +
    // 1792 + 112 = 6000. The "zz" after it is no valid size, so decoding fails there.
    struct Case {
        const char* name;
        vtest::HTTPReply first;
    } cases[] = {
        {"cut while the body flows",
         rawReply(head + "Content-Length: 10000\r\nConnection: close\r\n\r\n" + file.substr(0, 6000))},
        // The break comes with the first body bytes, so the stream's open already failed.
        {"broken in the delivery that begins the body",
         rawReply(head + "Transfer-Encoding: chunked\r\n\r\n1770\r\n" + file.substr(0, 6000) + "\r\nzz\r\n", true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share this flag. Left true from the first one, it would let passBackOff end
        // its last wait before the retry had happened.
        done = false;
        LoopbackHTTPServer server([&](const HTTPRequestRecord& request) {
            // A request is already counted when its handler runs, so the first one sees 1 here.
            if (server.requestCount() == 1) return c.first;
            return vaztest::rangeReply(request, file);
        });
        HttpStreamReader reader;
        bool opened = false;
        std::string buffer(10000, '\0');
        std::thread download([&] {
            opened = reader.open(1, "audio", "a1", server.url("/movie"), 0, 9999);
            if (opened) reader.read(buffer.data(), 10000);
            done = true;
        });
        // One pause is enough for both cases, whether the break surfaced in the stream's open or
        // in its read. The caller sees one successful open and one full read.
        passBackOff(3000);
        download.join();
        EXPECT_TRUE(opened);
        EXPECT_EQ(reader.gcount(), 10000);
        EXPECT_EQ(buffer, file.substr(0, 10000));
        ASSERT_EQ(server.requestCount(), 2u);
        EXPECT_EQ(server.requests()[0].header("Range"), "bytes=0-9999");
        // Bytes 0 to 5999 had arrived, so the resume asks from 6000 and keeps the original end.
        EXPECT_EQ(server.requests()[1].header("Range"), "bytes=6000-9999");
        reader.close();
        Message record = reader.getDlreq();
        EXPECT_EQ(record.level, DURAdiroz::Log::Info);
        EXPECT_EQ(record.tags["adlid"], "a1");
        // The record describes the resumed request alone: 10000 - 6000 = 4000 bytes, not the 10000
        // that the caller received.
        EXPECT_EQ(record.tags["range"], "6000-9999");
        EXPECT_EQ(record.tags["brecv"], "4000");
    }
}

TEST_F(HttpStreamReaderTest, AResumeAnsweredWithTheWholeEntityEndsTheReadShort) {
    const std::string file = vaztest::patternBody(10000);
    LoopbackHTTPServer server([&](const HTTPRequestRecord&) {
        if (server.requestCount() == 1)
            return rawReply("HTTP/1.1 206 Partial\r\nContent-Range: bytes 0-9999/10000\r\nContent-Length: 10000\r\n"
                            "Connection: close\r\n\r\n" + file.substr(0, 6000));
        // This body starts at byte 0 although 6000 was asked for. Appending it would put the
        // file's first bytes at offset 6000 of the buffer.
        return reply(200, file);  // the range ignored
    });
    HttpStreamReader reader;
    std::string buffer(10000, '\0');
    std::thread download([&] {
        if (reader.open(1, "video", "v1", server.url("/movie"), 0, 9999)) reader.read(buffer.data(), 10000);
        done = true;
    });
    passBackOff(3000);
    download.join();
    EXPECT_EQ(reader.gcount(), 6000);
    EXPECT_EQ(buffer.substr(0, 6000), file.substr(0, 6000));
    // The untouched zeros show that nothing of the second reply was copied, not even past the
    // reported count.
    EXPECT_EQ(buffer.substr(6000), std::string(4000, '\0'));
    ASSERT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(server.requests()[1].header("Range"), "bytes=6000-9999");
}

TEST_F(HttpStreamReaderTest, ARangeTheUrlNamesIsNotReopened) {
    const std::string file = vaztest::patternBody(10000);
    LoopbackHTTPServer server([&](const HTTPRequestRecord&) {
        return rawReply("HTTP/1.1 200 OK\r\nContent-Length: 10000\r\nConnection: close\r\n\r\n" + file.substr(0, 6000));
    });
    HttpStreamReader reader;
    // The last argument says that the URL itself carries the range, so no Range header is sent.
    // Resuming at 6000 would need a different URL, so the break is reported to the caller. The
    // test thread can do the reading itself because no back-off follows.
    ASSERT_TRUE(reader.open(1, "video", "v1", server.url("/range/0-9999"), 0, 9999, true));
    std::string buffer(10000, '\0');
    reader.read(buffer.data(), 10000);
    EXPECT_EQ(reader.gcount(), 6000);
    EXPECT_EQ(buffer.substr(0, 6000), file.substr(0, 6000));
    EXPECT_EQ(reader.lastError(), DZErr_ConnReset);
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_FALSE(server.requests()[0].header("Range"));
}

TEST_F(HttpStreamReaderTest, AnAbortedPlaybackOpenStopsBeforeAnyRequest) {
    LoopbackHTTPServer server([](const HTTPRequestRecord&) { return reply(200, "x"); });
    // The abort is set on the playback engine and not on the reader, and the reader finds it
    // through the media control before it connects.
    host->control->engine.abortOpen();
    HttpStreamReader reader;
    EXPECT_FALSE(reader.open(1, "video", "v1", server.url("/m"), 0, 0));
    EXPECT_EQ(server.requestCount(), 0u);
    // Closing the engine ends the abort, and the same reader can then open. This differs from the
    // reader's own abort, which lasts.
    host->control->engine.close();
    EXPECT_TRUE(reader.open(1, "video", "v1", server.url("/m"), 0, 0));
}

TEST_F(HttpStreamReaderTest, WithoutMediaControlTheAttemptsGoOn) {
    LoopbackHTTPServer server([](const HTTPRequestRecord&) { return reply(200, "x"); });
    struct Case {
        // The first case has no playback host at all, the second a plain host without the media
        // control that AttemptHost supplies.
        std::shared_ptr<DuzurazPlaybackHost> playback;
    } cases[] = {{nullptr}, {std::make_shared<vaztest::TestPlaybackHost>()}};
    for (const Case& c : cases) {
        DuzurazPlaybackHost::setSharedInstance(c.playback);
        HttpStreamReader reader;
        EXPECT_TRUE(reader.open(1, "video", "v1", server.url("/m"), 0, 0));
    }
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(HttpStreamReaderTest, HttpErrorsAreRetriedOnlyWhenAsked) {
    LoopbackHTTPServer server([](const HTTPRequestRecord&) { return reply(404, "gone"); });
    struct Case {
        bool retry;
        size_t requests;
    } cases[] = {{false, 1}, {true, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retry);
        // Both cases use one server, so requests are counted as a difference from this value.
        size_t before = server.requestCount();
        HttpStreamReader reader;
        if (c.retry) reader.retryOnError();
        // Nobody advances the manual clock here, so the second request in the retry case has to
        // come without a back-off.
        EXPECT_FALSE(reader.open(3, "timedtext", "t1", server.url("/sub"), 0, 9));
        EXPECT_EQ(reader.getLastHttpErr(), 404);
        EXPECT_EQ(server.requestCount() - before, c.requests);
        reader.close();
        Message record = reader.getDlreq();
        EXPECT_EQ(record.level, DURAdiroz::Log::Error);
        EXPECT_EQ(record.tags["httperr"], "404");
        EXPECT_EQ(record.tags["ttdlid"], "t1");
        // The server did answer, so the failure is recorded as an HTTP status and not as a network
        // error.
        EXPECT_FALSE(record.tags.count("nwerr"));
    }
}

TEST_F(HttpStreamReaderTest, ASuccessfulDownloadRecordsItsServer) {
    const std::string file = vaztest::patternBody(1000);
    LoopbackHTTPServer server([&](const HTTPRequestRecord& request) { return vaztest::rangeReply(request, file); });
    HttpStreamReader reader;
    ASSERT_TRUE(reader.open(9, "trickplay", "p1", server.url("/tp"), 100, 199));
    std::string buffer(100, '\0');
    ASSERT_TRUE(reader.read(buffer.data(), 100));
    EXPECT_EQ(buffer, file.substr(100, 100));
    EXPECT_EQ(reader.getIp(), "127.0.0.1");
    EXPECT_GE(reader.getRtt(), 0);
    // The getter returns the last status even for a success, while the record names a status only
    // when it is an error.
    EXPECT_EQ(reader.getLastHttpErr(), 206);
    EXPECT_EQ(reader.redirectedUrl(), "");
    reader.close();
    Message record = reader.getDlreq();
    EXPECT_EQ(record.level, DURAdiroz::Log::Info);
    EXPECT_EQ(record.tags["tpid"], "p1");
    EXPECT_EQ(record.tags["ip1"], "127.0.0.1");
    EXPECT_EQ(record.tags["brecv"], "100");
    EXPECT_TRUE(record.tags.count("rtt1"));
    EXPECT_TRUE(record.tags.count("tresp"));
    // The tags ending in 2 belong to the server reached after a redirect, and there was none here.
    for (const char* absent : {"url2", "ip2", "rtt2", "httperr", "nwerr"}) EXPECT_FALSE(record.tags.count(absent)) << absent;
}

// The record's receive time is an interval on the monotonic clock: a date set during the download
// neither stretches nor cancels it.
TEST_F(HttpStreamReaderTest, TheReceiveTimeIgnoresADateSetMeanwhile) {
    const std::string file = vaztest::patternBody(100);
    LoopbackHTTPServer server([&](const HTTPRequestRecord& request) { return vaztest::rangeReply(request, file); });
    // Takes over from the manual clock and moves only when told to, which is why an exact 250 can
    // be expected below.
    std::shared_ptr<JumpingClock> clock = JumpingClock::continuingCurrent();
    for (double step : {3600.0, -3600.0}) {
        HttpStreamReader reader;
        ASSERT_TRUE(reader.open(9, "video", "v1", server.url("/v"), 0, 99));
        std::string buffer(100, '\0');
        ASSERT_TRUE(reader.read(buffer.data(), 100));
        // The date jumps an hour and the monotonic clock then moves 0.25 s. A time taken from the
        // date would give 3600250 ms for the forward step and a negative value for the backward
        // one.
        clock->jumpWallDate(step);
        clock->advance(0.25);
        reader.close();
        EXPECT_EQ(reader.getDlreq().tags["trecv"], "250") << step;
    }
}

TEST_F(HttpStreamReaderTest, ARedirectRecordsTheFinalServerWithoutTheSignedQueries) {
    // The two servers listen on different loopback addresses, so the recorded address tells which
    // one it belongs to. The target is declared first because the redirecting handler uses its
    // URL.
    LoopbackHTTPServer target([](const HTTPRequestRecord& request) { return vaztest::rangeReply(request, "0123456789"); },
                              "127.0.0.2");
    LoopbackHTTPServer first([&](const HTTPRequestRecord&) {
        return reply(302, "", {{"Location", target.url("/final?sig=s3cret&exp=9", "127.0.0.2")}});
    });
    HttpStreamReader reader;
    ASSERT_TRUE(reader.open(2, "video", "v2", first.url("/start?token=t0ken"), 0, 4));
    std::string buffer(5, '\0');
    ASSERT_TRUE(reader.read(buffer.data(), 5));
    EXPECT_EQ(buffer, "01234");
    // The reader itself returns the full address with its query; the query is cut only in the
    // record.
    EXPECT_EQ(reader.redirectedUrl(), target.url("/final?sig=s3cret&exp=9", "127.0.0.2"));
    reader.close();
    Message record = reader.getDlreq();
    // The records go to the log and its upload: the tokens stay out.
    EXPECT_EQ(record.tags["url1"], first.url("/start"));
    EXPECT_EQ(record.tags["url2"], target.url("/final", "127.0.0.2"));
    EXPECT_EQ(record.tags["ip2"], "127.0.0.2");
    EXPECT_TRUE(record.tags.count("rtt2"));
    // The connection details go under the tags of the final server, so those of the first stay
    // absent.
    EXPECT_FALSE(record.tags.count("ip1"));
}

TEST_F(HttpStreamReaderTest, AbortEndsABackOffAtOnce) {
    vtest::RefusingPort refusing;
    std::string url = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/movie";
    HttpStreamReader reader;
    bool opened = true;
    std::thread download([&] { opened = reader.open(7, "video", "d1", url, 0, 99); });
    // Waiting for the sleeper makes sure that the abort lands in the back-off and not in the
    // attempt before it.
    ASSERT_TRUE(eventually([&] { return time.waiters() > 0; }));
    reader.abort();
    // The clock is never advanced, so this join can return only because the abort woke the reader.
    download.join();
    EXPECT_FALSE(opened);
    EXPECT_EQ(host->attempts(), 1u);
}

TEST_F(HttpStreamReaderTest, AbortEndsABlockedReadAndItsRecordNamesNoError) {
    LoopbackHTTPServer server([](const HTTPRequestRecord&) {
        // Announces 1000 bytes but sends 10, so the read gets a little data and then has nothing
        // to return for the rest.
        return rawReply("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(10, 'z'), true);
    });
    HttpStreamReader reader;
    ASSERT_TRUE(reader.open(4, "video", "v4", server.url("/stall"), 0, 999));
    std::string buffer(1000, '\0');
    std::thread download([&] {
        reader.read(buffer.data(), 1000);
        done = true;
    });
    // The read is blocked on the silent socket (its 8 s limit is far off) until the abort.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    reader.abort();
    download.join();
    // The bytes that came before the abort still count, both here and in the record.
    EXPECT_EQ(reader.gcount(), 10);
    Message record = reader.getDlreq();
    EXPECT_EQ(record.tags["brecv"], "10");
    EXPECT_FALSE(record.tags.count("httperr"));
    EXPECT_FALSE(record.tags.count("nwerr"));
    // An abort is permanent for the reader: a new open fails and sends nothing, so the server's
    // count stays at 1.
    EXPECT_FALSE(reader.open(4, "video", "v4", server.url("/stall"), 0, 999));
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST(ConnectionStatDataTest, OnlyKnownDownloadTypesGetAnIdTag) {
    struct Case {
        std::string type;
        // Empty for a type whose id is not recorded under any of the four tags.
        std::string tag;
    } cases[] = {{"video", "vdlid"}, {"audio", "adlid"}, {"timedtext", "ttdlid"}, {"trickplay", "tpid"},
                 {"muxed", ""}, {"other", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ConnectionStatData stats;
        stats.downloadType = c.type;
        stats.downloadId = "id";
        stats.url1 = stats.url2 = "http://a/";
        // A 206 is a success, so it must neither raise the level above Info nor appear as httperr.
        stats.httpErr = 206;
        stats.logDlreq();
        Message record = stats.getDlreq();
        // Adding up all four tags also catches an id filed under a second, wrong tag.
        size_t idTags = 0;
        for (const char* tag : {"vdlid", "adlid", "ttdlid", "tpid"}) idTags += record.tags.count(tag);
        EXPECT_EQ(idTags, c.tag.empty() ? 0u : 1u);
        if (!c.tag.empty()) {
            EXPECT_EQ(record.tags[c.tag], "id");
        }
        EXPECT_EQ(record.level, DURAdiroz::Log::Info);
        EXPECT_FALSE(record.tags.count("httperr"));
        // The record is fixed by logDlreq, so clearing the collected values does not change what
        // getDlreq returns.
        stats.reset();
        EXPECT_EQ(stats.getDlreq().tags, record.tags);
    }
}

}  // namespace
