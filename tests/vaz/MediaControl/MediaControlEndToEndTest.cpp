// A title opened through the installed media control as the box opens it: the control stand-in
// authorizes it, its streams lie on three nginx CDNs as ffmpeg-made fragmented MP4 files, the
// library's own header download fetches their indexes and the facade's real playlist builder
// writes the master playlist.
#include "Duzuraz/DuzurazPlaylistBridge.h"
#include "Duzuraz/PlaylistBuilder.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/MediaControl/IMovieHeaderDownload.h"
#include "vaz/vurozu-core/src/MediaControl/MediaControl.h"
#include "vaz/vurozu-core/src/MediaControl/MediaControlInternalVelorn.h"
#include "vaz/vurozu-core/src/MediaControl/MovieDetails.h"
#include "vaz/vurozu-core/src/PlaybackReporting/PlaybackReporter.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"
#include "vaz/vurozu-core/src/ZADO/ZadoAuthorizationManager.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRegistry.h"
#include "platform/foundation/JSON.h"

#include "tests/support/TestRoot.h"
#include "tests/vaz/support/DetailsListener.h"
#include "tests/vaz/support/LoopbackTitle.h"
#include "tests/vaz/support/RecordingPersistor.h"
#include "tests/vaz/support/TestHost.h"
#include "tests/vaz/support/ZadoStubFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

using namespace duzuraz;
using namespace duzuraz::mediacontrol;

namespace {

// The session the facade wraps, with the video stream its open settled on in view.
struct SettledSession : MediaControlInternalVelorn {
    int32_t videoStreamIndex() const { return currentVideoStreamIndex_; }
    int32_t videoTrackIndex() const { return videoTrackIndex_; }
};

class MediaControlEndToEnd : public vaztest::ZadoStubFixture {
public:
    static void SetUpTestSuite() { title_.start(); }
    static void TearDownTestSuite() { title_.end(); }

protected:
    MediaControlEndToEnd() {
        // One trust file for the stand-in and the CDNs.
        const std::string joined = root.pathFor("joined.pem");
        title_.joinTrustWith(joined, ca.rootFile());
        http::HttpLib::cleanup();
        EXPECT_EQ(http::HttpLib::init(joined), DZErr_OK);
        systemData().setCurrentDeviceAccount("1");
        registerCurrent("TICKET", 2000000000, {"zid", "szid"}, freshKey(16, 1), freshKey(32, 2));
        host.host->retries = 0;
        IMovieHeaderDownload::setShared(std::make_shared<CdnMovieHeaderDownload>());
        DuzurazPlaylistHost::setSharedInstance(std::make_shared<DuzurazPlaylistBridge>());
        DuzurazPlaybackHost::setSharedInstance(playback);
        zado::ZadoRegistry::setPlaydataPersistor(persistor);
        zado::ZadoRegistry::setAuthorizationManager(authorization);
        facade = std::make_shared<MediaControl>(session);
        MediaControlRegistry::setMediaControl(facade);
        facade->addListener(listener);
    }
    ~MediaControlEndToEnd() override {
        session->close();
        session->removeListener(listener);
        MediaControlRegistry::setMediaControl(nullptr);
        facade.reset();
        session.reset();
        // The records end here, with their downloaders, and not at the process's exit.
        downloads->setMovieHeaderDownloaderInPlayback(nullptr);
        downloads->clearManifestCache();
        downloads->setDownloadingState(false, 0);
        zado::ZadoRegistry::setAuthorizationManager(nullptr);
        zado::ZadoRegistry::setPlaydataPersistor(nullptr);
        DuzurazPlaybackHost::setSharedInstance(nullptr);
        DuzurazPlaylistHost::setSharedInstance(nullptr);
        IMovieHeaderDownload::setShared(nullptr);
    }
    void SetUp() override { ASSERT_TRUE(title_.cdns) << title_.failure; }

    static inline vaztest::SuiteTitle title_;

    std::shared_ptr<ContentHeaderDownloaderManager> downloads = ContentHeaderDownloaderManager::sharedInstance();
    std::shared_ptr<vaztest::TestPlaybackHost> playback = std::make_shared<vaztest::TestPlaybackHost>();
    std::shared_ptr<vaztest::RecordingPersistor> persistor = std::make_shared<vaztest::RecordingPersistor>();
    std::shared_ptr<zado::ZadoAuthorizationManager> authorization = std::make_shared<zado::ZadoAuthorizationManager>();
    std::shared_ptr<DURAdiroz::Log::PlaybackReporter> reporter =
        std::make_shared<DURAdiroz::Log::PlaybackReporter>(42, true);
    std::shared_ptr<SettledSession> session = std::make_shared<SettledSession>();
    std::shared_ptr<MediaControl> facade;
    vaztest::DetailsListener listener;
};

}  // namespace

TEST_F(MediaControlEndToEnd, OpensWithTheBuildersMasterPlaylistOverTheCdns) {
    stub.script("authorization", {*pf::JSONObjectWithData(vaztest::loopbackTitleAnswer(*title_.cdns, 42))});
    ASSERT_EQ(facade->open(42, 7, 1, reporter, nullptr), DZErr_OK);
    ASSERT_TRUE(listener.waitForCount(4));
    EXPECT_EQ(listener.calls(), (std::vector<std::string>{"stateChanged 0", "audioTrackChanged 0", "stateChanged 3",
                                                          "openComplete details"}));

    // The open's notices to the playback manager, in order, among the authorization's own.
    std::vector<std::string> told = playback->told;
    const std::vector<std::string> notices{"mediaWillAuthorize", "mediaWillBuildPlaylists", "mediaDidBuildPlaylists"};
    std::erase_if(told, [&](const std::string& notice) {
        return std::find(notices.begin(), notices.end(), notice) == notices.end();
    });
    EXPECT_EQ(told, notices);

    const pf::Value details = listener.details();
    const std::string master = details["index"].stringValue();
    EXPECT_TRUE(master.starts_with("#EXTM3U\n")) << master;
    for (const char* line : {"#EXT-X-MEDIA:TYPE=AUDIO", "URI=\"dzhls://127.0.0.1/audio_en_96000_101.m3u8\"",
                             "RESOLUTION=640x360", "\ndzhls://127.0.0.1/video_800000_201.m3u8\n",
                             "\ndzhls://127.0.0.1/video_1500000_202.m3u8\n"})
        EXPECT_NE(master.find(line), std::string::npos) << line << "\n" << master;
    EXPECT_EQ(details["url"].stringValue(), "dzhls://127.0.0.1/index.m3u8");
    EXPECT_TRUE(details["audio"].isArray() && !details["audio"].arrayValue().empty()) << pf::JSONStringWithObject(details).value_or("");
    EXPECT_TRUE(details["defaultTrackCombinations"].isArray() &&
                !details["defaultTrackCombinations"].arrayValue().empty())
        << pf::JSONStringWithObject(details).value_or("");
    EXPECT_EQ(details["bookmark"].intValue(-1), 0);

    // The video stream the player starts with is the one the builder put first.
    std::shared_ptr<MovieHeaderDownloader> record = downloads->movieHeaderDownloaderInPlayback();
    ASSERT_TRUE(record);
    ASSERT_TRUE(record->manifest);
    // The headers came from the first CDN, fast on loopback.
    EXPECT_EQ(record->cdnSelection.fastestCdnId, 20);
    EXPECT_EQ(record->cdnSelection.cdnSelReason, "fastselection");
    const auto& tracks = record->manifest->getTracks();
    const auto videoTrack = static_cast<size_t>(session->videoTrackIndex());
    ASSERT_LT(videoTrack, tracks.size());
    const auto& streams = tracks[videoTrack]->getStreams();
    const int32_t index = session->videoStreamIndex();
    ASSERT_GE(index, 0);
    ASSERT_LT(static_cast<size_t>(index), streams.size());
    EXPECT_EQ(streams[static_cast<size_t>(index)]->getNominalBitrate(), PlaylistBuilder::sharedInstance().defaultVideoKbps());

    // The facade's end stops the playing title, then closes it.
    ASSERT_EQ(facade->play(Ticks(true, 0, Ticks::kUnitMilliseconds), nullptr), DZErr_OK);
    MediaControlRegistry::setMediaControl(nullptr);
    facade.reset();
    EXPECT_EQ(session->getState(), IMediaControl::CLOSED);
    ASSERT_TRUE(listener.waitFor("stateChanged 4"));
    const std::vector<std::string> calls = listener.calls();
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 4, calls.end()),
              (std::vector<std::string>{"stateChanged 1", "stateChanged 3", "stateChanged 4"}));
}
