/*
 * Runs the protocol class the way a loading system would and records each callback, so that a
 * whole load can be compared as a list of strings. The fixture's load asks whether the request is
 * accepted, makes it canonical, then creates, starts and stops a protocol object. A test playback
 * host supplies playlist text by path and records which paths were asked for and selected. The
 * shared host and the registration are process-wide, so the fixture resets both after each test.
 * The last test leaves the driving to a real player.
 */
#include "vaz/vurozu-core/src/MediaControl/DzhlsProtocol.h"

#include "platform/base/Strings.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URLError.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/MediaFileServer.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/vaz/support/RecordingSink.h"
#include "tests/vaz/support/TestHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

using duzuraz::mediacontrol::DzhlsProtocol;

namespace {

// What the loading system hears of one load, one line per call.
class RecordingClient final : public pf::URLProtocolClient {
public:
    // The fields are joined by spaces in a fixed order: URL, MIME type, length, encoding, cache
    // policy. Changing that order means changing the expected strings in the tests below.
    void URLProtocolDidReceiveResponseCacheStoragePolicy(const pf::Ref<pf::URLResponse>& response,
                                                         pf::URLCacheStoragePolicy policy) override {
        calls.push_back("response " + response->url().absoluteString() + " " + response->mimeType() + " " +
                        std::to_string(response->expectedContentLength()) + " " + response->textEncodingName() +
                        (policy == pf::URLCacheStoragePolicy::NotAllowed ? " not-cached" : " cached"));
    }
    void URLProtocolDidLoadData(const pf::Bytes& data) override {
        calls.push_back("data " + std::string(data.begin(), data.end()));
    }
    void URLProtocolDidFinishLoading() override { calls.push_back("finished"); }
    void URLProtocolDidFailWithError(const pf::Ref<pf::Error>& error) override {
        // The suffix makes an expected string without it also check that the error carries no user
        // info.
        calls.push_back("failed " + error->domain() + " " + std::to_string(error->code()) +
                        (error->userInfo().isNull() ? "" : " with user info"));
    }
    std::vector<std::string> calls;
};

class DzhlsProtocolTest : public ::testing::Test {
protected:
    void SetUp() override { duzuraz::DuzurazPlaybackHost::setSharedInstance(manager); }
    // Also runs after tests that never registered; an unregister with nothing registered is not
    // counted.
    void TearDown() override {
        duzuraz::DuzurazPlaybackHost::setSharedInstance(nullptr);
        DzhlsProtocol::unregisterProtocol();
    }

    // One load through the protocol, as the loading system runs it.
    std::vector<std::string> load(const std::string& url) {
        const pf::URLRequest request(pf::URL::URLWithString(url));
        // Stands apart from a failed load: a refused request never gets a protocol object, so the
        // client hears nothing.
        if (!DzhlsProtocol::instance().canInitWithRequest(request)) return {"refused"};
        auto client = std::make_shared<RecordingClient>();
        pf::Ref<pf::URLProtocol> protocol =
            DzhlsProtocol::instance().protocolForRequest(DzhlsProtocol::instance().canonicalRequestForRequest(request), client);
        // The client's calls are read right after these two lines, so the expected lists hold only
        // if the protocol has answered by the time stopLoading returns.
        protocol->startLoading();
        protocol->stopLoading();
        return client->calls;
    }

    // Googletest builds a new fixture for each test, so playlists and recorded paths do not carry
    // over from one test to the next.
    std::shared_ptr<vaztest::TestPlaybackHost> manager = std::make_shared<vaztest::TestPlaybackHost>();
    vaztest::RecordingSink sink;
};

}  // namespace

TEST_F(DzhlsProtocolTest, PlaylistsComeFromTheManagerAndAnythingElseIsUnavailable) {
    // The query is part of the key, so these are two different playlists. Their lengths give the
    // expected content lengths: 8 bytes for the first, and 8 + 3 = 11 for the second.
    manager->playlists = {{"/ABC.m3u8", "#EXTM3U\n"}, {"/ABC.m3u8?q=1", "#EXTM3U\n#q\n"}};
    const std::string unavailable = "failed PFURLErrorDomain -1008";
    struct Case {
        const char* url;
        std::vector<std::string> calls;
        // Differs from selected when a lookup fails: XYZ.m3u8 is asked for but not selected, while
        // ABC.ts fails without the manager being asked at all.
        std::vector<std::string> asked;  // of the manager
        std::vector<std::string> selected;
    };
    // The upper-case row shows that the scheme matches in either case and that the response keeps
    // the URL as it was spelled. Only the http row is refused; the other failures are accepted
    // first and then fail while loading.
    const Case cases[] = {
        {"dzhls://127.0.0.1/ABC.m3u8",
         {"response dzhls://127.0.0.1/ABC.m3u8 application/vnd.apple.mpegurl 8 UTF-8 not-cached", "data #EXTM3U\n", "finished"},
         {"/ABC.m3u8"},
         {"/ABC.m3u8"}},
        {"dzhls://127.0.0.1/ABC.m3u8?q=1",
         {"response dzhls://127.0.0.1/ABC.m3u8?q=1 application/vnd.apple.mpegurl 11 UTF-8 not-cached",
          "data #EXTM3U\n#q\n", "finished"},
         {"/ABC.m3u8?q=1"},
         {"/ABC.m3u8?q=1"}},
        {"DZHLS://127.0.0.1/ABC.m3u8",
         {"response DZHLS://127.0.0.1/ABC.m3u8 application/vnd.apple.mpegurl 8 UTF-8 not-cached", "data #EXTM3U\n", "finished"},
         {"/ABC.m3u8"},
         {"/ABC.m3u8"}},
        {"dzhls://127.0.0.1/ABC.ts", {unavailable}, {}, {}},
        {"dzhls://127.0.0.1/XYZ.m3u8", {unavailable}, {"/XYZ.m3u8"}, {}},
        {"http://127.0.0.1/ABC.m3u8", {"refused"}, {}, {}},
    };
    for (const Case& c : cases) {
        // The manager is shared by all rows, so paths left from the previous row would break the
        // exact comparison.
        manager->askedPlaylists.clear();
        manager->selectedPlaylists.clear();
        EXPECT_EQ(load(c.url), c.calls) << c.url;
        EXPECT_EQ(manager->askedPlaylists, c.asked) << c.url;
        EXPECT_EQ(manager->selectedPlaylists, c.selected) << c.url;
    }
    // Without a playback manager nothing is served.
    duzuraz::DuzurazPlaybackHost::setSharedInstance(nullptr);
    // The request is still accepted without a manager; it is the load that fails, hence the error
    // and not "refused".
    EXPECT_EQ(load("dzhls://127.0.0.1/ABC.m3u8"), std::vector<std::string>{unavailable});
}

TEST_F(DzhlsProtocolTest, LogsShowNoQueryAndOtherSchemesLeaveNoLine) {
    manager->playlists = {{"/ABC.m3u8?token=s3cret", "#EXTM3U\n"}};
    (void)load("http://127.0.0.1/x.m3u8?token=s3cret");
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(sink.texts().empty()) << sink.texts().front();
    EXPECT_EQ(load("dzhls://127.0.0.1/ABC.m3u8?token=s3cret").back(), "finished");
    (void)load("dzhls://127.0.0.1/ABC.ts?token=s3cret");
    // Without this check an empty log would pass the search for the token below.
    ASSERT_FALSE(sink.texts().empty());
    bool failure = false;
    for (const std::string& line : sink.texts()) {
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
        // This line comes from a load that fails, here the ABC.ts one, so the token is checked on
        // the error path as well as on the successful one.
        failure = failure || line == "custom scheme indicate error";
    }
    EXPECT_TRUE(failure);
}

TEST_F(DzhlsProtocolTest, RegistrationIsIdempotentAndReachesTheLoadingSystem) {
    const pf::URLRequest request(pf::URL::URLWithString("dzhls://127.0.0.1/ABC.m3u8"));
    // The counters are process-wide and other tests may have moved them, so the checks compare
    // against these starting values.
    const int registrations = DzhlsProtocol::registrationsForTesting();
    const int unregistrations = DzhlsProtocol::unregistrationsForTesting();
    // Relies on nothing being registered at this point, which the fixture's TearDown ensures after
    // every earlier test.
    DzhlsProtocol::unregisterProtocol();
    EXPECT_EQ(DzhlsProtocol::unregistrationsForTesting(), unregistrations) << "nothing to unregister";
    EXPECT_EQ(pf::URLProtocolRegistry::classForRequest(request), nullptr);

    DzhlsProtocol::registerProtocol();
    DzhlsProtocol::registerProtocol();
    EXPECT_EQ(DzhlsProtocol::registrationsForTesting(), registrations + 1);
    EXPECT_EQ(pf::URLProtocolRegistry::classForRequest(request), &DzhlsProtocol::instance());
    DzhlsProtocol::setDebug(true);
    EXPECT_TRUE(DzhlsProtocol::isRegistered()) << "the debug switch changes nothing";

    DzhlsProtocol::unregisterProtocol();
    DzhlsProtocol::unregisterProtocol();
    EXPECT_EQ(DzhlsProtocol::unregistrationsForTesting(), unregistrations + 1);
    EXPECT_EQ(pf::URLProtocolRegistry::classForRequest(request), nullptr);
    EXPECT_STREQ(DzhlsProtocol::protocolScheme(), "dzhls");
}

// The box's player reads a master and its byte-range variant through the scheme and plays the
// segments from a server on 127.0.0.1 to their end.
TEST_F(DzhlsProtocolTest, ThePlayerPlaysATitleWhosePlaylistsTheSchemeServes) {
    vtest::TestRoot root;
    const std::string folder = root.path() + "/hls";
    ASSERT_TRUE(pf::createDirectory(folder, true));
    const std::string variantPath = vtest::TestMedia::hls(folder, 3, true);
    ASSERT_FALSE(variantPath.empty());
    vtest::MediaFileServer server(folder);
    std::string variant;
    // In a playlist, a non-empty line that does not start with '#' is a URI. Those become absolute
    // server URLs, because a relative one would resolve against the dzhls address; tags are copied
    // as they are.
    for (const std::string& line : pf::split(*pf::readTextFile(variantPath), "\n"))
        variant += (!line.empty() && line[0] != '#' ? server.url("/media.ts") : line) + "\n";
    manager->playlists = {
        {"/master.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\nvariant.m3u8\n"},
        {"/variant.m3u8", variant},
    };
    DzhlsProtocol::registerProtocol();

    auto item = PFPlayerItem::playerItemWithAsset(
        PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("dzhls://127.0.0.1/master.m3u8")));
    std::atomic<bool> ended{false};
    // Added before play so that the end notification cannot be missed.
    pf::Ref<pf::Object> observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        PFPlayerItemDidPlayToEndTimeNotification, item.get(), nullptr, [&](pf::Notification*) { ended = true; });
    auto player = PFQueuePlayer::queuePlayerWithItems({item});
    player->setActionAtItemEnd(PFPlayerActionAtItemEndPause);
    player->play();
    // A failed item also ends the wait, so its error is reported at once and not after the full 90
    // seconds.
    const bool finished =
        vtest::runMainLoopUntil([&] { return ended.load() || item->status() == PFPlayerItemStatusFailed; }, 90);
    // The block refers to the local flag, so it is removed before the assertion below can leave
    // the test.
    pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    ASSERT_TRUE(finished && ended) << (item->error() ? item->error()->description() : "timed out");

    // The player still exists and may be loading on other threads, so the recorded paths are read
    // under the manager's mutex.
    std::lock_guard guard(manager->mutex);
    EXPECT_EQ(manager->askedPlaylists.front(), "/master.m3u8");
    EXPECT_NE(std::find(manager->askedPlaylists.begin(), manager->askedPlaylists.end(), "/variant.m3u8"),
              manager->askedPlaylists.end());
    // The server saw segment reads only: the playlists never left the process.
    for (const vtest::HTTPRequestRecord& request : server.requests()) EXPECT_EQ(request.target, "/media.ts");
}
