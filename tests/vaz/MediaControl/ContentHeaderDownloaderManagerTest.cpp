#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"

#include "vaz/vurozu-core/src/MediaControl/IMovieHeaderDownload.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/ZADO/AuthorizationMessages.h"
#include "vaz/vurozu-core/src/ZADO/Zado.h"
#include "platform/base/Date.h"
#include "platform/foundation/JSON.h"
#include "tests/vaz/support/ManualTime.h"
#include "tests/vaz/support/MediaControlDoubles.h"
#include "tests/vaz/support/TestHost.h"
#include "tests/vaz/support/ZadoStubFixture.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

using namespace duzuraz;
using mediacontrol::ContentHeaderDownloaderManager;
using mediacontrol::IMovieHeaderDownload;

class ContentHeaderDownloaderManagerTest : public ::testing::Test {
protected:
    ~ContentHeaderDownloaderManagerTest() override { IMovieHeaderDownload::setShared(nullptr); }
    vaztest::ScopedTestHost host;
    std::shared_ptr<ase::Manifest> manifest = std::make_shared<ase::Manifest>();
};

TEST_F(ContentHeaderDownloaderManagerTest, KeepsTheNewestTitlesUpToItsCapacity) {
    const struct {
        int capacity;
        bool firstKept;
    } cases[] = {{2, false}, {3, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.capacity);
        host.host->cacheSize = c.capacity;
        ContentHeaderDownloaderManager cache;
        for (uint32_t movie : {1u, 2u, 3u}) {
            cache.storeTrackId(movie, {}, {}, {}, movie);
            ASSERT_FALSE(cache.downloadContentHeaderUsingManifest(manifest, movie)) << "no download installed";
        }
        std::shared_ptr<ase::Manifest> found;
        EXPECT_EQ(cache.findManfiest(found, 1), c.firstKept);
        EXPECT_TRUE(cache.findManfiest(found, 3));
        EXPECT_EQ(found, manifest);
    }
}

TEST(DownloaderQueue, HandsOutTheOldestFirstAndNotesOnlyAChangeOfAKnownNetwork) {
    mediacontrol::DownloaderQueue queue(3);
    EXPECT_FALSE(queue.dequeue()) << "empty";
    for (uint32_t movie : {7u, 8u}) queue.enqueue(std::make_shared<mediacontrol::MovieHeaderDownloader>(movie, 0));
    auto oldest = queue.dequeue();
    ASSERT_TRUE(oldest);
    EXPECT_EQ(oldest->movieId, 7u);
    EXPECT_EQ(queue.count(), 1u);
    EXPECT_FALSE(queue.find(7));

    const struct {
        const char* type;
        const char* ssid;
        bool changed;
    } steps[] = {
        {"wifi", "home", false},       // the first network is only noted
        {"wifi", "home", false},       // the same again
        {"wifi", "office", true},      // another access point
        {"ethernet", "office", true},  // another kind of link
        {"ethernet", "office", false},
    };
    for (const auto& step : steps)
        EXPECT_EQ(queue.assignNetworkType(step.type, step.ssid), step.changed) << step.type << " " << step.ssid;
}

TEST_F(ContentHeaderDownloaderManagerTest, ErrorCodesOutliveTheRecord) {
    ContentHeaderDownloaderManager cache;
    EXPECT_EQ(cache.retrieveZadoErrorCode(42), 0u) << "an untried title";
    cache.storeZadoErrorCode(77, 42);
    cache.clearManifestCacheForMovieId(42);
    EXPECT_FALSE(cache.findMovieHeaderDownloaderForMovieId(42));
    EXPECT_EQ(cache.retrieveZadoErrorCode(42), 77u);

    uint32_t track = 9;
    mediacontrol::ProfileList video{static_cast<ContentProfile>(7)};
    mediacontrol::ProfileList audio, text;
    cache.retrieveTrackId(track, video, audio, text, 42);
    EXPECT_EQ(track, 9u) << "no record leaves the outputs";
    EXPECT_EQ(video.size(), 1u);
}

TEST_F(ContentHeaderDownloaderManagerTest, DownloadsOnlyWhatThePlaybackAllows) {
    auto download = std::make_shared<vaztest::RecordingDownload>();
    IMovieHeaderDownload::setShared(download);
    ContentHeaderDownloaderManager cache;
    cache.setDuration(5400, 42);
    cache.storeTrackId(0, {}, {}, {}, 42);
    cache.storeTrackId(0, {}, {}, {}, 43);
    cache.setDuration(99, 42);  // a record exists: ignored

    cache.setDownloadingState(true, 42);
    EXPECT_FALSE(cache.downloadContentHeaderUsingManifest(manifest, 43)) << "another title while 42 opens";
    EXPECT_TRUE(cache.downloadContentHeaderUsingManifest(manifest, 42));
    download->answer = false;
    EXPECT_FALSE(cache.downloadContentHeaderUsingManifest(manifest, 42));
    EXPECT_EQ(download->asked, (std::vector<uint32_t>{42, 42}));
    EXPECT_EQ(download->durations, (std::vector<int>{5400, 5400}));
    bool downloading = false;
    uint32_t playing = 0;
    cache.getDownloadingState(downloading, playing);
    EXPECT_TRUE(downloading);
    EXPECT_EQ(playing, 42u);
}

class ContentHeaderDownloaderExpiry : public vaztest::ZadoStubFixture {
protected:
    // A successful authorization of title 42 whose movie ticket expires at that time.
    std::shared_ptr<zado::AuthorizationResponse> authorize(long long expiration) {
        stub.script("authorization", {*pf::JSONObjectWithData(
                                         R"({"authorization": {"movie_id": "42", "mticket": {"ticket": "MT", "expiration": )" +
                                         std::to_string(expiration) + R"(}, "cdns": [{"id": 1, "name": "a"}]}})")});
        zado::AuthorizationRequest request(42, 0, {}, {}, {});
        zado::Zado transaction(nullptr, 0);
        return request.execute(transaction);
    }
};

TEST_F(ContentHeaderDownloaderExpiry, ATicketShorterThanTheSettingExpiresTheRecord) {
    vaztest::ScopedTestHost host;
    host.host->manifestSeconds = 3600;
    systemData().setCurrentDeviceAccount("1");
    registerCurrent("TICKET", 2000000000, {"zid", "szid"}, freshKey(16, 1), freshKey(32, 2));
    std::shared_ptr<zado::AuthorizationResponse> response = authorize(static_cast<long long>(std::time(nullptr)) + 60);
    ASSERT_TRUE(response->isSuccess());

    vaztest::ManualTime clock(pf::Date::now());
    ContentHeaderDownloaderManager cache;
    cache.storeResponse(response, 42);
    std::shared_ptr<ase::Manifest> found;
    EXPECT_TRUE(cache.findManfiest(found, 42));
    clock.advance(55 * 1000);
    EXPECT_TRUE(cache.findManfiest(found, 42));
    clock.advance(6 * 1000);
    EXPECT_FALSE(cache.findManfiest(found, 42));
    EXPECT_FALSE(cache.findMovieHeaderDownloaderForMovieId(42)) << "an expired record is removed";
}

TEST_F(ContentHeaderDownloaderExpiry, ATicketEndingThisSecondExpiresAtOnceAndAPastOneChangesNothing) {
    vaztest::ScopedTestHost host;
    host.host->manifestSeconds = 3600;
    systemData().setCurrentDeviceAccount("1");
    registerCurrent("TICKET", 2000000000, {"zid", "szid"}, freshKey(16, 1), freshKey(32, 2));
    const long long expiration = static_cast<long long>(std::time(nullptr)) + 600;
    std::shared_ptr<zado::AuthorizationResponse> response = authorize(expiration);
    ASSERT_TRUE(response->isSuccess());
    const struct {
        double secondsPastExpiration;
        bool usable;
    } rows[] = {{0.5, false}, {10.5, true}};
    for (const auto& row : rows) {
        vaztest::ManualTime clock(pf::Date::dateWithTimeIntervalSince1970(double(expiration) + row.secondsPastExpiration));
        ContentHeaderDownloaderManager cache;
        cache.storeResponse(response, 42);
        std::shared_ptr<ase::Manifest> found;
        EXPECT_EQ(cache.findManfiest(found, 42), row.usable) << row.secondsPastExpiration;
        if (!row.usable) continue;
        // A past ticket leaves the setting's expiration in force.
        clock.advance(3599 * 1000);
        EXPECT_TRUE(cache.findManfiest(found, 42));
        clock.advance(2 * 1000);
        EXPECT_FALSE(cache.findManfiest(found, 42));
    }
}

}  // namespace
