/*
 * Plays streams and files from loopback servers, custom URL protocols and a resource loader
 * delegate, and checks both the outcome and the traffic it caused. Most tests write media into a
 * temporary folder, serve it, run playToEnd() on an item, then compare the item's logs, metadata
 * or status with the requests the server recorded. Work on the player side advances while the main
 * loop turns, so waits go through runMainLoopUntil() and not through sleeping. Helpers that other
 * threads call, such as the protocol and the delegate, count their calls atomically. Tests that
 * replace the pipeline factory or register a protocol undo it before asserting that playback
 * succeeded, since a failed assertion leaves the test at once.
 */
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/HTTPCookie.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URLError.h"
#include "platform/foundation/URLProtocol.h"
#include "platform/media/AssetCache.h"
#include "platform/media/GstMediaPipeline.h"
#include "platform/media/MediaRuntime.h"
#include "platform/media/PFAssetResourceLoader.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/media/PFPlayer.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFPlayerItemLog.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "tests/platform/media/MediaRecorder.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/SelfSignedTLSServer.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/MediaFileServer.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/media/TimedMetadataStream.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

namespace {

// `whenReady`, if given, runs once the item is ready to play or has failed (or the wait ran out),
// told which.
bool playToEnd(const pf::Ref<PFPlayerItem>& item, double seconds = 90,
               const std::function<void(bool ready)>& whenReady = nullptr) {
    // Listening starts before play(), so an end that comes quickly is not missed.
    auto recorder = pf::make<MediaRecorder>();
    recorder->listen(PFPlayerItemDidPlayToEndTimeNotification, item.get());
    auto player = PFQueuePlayer::queuePlayerWithItems({item});
    // Pausing at the end leaves the item in place for the caller to inspect.
    player->setActionAtItemEnd(PFPlayerActionAtItemEndPause);
    player->play();
    if (whenReady) {
        // This wait has its own allowance of `seconds`, separate from the wait for the end below.
        vtest::runMainLoopUntil([&] { return item->status() != PFPlayerItemStatusUnknown; }, seconds);
        bool ready = item->status() == PFPlayerItemStatusReadyToPlay;
        whenReady(ready);
        // An item that failed or never became ready is not waited for any longer; whenReady has
        // already been told.
        if (!ready) return false;
    }
    // A failure ends this wait as well, which is why the return value checks the status again
    // besides `ended`.
    bool ended = vtest::runMainLoopUntil(
        [&] { return recorder->count(PFPlayerItemDidPlayToEndTimeNotification) > 0 || item->status() == PFPlayerItemStatusFailed; },
        seconds);
    recorder->stop();
    return ended && item->status() == PFPlayerItemStatusReadyToPlay;
}

std::string text(const pf::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class StreamingTest : public testing::Test {
protected:
    // The folder must exist before the media helpers write into it and before a server is pointed
    // at it.
    void SetUp() override {
        folder = root.path() + "/hls";
        ASSERT_TRUE(pf::createDirectory(folder, true));
    }
    vtest::TestRoot root;
    std::string folder;
};

}  // namespace

TEST_F(StreamingTest, HeadersAndCookiesReachEveryRequestAndTheAccessLogCountsTheLoads) {
    ASSERT_FALSE(vtest::TestMedia::hls(folder, 3).empty());
    // The master playlist names one variant. Its BANDWIDTH is the number the access log is
    // expected to give back as the indicated bitrate.
    ASSERT_TRUE(pf::writeFileAtomically(folder + "/master.m3u8",
                                        std::string("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000\nmedia.m3u8\n")));
    vtest::MediaFileServer server(folder);
    // Domain and path are chosen so that the cookie matches every address of the loopback server,
    // playlists and segments alike.
    pf::HTTPCookieStorage::sharedHTTPCookieStorage()->setCookie(pf::HTTPCookie::cookieWithProperties(pf::Value::dictionary(
        {{pf::PFHTTPCookieName, "session"}, {pf::PFHTTPCookieValue, "abc"}, {pf::PFHTTPCookieDomain, "127.0.0.1"}, {pf::PFHTTPCookiePath, "/"}})));

    std::string master = server.url("/master.m3u8");
    auto asset = PFURLAsset::URLAssetWithURLOptions(
        pf::URL::URLWithString(master),
        pf::Value::dictionary({{PFURLAssetHTTPHeaderFieldsKey, pf::Value::dictionary({{"X-Test", "1"}})}}));
    auto item = PFPlayerItem::playerItemWithAsset(asset);
    auto recorder = pf::make<MediaRecorder>();
    recorder->listen(PFPlayerItemNewAccessLogEntryNotification, item.get());
    ASSERT_TRUE(playToEnd(item)) << (item->error() ? item->error()->description() : "timed out");
    // The condition is never true, so this simply turns the main loop for the full half second.
    vtest::runMainLoopUntil([] { return false; }, 0.5);  // the last transfers are noted
    EXPECT_GE(recorder->count(PFPlayerItemNewAccessLogEntryNotification), 1u);
    EXPECT_FALSE(item->errorLog());
    recorder->stop();

    auto requests = server.requests();
    size_t segments = 0;
    // The playlists are in this list too, so the header and the cookie have to follow the nested
    // loads and not just the first address.
    for (const auto& r : requests) {
        EXPECT_EQ(r.header("X-Test").value_or(""), "1") << r.target;
        EXPECT_NE(r.header("Cookie").value_or("").find("session=abc"), std::string::npos) << r.target;
        // The comparison adds 1 for a segment and 0 for anything else.
        segments += r.target.find(".ts") != std::string::npos;
    }
    EXPECT_GE(segments, 3u);

    auto log = item->accessLog();
    ASSERT_TRUE(log);
    // There is one variant and so no move between variants, which leaves a single event for the
    // whole play.
    ASSERT_EQ(log->events().size(), 1u);
    const auto& event = log->events()[0];
    // The event carries the address the asset was opened with, not that of the media playlist
    // nested in it.
    EXPECT_EQ(event->URI, master);
    EXPECT_EQ(event->serverAddress, "127.0.0.1");
    EXPECT_GE(event->numberOfSegmentsDownloaded, 2);
    // The log's total has to equal the server's own count to the byte, so a load that is missed or
    // counted twice shows up here.
    EXPECT_EQ(uint64_t(event->numberOfBytesTransferred), server.bytesSent());
    EXPECT_EQ(event->indicatedBitrate, 800000);
    // Three segments of about one second each; the tolerance allows for segments that are not cut
    // at exactly a second.
    EXPECT_NEAR(event->segmentsDownloadedDuration, 3.0, 0.2);
    EXPECT_FALSE(event->playbackSessionID.empty());
    std::string extended = text(log->extendedLogData());
    EXPECT_NE(extended.find("#Fields:"), std::string::npos);
    EXPECT_NE(extended.find("127.0.0.1"), std::string::npos);
    EXPECT_EQ(log->extendedLogDataStringEncoding(), PFUTF8StringEncoding);
}

TEST_F(StreamingTest, NestedURIsInheritTheMastersQueryWhenAskedAndLogsDropIt) {
    ASSERT_FALSE(vtest::TestMedia::hls(folder, 2).empty());
    ASSERT_TRUE(pf::writeFileAtomically(folder + "/master.m3u8",
                                        std::string("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=500000\nmedia.m3u8\n")));
    vtest::MediaFileServer server(folder);
    // The option is what makes the nested addresses take over the query; the playlists written
    // above contain none.
    auto asset = PFURLAsset::URLAssetWithURLOptions(
        pf::URL::URLWithString(server.url("/master.m3u8?token=s3cret")),
        pf::Value::dictionary({{PFURLAssetInheritURIQueryComponentFromReferencingURIKey, true}}));
    auto item = PFPlayerItem::playerItemWithAsset(asset);
    ASSERT_TRUE(playToEnd(item)) << (item->error() ? item->error()->description() : "timed out");
    auto requests = server.requests();
    // At least the master playlist, the media playlist and one segment; with fewer, the loop below
    // would prove little about nesting.
    ASSERT_GE(requests.size(), 3u);
    for (const auto& r : requests) EXPECT_NE(r.target.find("?token=s3cret"), std::string::npos) << r.target;
    auto log = item->accessLog();
    ASSERT_TRUE(log);
    // The query reached the server with each request, yet its value must not appear in the log's
    // text.
    EXPECT_EQ(text(log->extendedLogData()).find("s3cret"), std::string::npos);
}

TEST_F(StreamingTest, ALoadThatRunsFarAheadOfPlaybackIsResumedByRangeAndPlaysToItsEnd) {
    // Noise hardly compresses, so eight seconds of a small picture still make a large file.
    std::string clip = vtest::TestMedia::noiseMP4(folder, "noise.mp4", 8, 320, 240);
    ASSERT_FALSE(clip.empty());
    auto size = pf::attributesOfItem(clip);
    ASSERT_TRUE(size);
    // With a smaller clip the whole file could be buffered in one go, and the test would never
    // reach the resumed load it is about.
    ASSERT_GT(size->size, 24u * 1024 * 1024) << "the clip must outgrow what a load may buffer";
    vtest::MediaFileServer server(folder);
    auto item = PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString(server.url("/noise.mp4"))));
    ASSERT_TRUE(playToEnd(item)) << (item->error() ? item->error()->description() : "timed out");
    size_t resumed = 0;
    // A request that asks for a byte range counts as a resumption; one without a Range header
    // gives an empty string and adds 0.
    for (const auto& r : server.requests()) resumed += r.header("Range").value_or("").starts_with("bytes=");
    EXPECT_GE(resumed, 1u);
}

TEST_F(StreamingTest, AServerWhoseCertificateNoStoreTrustsFailsTheItem) {
    vtest::SelfSignedTLSServer server;
    auto item = PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(
        pf::URL::URLWithString("https://127.0.0.1:" + std::to_string(server.port()) + "/master.m3u8")));
    // playToEnd() also answers false on a timeout, so the status is checked separately to show
    // that the item really failed.
    EXPECT_FALSE(playToEnd(item, 60));
    EXPECT_EQ(item->status(), PFPlayerItemStatusFailed);
    ASSERT_TRUE(item->error());
    auto log = item->errorLog();
    ASSERT_TRUE(log);
    // One failed load makes one entry in the error log, not one for each attempt or layer that
    // noticed it.
    EXPECT_EQ(log->events().size(), 1u);
}

TEST_F(StreamingTest, APlaylistOverItsSizeLimitFailsTheItem) {
    vtest::MediaFileServer server(folder);
    // The eight characters of the header line plus 4194304 + 16 of filler make 4194328 bytes,
    // slightly over 4 MiB. The filler starts with '#', so it reads as one long comment line.
    server.setBody("/big.m3u8", "#EXTM3U\n" + std::string(4 * 1024 * 1024 + 16, '#'));
    auto item = PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString(server.url("/big.m3u8"))));
    EXPECT_FALSE(playToEnd(item, 60));
    EXPECT_EQ(item->status(), PFPlayerItemStatusFailed);
    EXPECT_TRUE(item->error());
}

namespace {

// Serves "/ABC.m3u8" from memory under its own scheme, as a protocol of the URL loading.
class PlaylistProtocolClass final : public pf::URLProtocolClass {
public:
    // Has to be set before the class is registered and played from, since loads copy it as they
    // start.
    std::string playlist;
    // Atomic, as loads may start on another thread than the one the test reads the count from.
    std::atomic<int> asked{0};

    // Schemes are compared without regard to case, so the copy is lowered first. The cast matters
    // because tolower() is undefined for negative char values.
    bool canInitWithRequest(const pf::URLRequest& request) const override {
        std::string scheme = request.url().scheme();
        for (char& c : scheme) c = char(std::tolower(static_cast<unsigned char>(c)));
        return scheme == "dzhls";
    }
    // The method is const but the protocol counts on its owner, hence the const_cast. The owner is
    // passed as a plain pointer and so must outlive each protocol made here.
    pf::Ref<pf::URLProtocol> protocolForRequest(pf::URLRequest request,
                                                std::shared_ptr<pf::URLProtocolClient> client) const override {
        return pf::make<Protocol>(std::move(request), std::move(client), const_cast<PlaylistProtocolClass*>(this));
    }

private:
    class Protocol final : public pf::URLProtocol {
    public:
        Protocol(pf::URLRequest request, std::shared_ptr<pf::URLProtocolClient> client, PlaylistProtocolClass* owner)
            : URLProtocol(std::move(request), std::move(client)), _owner(owner) {}
        // Answers completely within this call, in the order a client expects: the response, the
        // data, then the finish. A path other than the playlist's is counted as asked for, then
        // fails and sends nothing else.
        void startLoading() override {
            ++_owner->asked;
            if (request().url().path() != "/ABC.m3u8") {
                client()->URLProtocolDidFailWithError(pf::Error::errorWithDomainCodeUserInfo(
                    pf::PFURLErrorDomain, pf::PFURLErrorResourceUnavailable));
                return;
            }
            pf::Bytes body(_owner->playlist.begin(), _owner->playlist.end());
            // The length is given up front from the body, and the storage policy keeps the URL
            // loading from caching the reply.
            client()->URLProtocolDidReceiveResponseCacheStoragePolicy(
                pf::make<pf::URLResponse>(request().url(), "application/vnd.apple.mpegurl", int64_t(body.size()), "UTF-8"),
                pf::URLCacheStoragePolicy::NotAllowed);
            client()->URLProtocolDidLoadData(body);
            client()->URLProtocolDidFinishLoading();
        }

    private:
        ~Protocol() override = default;
        // Not owned: the tests keep the protocol class on their stack and unregister it after
        // playing.
        PlaylistProtocolClass* _owner;
    };
};

// Answers every resource request with a playlist, from its own queue.
class PlaylistDelegate final : public pf::Object, public PFAssetResourceLoaderDelegate {
public:
    std::string playlist;
    std::atomic<int> asked{0};
    // Written when a request arrives and read by the test once playback is over.
    std::string lastRequestID;
    // Returning true promises that the request will be finished later. The block holds its own
    // reference to the request and its own copy of the text, so it does not depend on the delegate
    // or the caller keeping either.
    bool resourceLoaderShouldWaitForLoadingOfRequestedResource(PFAssetResourceLoader*,
                                                              PFAssetResourceLoadingRequest* request) override {
        ++asked;
        lastRequestID = request->serializableRepresentation()["FCUP_Response_RequestID"].stringValue();
        pf::Ref<PFAssetResourceLoadingRequest> held(request);
        std::string body = playlist;
        // Answered later, as a peer process would.
        pf::DispatchQueue::global()->after(0.05, [held, body] {
            held->finishLoadingWithResponseDataRedirectRequest(
                pf::make<pf::HTTPURLResponse>(held->request().url(), 200, "HTTP/1.1", pf::HTTPHeaderFields()),
                pf::Bytes(body.begin(), body.end()));
        });
        return true;
    }

private:
    ~PlaylistDelegate() override = default;
};

// Replaces each line that is neither empty nor a tag with one absolute address. That fits a
// byte-range playlist, where the entries all name the same file. It is needed because the playlist
// is delivered under a custom scheme, against which a relative name would not lead to the HTTP
// server.
std::string absolutePlaylist(const std::string& playlist, const std::string& segmentURL) {
    std::string out;
    size_t start = 0;
    while (start < playlist.size()) {
        size_t end = playlist.find('\n', start);
        // A last line without a newline runs to the end of the text; `start` then passes the size
        // and the loop stops.
        if (end == std::string::npos) end = playlist.size();
        std::string line = playlist.substr(start, end - start);
        out += (!line.empty() && line[0] != '#') ? segmentURL : line;
        out += '\n';
        start = end + 1;
    }
    return out;
}

}  // namespace

TEST_F(StreamingTest, ARegisteredProtocolServesAByteRangePlaylistAndUnknownSchemesGoToTheResourceLoader) {
    // The flag asks for the byte-range form, in which the segments are slices of one media.ts.
    std::string playlistPath = vtest::TestMedia::hls(folder, 3, true);
    ASSERT_FALSE(playlistPath.empty());
    vtest::MediaFileServer server(folder);
    std::string playlist = absolutePlaylist(*pf::readTextFile(playlistPath), server.url("/media.ts"));

    PlaylistProtocolClass protocol;
    protocol.playlist = playlist;
    ASSERT_TRUE(pf::URLProtocolRegistry::registerClass(&protocol));
    auto item = PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("dzhls:/ABC.m3u8")));
    bool played = playToEnd(item);
    // Unregistered before the assertion: a failure there would return and destroy the protocol on
    // the stack while it was still registered.
    pf::URLProtocolRegistry::unregisterClass(&protocol);
    ASSERT_TRUE(played) << (item->error() ? item->error()->description() : "timed out");
    EXPECT_GE(protocol.asked.load(), 1);
    // Each segment is asked for by exactly the bytes its playlist entry names.
    std::set<std::string> expected;
    for (size_t at = playlist.find("#EXT-X-BYTERANGE:"); at != std::string::npos;
         at = playlist.find("#EXT-X-BYTERANGE:", at + 1)) {
        // A tag of 1000@500 covers the bytes 500 to 1499, as both ends of an HTTP range are
        // included: 500 + 1000 − 1. An entry without an explicit offset would fail the assertion.
        unsigned long long length = 0, offset = 0;
        ASSERT_EQ(std::sscanf(playlist.c_str() + at, "#EXT-X-BYTERANGE:%llu@%llu", &length, &offset), 2);
        expected.insert("bytes=" + std::to_string(offset) + "-" + std::to_string(offset + length - 1));
    }
    // Sets are compared, so order and repeated requests do not matter, but a range that is too
    // wide, too narrow or left out does. The playlist itself came from the protocol and is not
    // among the server's requests.
    std::set<std::string> asked;
    for (const auto& r : server.requests())
        if (auto range = r.header("Range")) asked.insert(*range);
    EXPECT_EQ(asked, expected);

    // The same playlist again, now under a scheme that no registered protocol takes, so the
    // asset's resource loader has to supply it.
    auto delegate = pf::make<PlaylistDelegate>();
    delegate->playlist = playlist;
    auto asset = PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("vzlocal:/stream.m3u8"));
    // The loader is given a weak reference, so the local one is what keeps the delegate alive
    // during the play.
    asset->resourceLoader()->setDelegateQueue(pf::IWeak<PFAssetResourceLoaderDelegate>(delegate.get()),
                                              pf::DispatchQueue::serial("resource loader"));
    auto second = PFPlayerItem::playerItemWithAsset(asset);
    ASSERT_TRUE(playToEnd(second)) << (second->error() ? second->error()->description() : "timed out");
    EXPECT_GE(delegate->asked.load(), 1);
    EXPECT_EQ(delegate->lastRequestID.size(), 36u);

    // Without a delegate nothing loads such a scheme.
    auto orphan = PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString("vzlocal:/other.m3u8")));
    // The delegate above belongs to the other asset's loader; sharing the scheme does not help
    // this one.
    EXPECT_FALSE(playToEnd(orphan, 60));
    EXPECT_EQ(orphan->status(), PFPlayerItemStatusFailed);
}

TEST_F(StreamingTest, APlaylistARegisteredProtocolServesIsAskedForAtEveryPlayAndNeverKeptInTheCache) {
    // Such a playlist is made for each open of a title (its segments' addresses may change between
    // opens): a copy kept in the asset's cache would send the next play to the old addresses.
    std::string playlistPath = vtest::TestMedia::hls(folder, 3, true);
    ASSERT_FALSE(playlistPath.empty());
    vtest::MediaFileServer server(folder);
    PlaylistProtocolClass protocol;
    protocol.playlist = absolutePlaylist(*pf::readTextFile(playlistPath), server.url("/media.ts"));
    // Both limits are 16 MiB, far more than a playlist of three entries, so a missing entry at the
    // end cannot be blamed on its size.
    auto cache = pf::AssetCache::assetCacheWithFolderMaximumSizeMaximumEntrySize("cache", 1 << 24, 1 << 24);
    ASSERT_TRUE(cache);
    const pf::URL url = pf::URL::URLWithString("dzhls:/ABC.m3u8");
    // Both plays use the same address and the same cache, the conditions under which a stored copy
    // would be found.
    const pf::Value options = pf::Value::dictionary({{PFURLAssetCacheKey, pf::Ref<pf::Object>(cache)}});
    ASSERT_TRUE(pf::URLProtocolRegistry::registerClass(&protocol));
    auto first = PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(url, options));
    const bool firstPlayed = playToEnd(first);
    // Taken between the two plays, so any growth beyond it belongs to the second one.
    const int askedByTheFirst = protocol.asked.load();
    auto second = PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(url, options));
    const bool secondPlayed = playToEnd(second);
    pf::URLProtocolRegistry::unregisterClass(&protocol);
    ASSERT_TRUE(firstPlayed) << (first->error() ? first->error()->description() : "timed out");
    ASSERT_TRUE(secondPlayed) << (second->error() ? second->error()->description() : "timed out");
    EXPECT_GE(askedByTheFirst, 1);
    EXPECT_GT(protocol.asked.load(), askedByTheFirst) << "the second play read a kept copy";
    // A size of −1 means that the cache holds no entry under this key, which differs from an empty
    // entry of size 0.
    EXPECT_EQ(cache->sizeOfEntryForKey(pf::AssetCache::cacheKeyForURL(url, 0)), -1);
}

TEST_F(StreamingTest, AnEventPlaylistHasNoEndItsDatesFromTheProgramDateAndASeekableRangeThatGrows) {
    ASSERT_FALSE(vtest::TestMedia::hls(folder, 10).empty());
    vtest::MediaFileServer server(folder);
    // The number of fetches already answered with a longer playlist; the wait below compares the
    // server's count with it.
    std::atomic<int> refreshes{0};
    // The playlist gains a segment each time it is fetched, as an event being recorded does.
    auto playlistWith = [](int segments) {
        // There is no end tag, so the stream counts as still going on. The program date ties the
        // start of the first segment to a moment in real time.
        std::string text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:0\n"
                           "#EXT-X-PLAYLIST-TYPE:EVENT\n#EXT-X-PROGRAM-DATE-TIME:2026-01-01T00:00:00.000Z\n";
        for (int i = 0; i < segments; ++i) text += "#EXTINF:1.000000,\nseg" + std::to_string(i) + ".ts\n";
        return text;
    };
    // The first fetch finds four segments; the server's body is replaced from within the wait
    // below.
    server.setBody("/event.m3u8", playlistWith(4));
    auto item = PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString(server.url("/event.m3u8"))));
    auto recorder = pf::make<MediaRecorder>();
    recorder->observe(item.get(), "seekableTimeRanges");
    auto player = PFPlayer::playerWithPlayerItem(item);
    player->play();
    // The condition also plays the part of the recording: whenever it sees new fetches it puts out
    // a longer playlist. After the first fetch the body has 5 segments, after the second 6, up to
    // the 10 that exist in the folder. A failed item ends the wait early, and the assertion after
    // it reports the error.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] {
        if (item->status() == PFPlayerItemStatusFailed) return true;
        int fetched = 0;
        for (const auto& r : server.requests()) fetched += r.target == "/event.m3u8";
        if (fetched > refreshes) {
            refreshes = fetched;
            server.setBody("/event.m3u8", playlistWith(std::min(10, 4 + fetched)));
        }
        // An end of 6 seconds cannot come from the four segments served at first, so reaching it
        // proves that the playlist was fetched again and the range grew.
        return item->status() == PFPlayerItemStatusReadyToPlay && !item->seekableTimeRanges().empty() &&
               item->seekableTimeRanges()[0].end().seconds() >= 6 && item->currentTime().seconds() > 0.5;
    }, 60)) << "seekable: " << (item->seekableTimeRanges().empty() ? -1 : item->seekableTimeRanges()[0].end().seconds());
    ASSERT_EQ(item->status(), PFPlayerItemStatusReadyToPlay) << (item->error() ? item->error()->description() : "");

    // Without an end in the playlist the duration stays indefinite, however many segments have
    // been listed.
    EXPECT_TRUE(item->duration().isIndefinite());
    // One change when the range first appears and at least one more as it grows.
    EXPECT_GE(recorder->count("seekableTimeRanges"), 2u);
    auto date = item->currentDate();
    ASSERT_TRUE(date);
    // This is the same instant as the playlist's program date, the first second of 2026 in UTC.
    double programDate = pf::Date::dateWithTimeIntervalSince1970(1767225600).timeIntervalSinceReferenceDate();
    // The item's date is the program date plus the position: 0.6 seconds into the stream it should
    // read about 0.6 seconds past midnight.
    EXPECT_NEAR(date->timeIntervalSinceReferenceDate() - programDate, item->currentTime().seconds(), 0.5);
    EXPECT_EQ(item->playlistInfo()["EXT-X-ENDLIST"].boolValue(), false);
    player->pause();
    recorder->stop();
}

namespace {

// Writes down each change of an item's timed metadata with the position it came at.
class TimedMetadataWatcher final : public pf::Object, public pf::KeyValueObserver {
public:
    // Items and position are stored together, because by the time a test looks, playback has moved
    // on.
    struct Change {
        std::vector<pf::Ref<PFMetadataItem>> items;
        double position;
    };
    explicit TimedMetadataWatcher(PFPlayerItem* item) : _item(item) {}
    // Kept apart from the constructor, so that the weak reference to this object is made once the
    // object is already held. Each start() needs its stop() before the watcher goes.
    void start() {
        _item->addObserverForKeyPathOptionsContext(pf::IWeak<pf::KeyValueObserver>(this), "timedMetadata",
                                                 pf::KeyValueObservingOptionNew, nullptr);
    }
    void stop() { _item->removeObserverForKeyPath(this, "timedMetadata"); }
    const std::vector<Change>& changes() const { return _changes; }
    // The arguments are ignored and the item is asked directly, so the items and the position are
    // both read at the moment of the notice.
    void observeValueForKeyPathOfObjectChangeContext(const std::string&, pf::Object*, const pf::Value&, void*) override {
        Change change;
        change.items = PFMetadataItem::itemsOfValue(_item->timedMetadata());
        change.position = _item->currentTime().seconds();
        _changes.push_back(std::move(change));
    }

private:
    ~TimedMetadataWatcher() override = default;
    // A strong reference, so that the item is still there when stop() removes the observer.
    pf::Ref<PFPlayerItem> _item;
    std::vector<Change> _changes;
};

// Plays the stream to its end and answers the changes of its timed metadata.
std::vector<TimedMetadataWatcher::Change> playWatchingTimedMetadata(const std::string& url, size_t expected) {
    auto item = PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString(url)));
    auto watcher = pf::make<TimedMetadataWatcher>(item.get());
    // Observing begins before playback does; a tag at time 0 would otherwise be missed.
    watcher->start();
    bool played = playToEnd(item);
    EXPECT_TRUE(played) << (item->error() ? item->error()->description() : "timed out");
    // A change may be delivered a little after the end of playback, so this waits up to five
    // seconds for the expected number. Too few changes are not reported here but by the caller's
    // count.
    if (played) vtest::runMainLoopUntil([&] { return watcher->changes().size() >= expected; }, 5);
    watcher->stop();
    std::vector<TimedMetadataWatcher::Change> changes = watcher->changes();
    // What the item holds at the end is the last change.
    if (!changes.empty()) {
        EXPECT_EQ(PFMetadataItem::itemsOfValue(item->timedMetadata()), changes.back().items);
    }
    return changes;
}

// TIT2 is the ID3 frame for a title. Without one the answer is an empty string, so a comparison
// fails plainly and nothing is indexed out of range.
std::string titleOf(const std::vector<pf::Ref<PFMetadataItem>>& items) {
    auto titles = PFMetadataItem::metadataItemsFromArrayWithKeyKeySpace(items, pf::Value("TIT2"), PFMetadataKeySpaceID3);
    return titles.empty() ? "" : titles[0]->stringValue();
}

}  // namespace

TEST_F(StreamingTest, ID3TagsInTheSegmentsBecomeTheItemsTimedMetadataWhenPlaybackReachesThem) {
    // The text frames begin with a zero byte for the encoding, so the length is passed explicitly:
    // 1 + 5 = 6 for "First", where a plain C string would end at once. In the PRIV frame the first
    // of the five bytes ends the owner's name, and the remaining four are the data checked at the
    // end.
    std::string first = vtest::id3Tag(
        vtest::id3Frame("TIT2", std::string("\0First", 6)) +
        vtest::id3Frame("WXXX", std::string(1, '\0') + "artworkURL_1920x" + std::string(1, '\0') + "http://127.0.0.1/a.jpg") +
        vtest::id3Frame("PRIV", "com.zelto.radio.explicit" + std::string("\0\0\0\0\x01", 5)));
    std::string second = vtest::id3Tag(vtest::id3Frame("TIT2", std::string("\0Second", 7)));
    // This tag must leave no trace: it sits between the two good ones, and "Lie" may not show up
    // as a change.
    std::string damaged = vtest::id3Tag(vtest::id3Frame("TIT2", std::string("\0Lie", 4)), 9000);
    // The tags lie at 0, 1.2 and 1.5 seconds; the first and the last should each produce a change.
    ASSERT_FALSE(vtest::hlsWithTimedID3(folder, 3, {{0.0, first}, {1.2, damaged}, {1.5, second}}).empty());
    vtest::MediaFileServer server(folder);
    auto changes = playWatchingTimedMetadata(server.url("/media.m3u8"), 2);
    // Exactly two: a third change would mean that the damaged tag was taken for a good one.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(titleOf(changes[0].items), "First");
    EXPECT_EQ(titleOf(changes[1].items), "Second");
    // Segments are fetched ahead of playback; a tag waits for its time.
    EXPECT_GE(changes[1].position, 1.5 - 0.1);
    ASSERT_EQ(changes[1].items.size(), 1u);
    // The item's own time comes from the stream and is held to a hundredth of a second, closer
    // than the position at which the change was noticed.
    EXPECT_NEAR(changes[1].items[0]->time().seconds(), 1.5, 0.01);
    EXPECT_NEAR(changes[0].items[0]->time().seconds(), 0.0, 0.05);

    auto link = PFMetadataItem::metadataItemsFromArrayWithKeyKeySpace(changes[0].items, pf::Value("WXXX"), PFMetadataKeySpaceID3);
    ASSERT_EQ(link.size(), 1u);
    EXPECT_EQ(link[0]->stringValue(), "http://127.0.0.1/a.jpg");
    // A WXXX frame has a description besides its link. The link becomes the value, the description
    // goes into the extra attributes, and the owner of a PRIV frame is treated likewise below.
    EXPECT_EQ(link[0]->extraAttributes()[PFMetadataExtraAttributeInfoKey].stringValue(), "artworkURL_1920x");
    auto priv = PFMetadataItem::metadataItemsFromArrayWithKeyKeySpace(changes[0].items, pf::Value("PRIV"), PFMetadataKeySpaceID3);
    ASSERT_EQ(priv.size(), 1u);
    EXPECT_EQ(priv[0]->dataValue(), (pf::Bytes{0, 0, 0, 1}));
    EXPECT_EQ(priv[0]->extraAttributes()[PFMetadataExtraAttributeInfoKey].stringValue(), "com.zelto.radio.explicit");
}

TEST_F(StreamingTest, TheAccessLogCountsTheVideoFramesLeftOutForLateness) {
    ASSERT_FALSE(vtest::TestMedia::hls(folder, 2).empty());
    // The stream without video gets a folder and a server of its own, since both streams are
    // called media.m3u8.
    std::string audioFolder = root.path() + "/audio";
    ASSERT_TRUE(pf::createDirectory(audioFolder, true));
    ASSERT_FALSE(vtest::hlsWithTimedID3(audioFolder, 2, {}).empty());
    vtest::MediaFileServer server(folder);
    vtest::MediaFileServer audioServer(audioFolder);

    struct Case {
        const char* name;
        std::string url;
        double slowness;  // seconds the video output spends on each frame
        int atLeast, atMost;
    };
    // An item without video is expected to report −1, which keeps "nothing to count" apart from
    // the 0 of a video that kept up.
    const Case cases[] = {
        {"frames on time", server.url("/media.m3u8"), 0, 0, 0},
        // 60 ms on each frame of 40 ms: the output falls behind, and frames are left out.
        {"an output too slow for the frames", server.url("/media.m3u8"), 0.06, 5, 50},
        {"no video", audioServer.url("/media.m3u8"), 0, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        double slowness = c.slowness;
        // The factory runs later, when a pipeline is made for the item, so it takes the delay by
        // value.
        pf::MediaPipeline::setFactory([slowness](PFPlayerItem* item, pf::MediaPipelineClient* client) {
            auto pipeline = pf::make<pf::GstMediaPipeline>(item, client);
            if (slowness > 0) {
                // identity counts its sleep in microseconds, so 0.06 becomes 60000. The sink's
                // lateness limit is in nanoseconds, 20 ms here. Each frame costs 60 ms but lasts
                // 40, so the output falls about 20 ms further behind per frame and soon passes the
                // limit.
                std::string description = "identity sleep-time=" + std::to_string(int(slowness * 1e6)) +
                                          " ! fakesink sync=true qos=true max-lateness=20000000";
                // TRUE gives the bin a pad for its unlinked end, without which the pipeline could
                // not link to it.
                pipeline->setVideoSink(gst_parse_bin_from_description(description.c_str(), TRUE, nullptr));
            }
            return pf::Ref<pf::MediaPipeline>(pipeline);
        });
        auto item = PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString(c.url)));
        bool played = playToEnd(item);
        // The factory is shared by the whole process, so it is reset before an assertion can leave
        // the test.
        pf::MediaPipeline::setFactory({});
        ASSERT_TRUE(played) << (item->error() ? item->error()->description() : "timed out");
        auto log = item->accessLog();
        ASSERT_TRUE(log);
        // The frame count is read from the last event, the one still current when playback ended.
        int dropped = log->events().back()->numberOfDroppedVideoFrames;
        EXPECT_GE(dropped, c.atLeast);
        EXPECT_LE(dropped, c.atMost);
    }
}

// A buffer reports a level under full (as the multiqueue can once the last of its inputs has
// ended: a level it left behind, and then nothing again). Playback holds while a buffer refills,
// and goes on once the buffer's inputs have ended, as nothing more can come in. The buffer is the
// audio output's, playing a file of sound alone, which reports no level of its own.
TEST_F(StreamingTest, ABufferThatReportsARefillGoesOnPlayingOnceItsInputsHaveEnded) {
    std::string clip = vtest::TestMedia::m4a(folder, "sound.m4a", 2, "Sound");
    ASSERT_FALSE(clip.empty());
    // The end of the buffer's input, held back until the test lets it through.
    struct Input {
        // Guards `open`, which the test's thread sets and the streaming thread waits for.
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        bool reportAtEnd = false;
        // A counted reference taken from the bin; the test gives it back at the end of each round.
        GstElement* buffer = nullptr;
        // The flag is set under the lock, so the waiting thread cannot check it, miss the change
        // and then sleep through the notification.
        void letThrough() {
            std::lock_guard lock(mutex);
            open = true;
            changed.notify_all();
        }
    };
    // The low level is reported in two ways: by the streaming thread just before the input ends,
    // or by the test while that end is held back.
    for (bool reportAtEnd : {false, true}) {
        SCOPED_TRACE(reportAtEnd ? "reported as the input ends" : "reported while playback holds the input's end back");
        // Shared between the test, the factory and the pad probe, so it lasts until the last of
        // them lets go.
        auto input = std::make_shared<Input>();
        input->reportAtEnd = reportAtEnd;
        pf::MediaPipeline::setFactory([input](PFPlayerItem* item, pf::MediaPipelineClient* client) {
            auto pipeline = pf::make<pf::GstMediaPipeline>(item, client);
            // Without limits, the whole file reaches the buffer while playback holds.
            GstElement* sink = gst_parse_bin_from_description(
                "queue2 name=buffer max-size-buffers=0 max-size-bytes=0 max-size-time=0 ! fakesink sync=true", TRUE,
                nullptr);
            // Fetching the element by name adds a reference, so `buffer` stays valid for posting
            // messages even if the pipeline drops the sink.
            input->buffer = gst_bin_get_by_name(GST_BIN(sink), "buffer");
            GstPad* pad = gst_element_get_static_pad(input->buffer, "sink");
            // The probe runs on the streaming thread, where it sees each event before the buffer
            // does. It gets a shared pointer of its own on the heap, which the last argument
            // deletes when the probe goes.
            gst_pad_add_probe(
                pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
                [](GstPad*, GstPadProbeInfo* info, gpointer data) -> GstPadProbeReturn {
                    // Other events pass untouched and the probe stays in place until the
                    // end-of-stream event arrives.
                    if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) != GST_EVENT_EOS) return GST_PAD_PROBE_OK;
                    auto& in = **static_cast<std::shared_ptr<Input>*>(data);
                    if (in.reportAtEnd) {
                        // A report of 0 percent goes out just ahead of the end of the input, and
                        // no higher level follows from here, so playback must not wait for one.
                        gst_element_post_message(in.buffer, gst_message_new_buffering(GST_OBJECT(in.buffer), 0));
                    } else {
                        // Blocks the streaming thread, so from the buffer's side the input has not
                        // ended while the test makes its report.
                        std::unique_lock lock(in.mutex);
                        in.changed.wait(lock, [&] { return in.open; });
                    }
                    // Removing the probe also lets the held event go on to the buffer.
                    return GST_PAD_PROBE_REMOVE;
                },
                new std::shared_ptr<Input>(input), [](gpointer data) { delete static_cast<std::shared_ptr<Input>*>(data); });
            // Returns the reference that fetching the pad took; the probe stays with the pad.
            gst_object_unref(pad);
            pipeline->setAudioSink(sink);
            return pf::Ref<pf::MediaPipeline>(pipeline);
        });
        auto item = PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(clip)));
        bool held = false;
        // The input's end is let through whatever comes, so that no streaming thread is left
        // waiting when the player stops.
        bool played = playToEnd(item, 90, [&](bool ready) {
            // Posted once the item is ready, so the report meets a pipeline that is playing and
            // has to be held.
            if (ready && !reportAtEnd) {
                gst_element_post_message(input->buffer, gst_message_new_buffering(GST_OBJECT(input->buffer), 0));
                // Waiting for the item to say it may not keep up proves that the report took
                // effect. Without this the test could pass with the report ignored.
                held = vtest::runMainLoopUntil([&] { return !item->isPlaybackLikelyToKeepUp(); }, 90);
            }
            input->letThrough();
        });
        pf::MediaPipeline::setFactory({});
        if (!reportAtEnd) {
            EXPECT_TRUE(held) << "the report did not hold playback";
        }
        // In both rounds the end must be reached although no report of a full buffer was posted by
        // the test.
        EXPECT_TRUE(played) << (item->error() ? item->error()->description() : "held for ever");
        // The pointer stays null if the factory was never called, for example when the item failed
        // early.
        if (input->buffer) gst_object_unref(input->buffer);
    }
}

TEST_F(StreamingTest, AMoveToAnotherVariantStartsAnAccessLogEventOfItsOwnAndChangesTheTracks) {
    std::string playlist = vtest::TestMedia::hls(folder, 4);
    ASSERT_FALSE(playlist.empty());
    std::string low = *pf::readTextFile(playlist);
    std::string high;
    std::istringstream lines(low);
    // Both variants use the same files, and the query makes their requests distinguishable:
    // seg0.ts becomes seg0.ts?variant=high. Tags and other lines are copied unchanged.
    for (std::string line; std::getline(lines, line);) high += line + (line.ends_with(".ts") ? "?variant=high\n" : "\n");
    ASSERT_TRUE(pf::writeFileAtomically(folder + "/low.m3u8", low));
    ASSERT_TRUE(pf::writeFileAtomically(folder + "/high.m3u8", high));
    // The first variant listed is where playback starts; the loopback's speed calls for the other.
    ASSERT_TRUE(pf::writeFileAtomically(folder + "/master.m3u8",
                                        std::string("#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=100000\nlow.m3u8\n"
                                                    "#EXT-X-STREAM-INF:BANDWIDTH=4000000\nhigh.m3u8\n")));
    vtest::MediaFileServer server(folder);
    auto item = PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString(server.url("/master.m3u8"))));
    auto recorder = pf::make<MediaRecorder>();
    // Observed from before playback, so the first set of tracks counts as a change too.
    recorder->observe(item.get(), "tracks");
    ASSERT_TRUE(playToEnd(item)) << (item->error() ? item->error()->description() : "timed out");
    vtest::runMainLoopUntil([] { return false; }, 0.5);  // the last transfers are noted
    recorder->stop();

    // The variants in the order the demuxer moved between them (it may move back when a
    // transfer is slow), with the segments fetched in each.
    std::vector<double> variants;
    std::vector<size_t> segments;
    for (const auto& r : server.requests()) {
        // A request for a media playlist marks a move to that variant. Other requests give 0 and
        // change nothing here.
        double bitrate = r.target == "/low.m3u8" ? 100000 : r.target == "/high.m3u8" ? 4000000 : 0;
        // Fetching the same playlist again does not open a new entry, but coming back to a variant
        // after leaving it does.
        if (bitrate && (variants.empty() || variants.back() != bitrate)) {
            variants.push_back(bitrate);
            segments.push_back(0);
        }
        // A segment is credited to the variant whose playlist was asked for last. For low, one
        // segment, high, three segments, the lists become {100000, 4000000} and {1, 3}.
        if (r.target.find(".ts") != std::string::npos && !segments.empty()) ++segments.back();
    }
    ASSERT_GE(variants.size(), 2u) << "the demuxer never moved to the faster variant";

    auto log = item->accessLog();
    ASSERT_TRUE(log);
    // One event for each stay in a variant, so returning to the first one makes a third event and
    // does not reopen the old one.
    ASSERT_EQ(log->events().size(), variants.size());
    int64_t bytes = 0;
    double watched = 0;
    for (size_t i = 0; i < variants.size(); ++i) {
        const auto& event = log->events()[i];
        EXPECT_EQ(event->indicatedBitrate, variants[i]) << i;
        EXPECT_EQ(size_t(event->numberOfSegmentsDownloaded), segments[i]) << i;
        // The events are parts of one play and so share its session.
        EXPECT_EQ(event->playbackSessionID, log->events()[0]->playbackSessionID);
        bytes += event->numberOfBytesTransferred;
        watched += event->durationWatched;
    }
    // Added over the events, the bytes must match the server's count exactly, so a load around a
    // move is neither lost nor counted in both.
    EXPECT_EQ(uint64_t(bytes), server.bytesSent());
    // The segments last about four seconds in all, and a move must not make any stretch count
    // twice.
    EXPECT_NEAR(watched, 4.0, 0.2);
    // Ready, then each move.
    EXPECT_EQ(recorder->count("tracks"), variants.size());
    EXPECT_NE(text(log->extendedLogData()).find("4000000"), std::string::npos);
}

TEST_F(StreamingTest, TheTagThatOpensASegmentOfPackedAudioIsTimedAtTheSegmentsStart) {
    // The leading zero byte is the frame's text encoding, as in the tags above.
    auto title = [](const std::string& text) { return vtest::id3Tag(vtest::id3Frame("TIT2", std::string(1, '\0') + text)); };
    // The middle segment has no tag, so it must neither produce a change nor clear the title
    // before it.
    ASSERT_FALSE(vtest::hlsPackedAudioWithID3(folder, {title("One"), "", title("Three")}).empty());
    vtest::MediaFileServer server(folder);
    auto changes = playWatchingTimedMetadata(server.url("/media.m3u8"), 2);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(titleOf(changes[0].items), "One");
    EXPECT_NEAR(changes[0].items[0]->time().seconds(), 0.0, 1e-6);
    EXPECT_EQ(titleOf(changes[1].items), "Three");
    // The third segment begins after two of one second each. The tolerance is far tighter than for
    // tags inside a transport stream, because the time should be the segment's start itself.
    EXPECT_NEAR(changes[1].items[0]->time().seconds(), 2.0, 1e-6);
    EXPECT_GE(changes[1].position, 2.0 - 0.1);
}

// A station sends its stream without a length and never ends it (here: not within the test's
// bounds), answers a range with the stream from its start, and sends it in small pieces as it
// plays. Loading the asset's keys reads what the stream's opening tag names and lets the stream
// go; playing reads it once, not once for every read the demuxer makes.
TEST_F(StreamingTest, AnEndlessStreamWithoutALengthLoadsItsKeysAndPlaysFromOneRequestEach) {
    // Sixty seconds of sound, sent three times over, make the three minutes mentioned below.
    std::string clip = vtest::TestMedia::adts(folder, "station.aac", 60);
    ASSERT_FALSE(clip.empty());
    auto aac = pf::readTextFile(clip);
    ASSERT_TRUE(aac);
    std::string stream = vtest::id3Tag(vtest::id3Frame("TIT2", std::string("\0Tones FM", 9)));
    // ADTS frames each carry their own header, so the clip can be repeated end to end and still
    // decode.
    for (int i = 0; i < 3; ++i) stream += *aac;
    vtest::LoopbackHTTPServer server([&](const vtest::HTTPRequestRecord&) {
        // With `unsized` set the reply announces no length, so the client cannot tell where the
        // stream ends or seek from its end.
        vtest::HTTPReply reply;
        reply.headers.push_back({"Content-Type", "audio/aacp"});
        reply.unsized = true;
        reply.body = stream;
        return reply;
    });
    // About half as fast again as the stream plays: three minutes of it take two to send.
    server.setTrickle(256, 20);
    auto asset = PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString(server.url("/stream")));
    bool loaded = false;
    asset->loadValuesAsynchronouslyForKeysCompletionHandler({"tracks", "duration", "playable", "metadata"},
                                                            [&] { loaded = true; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return loaded; }, 60)) << "the keys never loaded";
    // Each key is checked on its own, as the handler's call says that loading finished and not
    // that it succeeded.
    for (const char* key : {"tracks", "duration", "playable", "metadata"}) {
        pf::Ref<pf::Error> error;
        EXPECT_EQ(asset->statusOfValueForKeyError(key, &error), PFKeyValueStatusLoaded)
            << key << ": " << (error ? error->description() : "");
    }
    EXPECT_TRUE(asset->isPlayable());
    auto titles = PFMetadataItem::metadataItemsFromArrayWithKeyKeySpace(PFMetadataItem::itemsOfValue(asset->metadata()),
                                                                        pf::Value("TIT2"), PFMetadataKeySpaceID3);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0]->stringValue(), "Tones FM");
    // Remembered as the base for the play, which may add one request to it.
    const size_t forTheKeys = server.requests().size();
    EXPECT_EQ(forTheKeys, 2u) << "one to find the media, one for its tags";

    auto item = PFPlayerItem::playerItemWithAsset(asset);
    auto player = PFPlayer::playerWithPlayerItem(item);
    player->play();
    // A full second of playback shows that sound is moving, since the stream cannot be played to
    // its end here; a failure ends the wait too.
    ASSERT_TRUE(vtest::runMainLoopUntil(
        [&] { return item->status() == PFPlayerItemStatusFailed || item->currentTime().seconds() > 1; }, 60))
        << "requests: " << server.requests().size();
    EXPECT_EQ(item->status(), PFPlayerItemStatusReadyToPlay) << (item->error() ? item->error()->description() : "");
    // Exactly one more: a demuxer whose every read opened a new transfer would push this up
    // quickly.
    EXPECT_EQ(server.requests().size(), forTheKeys + 1);
    player->pause();
}

// Type finding reads ahead of a station's first seconds at offsets made of what it has seen,
// some of them gigabytes out. Such a read is past the end of what the stream has, answered at
// once; restarting the stream by range would leave the reader dropping bytes as the station
// plays them.
TEST_F(StreamingTest, AReadFarAheadOfAnEndlessStreamIsPastItsEndAndTheTransferGoesOn) {
    // The letters repeat every 26 bytes, and 4096 is not a multiple of 26 (157 × 26 = 4082, 14
    // over), so a block read from the wrong place by one block does not match.
    std::string body;
    for (int i = 0; i < 64 * 1024; ++i) body += char('a' + i % 26);
    vtest::LoopbackHTTPServer server([&](const vtest::HTTPRequestRecord&) {
        vtest::HTTPReply reply;
        reply.headers.push_back({"Content-Type", "audio/aacp"});
        reply.unsized = true;
        reply.body = body;
        return reply;
    });
    // What a station has sent of its first seconds; the rest comes as it plays.
    server.holdBodiesAfter(16 * 1024);
    (void)pf::MediaRuntime::shared();
    // The source element is driven by hand, without a pipeline, so the test decides each offset
    // that is read.
    GstElement* source = gst_element_factory_make("pfurlsrc", nullptr);
    ASSERT_TRUE(source);
    // A new element has a floating reference; this turns it into one the test owns and gives back
    // at the end.
    gst_object_ref_sink(source);
    g_object_set(source, "location", server.url("/station").c_str(), nullptr);
    GstPad* pad = gst_element_get_static_pad(source, "src");
    // In pull mode the reader names the offset of each read, which is how type finding works on a
    // source.
    ASSERT_TRUE(gst_pad_activate_mode(pad, GST_PAD_MODE_PULL, TRUE));
    // Asks for 4096 bytes at an offset and answers the flow result. `got` is written when a buffer
    // came and otherwise left alone, which is why the loop below clears it first.
    auto read = [&](guint64 offset, std::string* got) {
        GstBuffer* buffer = nullptr;
        GstFlowReturn flow = gst_pad_get_range(pad, offset, 4096, &buffer);
        if (buffer) {
            GstMapInfo map;
            gst_buffer_map(buffer, &map, GST_MAP_READ);
            got->assign(reinterpret_cast<const char*>(map.data), map.size);
            gst_buffer_unmap(buffer, &map);
            gst_buffer_unref(buffer);
        }
        return flow;
    };
    std::string got;
    ASSERT_EQ(read(0, &got), GST_FLOW_OK);
    // Compared over the length received, as a read may return fewer bytes than were asked for.
    EXPECT_EQ(got, body.substr(0, got.size()));
    const guint64 next = got.size();
    // One offset is 2 MiB beyond the reader, the other just under 4 GiB. The server is still
    // holding back the rest of the body, so an answer that waited for more data would not come.
    for (guint64 farAhead : {guint64(next + 2 * 1024 * 1024), guint64(4294004800u)}) {
        got.clear();
        EXPECT_EQ(read(farAhead, &got), GST_FLOW_EOS) << farAhead;
        EXPECT_TRUE(got.empty());
    }
    // Where the reader was, the first transfer still answers.
    server.releaseBodies();
    // The read continues where the first one stopped, and the refused reads in between must not
    // have moved or broken the transfer.
    ASSERT_EQ(read(next, &got), GST_FLOW_OK);
    EXPECT_EQ(got, body.substr(next, got.size()));
    // Still the first request: neither the far reads nor the return to the old place opened
    // another.
    EXPECT_EQ(server.requests().size(), 1u);
    // Pull mode is switched off before the references go, so the source is shut down in order.
    EXPECT_TRUE(gst_pad_activate_mode(pad, GST_PAD_MODE_PULL, FALSE));
    gst_object_unref(pad);
    gst_object_unref(source);
}

// On a busy machine a station's first bytes come a few at a time, each piece a part of a frame.
// Type finding reads a frame and the next one's header; answered with only the bytes that have
// come, it found no type, and both the asset's keys and the play failed.
TEST_F(StreamingTest, AStationWhoseFirstBytesComeAFewAtATimeStillPlays) {
    std::string clip = vtest::TestMedia::adts(folder, "station.aac", 20);
    ASSERT_FALSE(clip.empty());
    auto aac = pf::readTextFile(clip);
    ASSERT_TRUE(aac);
    vtest::LoopbackHTTPServer server([&](const vtest::HTTPRequestRecord&) {
        vtest::HTTPReply reply;
        reply.headers.push_back({"Content-Type", "audio/aacp"});
        reply.unsized = true;
        reply.body = *aac + *aac + *aac;
        return reply;
    });
    // Pieces of five bytes are shorter than an ADTS header, which takes at least seven, so even
    // the first header arrives in parts.
    server.setTrickle(5, 1);
    auto asset = PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString(server.url("/stream")));
    bool loaded = false;
    // Both keys depend on the media type being recognised, so they fail if type finding gives up
    // on a short read.
    asset->loadValuesAsynchronouslyForKeysCompletionHandler({"tracks", "playable"}, [&] { loaded = true; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return loaded; }, 60)) << "the keys never loaded";
    pf::Ref<pf::Error> error;
    // Checked after loading has finished, as a key that failed would call the handler just the
    // same.
    EXPECT_EQ(asset->statusOfValueForKeyError("tracks", &error), PFKeyValueStatusLoaded) << (error ? error->description() : "");
    EXPECT_TRUE(asset->isPlayable());

    // The play opens the slow stream anew and has to get through type finding a second time,
    // independently of the loaded keys.
    auto item = PFPlayerItem::playerItemWithAsset(asset);
    auto player = PFPlayer::playerWithPlayerItem(item);
    player->play();
    // Half a second of playback is enough to show that the type was found and sound decoded; a
    // failed item ends the wait without using up the minute.
    ASSERT_TRUE(vtest::runMainLoopUntil(
        [&] { return item->status() == PFPlayerItemStatusFailed || item->currentTime().seconds() > 0.5; }, 60));
    EXPECT_EQ(item->status(), PFPlayerItemStatusReadyToPlay) << (item->error() ? item->error()->description() : "");
    player->pause();
}
