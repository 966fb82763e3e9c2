#include "vaz/vurozu-core/src/ZADO/ZadoAuthorizationManager.h"

#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/MediaControl/IMovieHeaderDownload.h"
#include "vaz/vurozu-core/src/MediaControl/MediaControl.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/ZADO/PingRequest.h"
#include "vaz/vurozu-core/src/ZADO/Zado.h"
#include "vaz/vurozu-core/src/ZADO/ZadoRegistry.h"
#include "vaz/vurozu-core/src/ZADO/ZadoResponse.h"
#include "platform/foundation/JSON.h"
#include "tests/vaz/support/MediaControlDoubles.h"
#include "tests/vaz/support/TestHost.h"
#include "tests/vaz/support/ZadoHandlers.h"
#include "tests/vaz/support/ZadoStubFixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace duzuraz;
using mediacontrol::ContentHeaderDownloaderManager;
using mediacontrol::IMovieHeaderDownload;

const char* const kTitle = R"({"authorization": {"movie_id": "42", "mticket": {"ticket": "MT", "expiration": 2000000000},
    "cdns": [{"id": 20, "name": "edge", "rank": 1}],
    "video": [{"downloadables": [{"id": "v", "bitrate": 1000, "profile": "profile-7", "urls": [[20, "http://e/v"]]}]}],
    "audio": [{"type": "primary", "tracks": [{"id": "a1", "downloadables": [{"id": "a", "bitrate": 96,
               "profile": "heaac-2-dash", "urls": [[20, "http://e/a"]]}]}]}]}})";

class AuthorizationManager : public vaztest::ZadoStubFixture {
protected:
    AuthorizationManager() {
        systemData().setCurrentDeviceAccount("1");
        registerCurrent("TICKET", 2000000000, {"zid", "szid"}, freshKey(16, 1), freshKey(32, 2));
        IMovieHeaderDownload::setShared(download);
        DuzurazPlaybackHost::setSharedInstance(player);
        mediacontrol::MediaControlRegistry::setMediaControl(control);
        reset();
    }
    ~AuthorizationManager() override {
        reset();
        mediacontrol::MediaControlRegistry::setMediaControl(nullptr);
        DuzurazPlaybackHost::setSharedInstance(nullptr);
        IMovieHeaderDownload::setShared(nullptr);
    }
    void reset() {
        cache->clearManifestCache();
        cache->setDownloadingState(false, 0);
        postsBefore = posted("authorization").size();
    }
    size_t posts() { return posted("authorization").size() - postsBefore; }
    DZErrors authorize(uint32_t movieId, bool prefetch) {
        return manager.authorize(manifest, movieId, 0, {}, {}, {}, handler, prefetch);
    }

public:
    vaztest::ScopedTestHost host;
    std::shared_ptr<vaztest::RecordingDownload> download = std::make_shared<vaztest::RecordingDownload>();
    std::shared_ptr<ContentHeaderDownloaderManager> cache = ContentHeaderDownloaderManager::sharedInstance();
    std::shared_ptr<vaztest::TestPlaybackHost> player = std::make_shared<vaztest::TestPlaybackHost>();
    std::shared_ptr<vaztest::TestMediaControl> control = std::make_shared<vaztest::TestMediaControl>();
    vaztest::RecordingEngine& engine = control->engine;
    std::shared_ptr<vaztest::RecordingZadoHandler> handler = std::make_shared<vaztest::RecordingZadoHandler>();
    zado::ZadoAuthorizationManager manager;
    std::shared_ptr<ase::Manifest> manifest;
    size_t postsBefore = 0;
};

TEST_F(AuthorizationManager, OutcomesByRequestAndAnswer) {
    const struct {
        const char* what;
        std::string answer;
        uint32_t movieId;
        bool prefetch;
        std::function<void(AuthorizationManager&)> setUp;
        DZErrors result;
        size_t posts;
        uint32_t zadoerr;
        bool kept;
    } cases[] = {
        {"movie id 0", kTitle, 0, false, nullptr, DZErr_BadParameter, 0, 0, false},
        {"prefetch with the cache off", kTitle, 0, true, [](AuthorizationManager& t) { t.host.host->headerCache = false; },
         DZErr_OK, 0, 0, false},
        {"prefetch while a playback opens", kTitle, 42, true,
         [](AuthorizationManager& t) { t.cache->setDownloadingState(true, 7); }, DZErr_OK, 0, 0, false},
        {"stale credentials", R"({"error": {"code": 555, "description": "d", "actionid": 12}})", 42, false, nullptr,
         DZErr_ZADOStaleCredentials, 1, 555, false},
        {"service failure", R"({"error": {"code": 556, "description": "d", "actionid": 3}})", 42, true, nullptr,
         DZErr_ZADOResponseFailed, 1, 556, false},
        {"no cdns", R"({"authorization": {"movie_id": "42", "mticket": {"ticket": "MT"}}})", 42, false, nullptr,
         DZErr_ZADOResponseParseFailure, 1, 0, false},
        {"header download refused", kTitle, 42, false, [](AuthorizationManager& t) { t.download->answer = false; },
         DZErr_MC_NoCDN, 1, 0, false},
        {"playback", kTitle, 42, false, nullptr, DZErr_OK, 1, 0, true},
        {"prefetch", kTitle, 42, true, nullptr, DZErr_OK, 1, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        host.host->headerCache = true;
        download->answer = true;
        if (c.setUp) c.setUp(*this);
        stub.script("authorization", {*pf::JSONObjectWithData(c.answer)});
        EXPECT_EQ(authorize(c.movieId, c.prefetch), c.result);
        EXPECT_EQ(posts(), c.posts);
        EXPECT_EQ(manager.zadoerr(42), c.zadoerr);
        EXPECT_EQ(static_cast<bool>(cache->findMovieHeaderDownloaderForMovieId(42)), c.kept);
        EXPECT_EQ(manager.getCdns(42)->size(), c.kept ? 1u : 0u);
    }
    ASSERT_TRUE(manager.getCdns(7));
    EXPECT_TRUE(manager.getCdns(7)->empty());
    EXPECT_EQ(manager.zadoerr(7), 0u);
}

TEST_F(AuthorizationManager, ASecondPlaybackComesFromTheCacheWhileItIsOn) {
    download->selection = {20, 35, 8000, R"([{"id":20,"ip":"127.0.0.1","rtt":35,"bw":8000}])", "fastselection", 1024, 4};
    const vaztest::RecordingStreamingReporter::Domain selected{
        "20", 35, 8000, R"([{"id":20,"ip":"127.0.0.1","rtt":35,"bw":8000}])", "startup", "fastselection", 1024, 4};
    const struct {
        bool enabled;
        size_t posts;
        std::vector<bool> cacheHits;
    } cases[] = {{true, 1, {false, true}}, {false, 2, {false, false}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enabled);
        reset();
        engine.cacheHits.clear();
        engine.reporter.domains.clear();
        player->told.clear();
        host.host->headerCache = c.enabled;
        stub.script("authorization", {*pf::JSONObjectWithData(kTitle)});
        ASSERT_EQ(authorize(42, false), DZErr_OK);
        ASSERT_EQ(authorize(42, false), DZErr_OK);
        EXPECT_EQ(posts(), c.posts);
        ASSERT_TRUE(manifest);
        EXPECT_EQ(manifest->getMovieId(), "42");
        EXPECT_EQ(engine.cacheHits, c.cacheHits);
        EXPECT_EQ(player->told, (std::vector<std::string>{"mediaDidAuthorize", "mediaWillCdnSelect",
                                                          "mediaDidAuthorize", "mediaWillCdnSelect"}));
        EXPECT_EQ(engine.reporter.domains, (std::vector{selected, selected}))
            << "the selection of the title's record, also when the record goes right after";
    }
}

TEST_F(AuthorizationManager, AFailedPlaybackReportsTheMissNoSelectionAndNoAuthorization) {
    stub.script("authorization", {vaztest::ZadoStub::error(3)});
    EXPECT_EQ(authorize(42, false), DZErr_ZADOResponseFailed);
    EXPECT_EQ(engine.cacheHits, std::vector<bool>{false});
    EXPECT_TRUE(engine.reporter.domains.empty());
    EXPECT_TRUE(player->told.empty());

    engine.withReporter = false;  // a session that takes no streaming reports
    stub.script("authorization", {*pf::JSONObjectWithData(kTitle)});
    EXPECT_EQ(authorize(42, false), DZErr_OK);
    EXPECT_TRUE(engine.reporter.domains.empty());
}

TEST_F(AuthorizationManager, ReauthorizesOnlyTheTitleInPlayback) {
    int32_t retries = 0;
    EXPECT_EQ(manager.reauthorize(nullptr, retries), DZErr_BadParameter);
    EXPECT_EQ(manager.reauthorize(handler, retries), DZErr_NotAllowed);

    stub.script("authorization", {*pf::JSONObjectWithData(kTitle)});
    cache->setDownloadingState(true, 42);
    ASSERT_EQ(authorize(42, false), DZErr_OK);
    EXPECT_EQ(manager.getMovieId(), 42u) << "the title stays until its playback closes";
    std::shared_ptr<zado::AuthorizationResponse> first;
    cache->retrieveResponse(first, 42);
    const std::shared_ptr<ase::Manifest> built = manifest;

    EXPECT_EQ(manager.reauthorize(handler, retries), DZErr_OK);
    std::shared_ptr<zado::AuthorizationResponse> second;
    cache->retrieveResponse(second, 42);
    EXPECT_NE(first, second) << "the new answer replaces the kept one";
    std::shared_ptr<ase::Manifest> kept;
    ASSERT_TRUE(cache->findManfiest(kept, 42));
    EXPECT_EQ(kept, built) << "the manifest stays";
    EXPECT_EQ(posts(), 2u);

    cache->setDownloadingState(false, 0);  // the playback closed
    EXPECT_EQ(manager.reauthorize(handler, retries), DZErr_NotAllowed);
}

// The service answers a ping with reauthorization: the transaction reauthorizes the title being
// played through the registered manager, then posts the ping again.
TEST_F(AuthorizationManager, APingAnsweredWithReauthorizationAuthorizesThePlayingTitleAgain) {
    auto registered = std::make_shared<zado::ZadoAuthorizationManager>();
    zado::ZadoRegistry::setAuthorizationManager(registered);
    zado::ZadoAuthorizationManager::installReauthorization();
    handler->answer = 1;
    stub.script("authorization", {*pf::JSONObjectWithData(kTitle)});
    cache->setDownloadingState(true, 42);
    ASSERT_EQ(registered->authorize(manifest, 42, 0, {}, {}, {}, handler, false), DZErr_OK);
    std::shared_ptr<zado::AuthorizationResponse> first;
    cache->retrieveResponse(first, 42);
    const std::shared_ptr<ase::Manifest> built = manifest;

    const struct {
        const char* what;
        bool playing;
        bool pingSucceeds;
        std::vector<std::string> names;
    } cases[] = {
        {"while 42 plays", true, true, {"ping", "authorization", "ping"}},
        {"after the playback closed", false, false, {"ping"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.playing) cache->setDownloadingState(false, 0);
        const size_t before = postedNames().size();
        stub.script("ping", {vaztest::ZadoStub::error(6), pf::Value::dictionary()});
        zado::Zado transaction(handler, 0);
        EXPECT_EQ(zado::PingRequest::execute(transaction)->isSuccess(), c.pingSucceeds);
        const std::vector<std::string> names = postedNames();
        EXPECT_EQ(std::vector<std::string>(names.begin() + static_cast<long>(before), names.end()), c.names);
    }
    std::shared_ptr<zado::AuthorizationResponse> kept;
    cache->retrieveResponse(kept, 42);
    EXPECT_NE(kept, first) << "the new answer replaces the kept one";
    std::shared_ptr<ase::Manifest> cached;
    ASSERT_TRUE(cache->findManfiest(cached, 42));
    EXPECT_EQ(cached, built) << "the manifest stays";
    int32_t retries = 0;
    EXPECT_EQ(registered->reauthorize(handler, retries), DZErr_NotAllowed);

    zado::ZadoAuthorizationManager::removeReauthorization();
    EXPECT_FALSE(zado::ZadoErrorActions::get().reauthorize);
    zado::ZadoRegistry::setAuthorizationManager(nullptr);
}

}  // namespace
