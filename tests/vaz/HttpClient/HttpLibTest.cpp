/*
 * Checks how the HTTP library's shared state is built and torn down, and what streams can do
 * before, during and after that time. The tests start the library with startHttp or HttpLib::init,
 * end it with HttpLib::cleanup, and look at the stream pool and certificate caches through the
 * ZUDVelorn singleton. Requests go to loopback servers, whose request counts tell a stream that
 * failed locally from one that reached the network. Because the state is shared by the whole
 * process, a test that starts the library repeatedly cleans up between starts.
 */
#include "vaz/vurozu-partners/src/HttpClient/HttpLib.h"

#include "vaz/app/velorn/ZUDVelorn.h"
#include "vaz/vurozu-partners/src/HttpClient/CertCache.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpStream.h"
#include "vaz/vurozu-partners/src/HttpClient/HttpStreamManager.h"

#include "tests/vaz/HttpClient/HttpTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

using namespace duzuraz;
using namespace duzuraz::http;
using vaztest::reply;
using vtest::HTTPRequestRecord;
using vtest::LoopbackHTTPServer;

namespace {

class HttpLibTest : public vaztest::HttpLibFixture {
protected:
    static IHttpStream::Request get(const std::string& url) {
        IHttpStream::Request request;
        request.url = url;
        request.rangeStart = -1;
        return request;
    }
    // Issues a single read for up to 65536 bytes, more than the short bodies used here, so the
    // read stops at the end of the body and gcount gives the length to trim to. A longer body
    // would come back cut.
    static std::string readAll(IHttpStream& stream) {
        std::string out(1 << 16, '\0');
        stream.read(out.data(), static_cast<std::streamsize>(out.size()));
        out.resize(static_cast<size_t>(stream.gcount()));
        return out;
    }
};

TEST_F(HttpLibTest, InitBuildsThePoolAndCleanupReleasesOnlyWhatItHolds) {
    EXPECT_FALSE(HttpLib::data());
    startHttp("");
    ASSERT_TRUE(HttpLib::data());
    HttpStreamManager* pool = zud::ZUDVelorn::instance().streamManager();
    ASSERT_TRUE(pool);
    EXPECT_EQ(pool->pooled(), 6u);
    EXPECT_TRUE(zud::ZUDVelorn::instance().validCertCache());
    EXPECT_TRUE(zud::ZUDVelorn::instance().certErrorCache());

    // Six requests drain the pool and the seventh has to be built on demand. Holding all seven
    // keeps them alive, so an address cannot be reused and make two streams look like one.
    std::set<IHttpStream*> seen;
    std::vector<std::shared_ptr<IHttpStream>> held;
    for (int i = 0; i < 7; ++i) {
        held.push_back(HttpLib::getStream(true));
        seen.insert(held.back().get());
    }
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(pool->pooled(), 0u);
    // Both temporaries live until the comparison is done, so equal pointers could only mean that
    // one stream was handed out twice.
    EXPECT_NE(HttpLib::getStream(false), HttpLib::getStream(false));

    HttpLib::cleanup();
    EXPECT_FALSE(HttpLib::data());
    EXPECT_FALSE(zud::ZUDVelorn::instance().streamManager());
    EXPECT_FALSE(zud::ZUDVelorn::instance().validCertCache());
    // Streams handed out stay with their owners, but no longer have a library to work with.
    LoopbackHTTPServer server([](const HTTPRequestRecord&) { return reply(200, "x"); });
    EXPECT_FALSE(held[0]->open(get(server.url("/"))));
    EXPECT_EQ(held[0]->lastError(), DZErr_Uninitialized);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpLibTest, ThePoolHandsOutTheLastBuiltStreamFirst) {
    startHttp("");
    // Bare addresses in build order, used for comparison only. They own nothing, which is what
    // lets the use count at the end of the test be 1.
    std::vector<IHttpStream*> built;
    HttpStreamManager manager(3, [&built] {
        auto stream = std::make_shared<HttpStream>();
        built.push_back(stream.get());
        return stream;
    });
    manager.init();
    ASSERT_EQ(built.size(), 3u);
    EXPECT_EQ(manager.pooled(), 3u);
    // The streams were built as 0, 1, 2 and leave as 2, 1, 0, so two requests take the pool from 3
    // to 1.
    auto third = manager.get();
    auto second = manager.get();
    EXPECT_EQ(third.get(), built[2]);
    EXPECT_EQ(second.get(), built[1]);
    EXPECT_EQ(manager.pooled(), 1u);
    auto first = manager.get();
    EXPECT_EQ(first.get(), built[0]);
    // An empty pool builds a new stream for each request; none comes back to it.
    auto fresh = manager.get();
    ASSERT_EQ(built.size(), 4u);
    EXPECT_EQ(fresh.get(), built[3]);
    EXPECT_EQ(manager.pooled(), 0u);

    // A second init fills the empty pool with three more streams, 4 + 3 = 7 built. Cleanup drops
    // those three, so the next request has to call the builder an eighth time.
    manager.init();
    ASSERT_EQ(built.size(), 7u);
    manager.cleanup();
    EXPECT_EQ(manager.pooled(), 0u);
    auto afterCleanup = manager.get();
    ASSERT_EQ(built.size(), 8u);
    EXPECT_EQ(afterCleanup.get(), built[7]) << "after cleanup each request builds its own";
    EXPECT_EQ(first.use_count(), 1) << "the pool keeps nothing it handed out";
}

TEST_F(HttpLibTest, StreamsWithoutLibraryStateFailUninitialized) {
    LoopbackHTTPServer server([](const HTTPRequestRecord&) { return reply(200, "x"); });
    // Built before the library starts and reused throughout, which shows that a stream looks for
    // the library state at each open and not once at construction.
    HttpStream before;
    EXPECT_FALSE(before.open(get(server.url("/"))));
    EXPECT_EQ(before.lastError(), DZErr_Uninitialized);
    EXPECT_TRUE(before.fail());
    // Without a pool a pooled request still gets a stream.
    EXPECT_TRUE(HttpLib::getStream(true));

    startHttp("");
    ASSERT_TRUE(before.open(get(server.url("/"))));
    EXPECT_EQ(readAll(before), "x");
    HttpLib::cleanup();
    EXPECT_FALSE(before.open(get(server.url("/"))));
    EXPECT_EQ(before.lastError(), static_cast<DZErrors>(0xF0000038u));
    // Of the three opens, the one between start and cleanup is the one that reached the server.
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(HttpLibTest, AFailingShareOptionLeavesNoPool) {
    for (int step = 1; step <= 5; ++step) {
        SCOPED_TRACE(step);
        HttpLib::setFailingShareOptionForTesting(step);
        EXPECT_EQ(HttpLib::init(""), DZErr_Internal);
        // Reset before the checks, so the forced failure does not carry over to a later init.
        HttpLib::setFailingShareOptionForTesting(0);
        EXPECT_TRUE(HttpLib::data());
        EXPECT_FALSE(zud::ZUDVelorn::instance().streamManager());
        EXPECT_TRUE(HttpLib::getStream(true));
        // A failed init still leaves data behind, so cleanup is needed here too, to let the next
        // step begin from nothing.
        HttpLib::cleanup();
    }
}

TEST_F(HttpLibTest, CookiesOneStreamReceivesAreSentByAnother) {
    startHttp("");
    // The reply to any other target echoes the Cookie header as its body, so the second stream's
    // body shows what it sent, with "none" standing for no cookie.
    LoopbackHTTPServer server([](const HTTPRequestRecord& request) {
        if (request.target == "/set") return reply(200, "set", {{"Set-Cookie", "k=v"}});
        return reply(200, request.header("Cookie").value_or("none"));
    });
    auto first = HttpLib::getStream(true);
    auto second = HttpLib::getStream(false);
    ASSERT_TRUE(first->open(get(server.url("/set"))));
    EXPECT_EQ(readAll(*first), "set");
    ASSERT_TRUE(second->open(get(server.url("/echo"))));
    EXPECT_EQ(readAll(*second), "k=v");
}

TEST_F(HttpLibTest, TheCaFileDecidesWhichServersAreTrusted) {
    auto& ca = vaztest::HttpTestCA::shared();
    auto server = ca.server("good", [](const HTTPRequestRecord&) { return reply(200, "trusted"); });
    struct Case {
        std::string caFile;
        DZErrors error;
    } cases[] = {{"", DZErr_SSLUntrusted}, {ca.rootFile(), DZErr_OK}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caFile);
        startHttp(c.caFile);
        HttpStream stream;
        // The result is not checked here because lastError covers both outcomes, DZErr_OK
        // included.
        stream.open(get(server->url("/")));
        EXPECT_EQ(stream.lastError(), c.error);
        HttpLib::cleanup();
    }
}

TEST_F(HttpLibTest, StartStopAndHandshakesRunBesideTrustStoreUpdates) {
    auto& ca = vaztest::HttpTestCA::shared();
    auto server = ca.server("good", [](const HTTPRequestRecord&) { return reply(200, "ok"); });
    std::atomic<bool> done{false};
    // Keeps changing the trust store while the test thread starts, stops and connects. The
    // remainder by 7 makes successive values differ, running from "store 0" to "store 6" and round
    // again.
    std::thread updater([&] {
        for (int i = 0; !done; ++i) {
            systemData().setAppTrustStore("store " + std::to_string(i % 7));
            // Leaves the configuration lock free now and then; its mutex is not fair.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(HttpLib::init(ca.rootFile()), DZErr_OK);
        HttpLib::cleanup();
    }
    startHttp(ca.rootFile());
    for (int i = 0; i < 5; ++i) {
        HttpStream stream;
        ASSERT_TRUE(stream.open(get(server->url("/"))));
        EXPECT_EQ(readAll(stream), "ok");
    }
    // Has to come before the join, since the updater loops until it sees this flag.
    done = true;
    updater.join();
    EXPECT_GE(zud::ZUDVelorn::instance().validCertCache()->size(), 1u);
}

}  // namespace
