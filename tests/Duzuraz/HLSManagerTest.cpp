#include "Duzuraz/DuzurazPlaylistBridge.h"
#include "Duzuraz/DuzurazPlaylistSettings.h"
#include "Duzuraz/HLSManager.h"
#include "Duzuraz/PlaylistBuilder.h"
#include "vaz/vurozu-core/src/MediaControl/ContentHeaderDownloaderManager.h"
#include "vaz/vurozu-core/src/MediaControl/MovieDetails.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"
#include "vaz/vurozu-core/src/ZADO/AuthorizationManifest.h"
#include "vaz/vurozu-core/src/ZADO/AuthorizationMessages.h"
#include "vaz/vurozu-core/src/ZADO/Zado.h"
#include "platform/foundation/JSON.h"
#include "tests/Duzuraz/support/StandardTitle.h"
#include "tests/vaz/support/ZadoStubFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace duzuraz;

std::string audioTrack(const std::string& id, const std::string& bcp47, const std::string& name,
                       const std::vector<std::string>& profiles) {
    std::string downloadables;
    for (const auto& profile : profiles)
        downloadables += (downloadables.empty() ? "" : ",") + std::string(R"({"id": ")") + id + profile +
                         R"(", "bitrate": 96, "profile": ")" + profile + R"(", "urls": [[20, "http://e/a"]]})";
    return R"({"id": ")" + id + R"(", "language": {"bcp47": ")" + bcp47 + R"(", "name": ")" + name +
           R"(", "iso1": "en", "iso2": "eng"}, "downloadables": [)" + downloadables + "]}";
}

// A title with English stereo "a1" (with its 5.1), a second English stereo track "a2" and the
// subtitle tracks "t1" (English) and "t2" (French closed captions).
struct Title {
    std::vector<std::string> audio = {audioTrack("a1", "en", "English", {"heaac-2-dash", "dd-5.1-dash"}),
                                      audioTrack("a2", "en", "English", {"heaac-2-dash"})};
    std::string combinations = "[]";

    std::string json() const {
        std::string tracks;
        for (const auto& track : audio) tracks += (tracks.empty() ? "" : ",") + track;
        return R"({"authorization": {"movie_id": "42", "mticket": {"ticket": "MT", "expiration": 2000000000},
            "cdns": [{"id": 20, "name": "edge", "rank": 1}],
            "video": [{"downloadables": [{"id": "v1", "bitrate": 1000, "profile": "playready-h264mpl30-dash",
                                          "urls": [[20, "http://e/v1"]]}]}],
            "audio": [{"type": "primary", "tracks": [)" + tracks + R"(]}],
            "timedtext": [{"id": "t1", "language": {"bcp47": "en", "name": "English"},
                           "downloadables": [{"id": "s1", "profile": "webvtt", "urls": [[20, "http://e/s1"]]}]},
                          {"id": "t2", "type": "closedcaptions", "language": {"bcp47": "fr", "name": "Français"},
                           "downloadables": [{"id": "s2", "profile": "webvtt", "urls": [[20, "http://e/s2"]]}]}],
            "combinations": )" + combinations + "}}";
    }
};

// What one subtitle list offers: the track ids in order ("off" for Off), "*" after the default.
std::vector<std::string> offered(const pf::Value& information, size_t index) {
    std::vector<std::string> out;
    for (const pf::Value& entry : information[index]["subtitles"].arrayValue()) {
        std::string name = entry["isOff"].boolValue() ? "off" : entry["trackId"].stringValue();
        if (entry["isDefault"].boolValue()) name += "*";
        out.push_back(name);
    }
    return out;
}

class HLSManagerTest : public vaztest::ZadoStubFixture {
protected:
    HLSManagerTest() {
        systemData().setCurrentDeviceAccount("1");
        registerCurrent("TICKET", 2000000000, {"zid", "szid"}, freshKey(16, 1), freshKey(32, 2));
    }
    // The manager of the title, after `change` had its way with the manifest.
    std::shared_ptr<HLSManager> make(const Title& title, DZErrors& result,
                                     const std::function<void(ase::Manifest&)>& change = {}) {
        stub.script("authorization", {*pf::JSONObjectWithData(title.json())});
        zado::AuthorizationRequest request(42, 0, {}, {}, {});
        zado::Zado transaction(nullptr, 0);
        response = request.execute(transaction);
        EXPECT_TRUE(response && response->isSuccess());
        std::shared_ptr<ase::Manifest> manifest;
        EXPECT_EQ(zado::buildManifest(manifest, *response), DZErr_OK);
        if (change) change(*manifest);
        this->manifest = manifest;
        std::shared_ptr<HLSManager> manager;
        EXPECT_EQ(HLSManager::construct(manifest, response, manager), DZErr_OK);
        result = manager->generateLanguageMetadataForPlayer();
        return manager;
    }
    std::shared_ptr<ase::ManifestTrack> track(int mediaType, const std::string& id, int channels = 2) {
        for (const auto& t : manifest->getTracks())
            if (t->getMediaType() == mediaType && t->getTrackId() == id &&
                (mediaType != 0 || t->getStreams().front()->getChannelCounts().front() == channels))
                return t;
        return nullptr;
    }
    // The playlist side installed, as the header download finds it, and the title in playback
    // with its metadata made through it.
    std::shared_ptr<mediacontrol::MovieHeaderDownloader> playTitle(int fastestCdnKbps) {
        DuzurazPlaylistHost::setSharedInstance(std::make_shared<DuzurazPlaylistBridge>());
        auto movie = std::make_shared<mediacontrol::MovieHeaderDownloader>(42, UINT64_MAX);
        movie->response = response;
        movie->manifest = manifest;
        movie->cdnSelection.fastestCdnKbps = fastestCdnKbps;
        EXPECT_TRUE(movie->loadupMetadata());
        mediacontrol::ContentHeaderDownloaderManager::sharedInstance()->setMovieHeaderDownloaderInPlayback(movie);
        return movie;
    }
    ~HLSManagerTest() override {
        mediacontrol::ContentHeaderDownloaderManager::sharedInstance()->setMovieHeaderDownloaderInPlayback(nullptr);
        DuzurazPlaylistHost::setSharedInstance(nullptr);
        PlaylistBuilder::sharedInstance().setSettingsSource(nullptr);
    }

    std::shared_ptr<ase::Manifest> manifest;
    std::shared_ptr<zado::AuthorizationResponse> response;
};

TEST_F(HLSManagerTest, AudioEntriesPerTrackAndLayout) {
    DZErrors result{};
    auto manager = make(Title(), result);
    ASSERT_EQ(result, DZErr_OK);
    const pf::Value& audio = manager->audioList();
    ASSERT_EQ(audio.count(), 3u);
    std::vector<std::string> seen;
    for (const pf::Value& entry : audio.arrayValue())
        seen.push_back(entry["trackId"].stringValue() + "/" + std::to_string(entry["numChannels"].intValue()) + "/" +
                       entry["bcp47"].stringValue() + "/" + entry["description"].stringValue());
    EXPECT_EQ(seen, (std::vector<std::string>{"a1/2/en/English", "a1/6/en/English", "a2/2/en/English"}));
    auto list = manager->getAudioTrackList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].codec, 2);
    EXPECT_EQ(list[1].codec, 3);
    EXPECT_EQ(list[1].channels, 6);

    auto subtitles = manager->getSubtitleTrackList();
    ASSERT_EQ(subtitles.size(), 2u);
    EXPECT_EQ(subtitles[1].trackId, "t2");
    EXPECT_EQ(subtitles[1].trackType, 1);
    EXPECT_EQ(subtitles[1].languageDescription, "Français");
    EXPECT_TRUE(subtitles[1].canDeviceRender);
    EXPECT_EQ(manager->getSubtitleInformation()[size_t{0}]["subtitles"][size_t{1}]["cc"].boolValue(), true);
}

TEST_F(HLSManagerTest, DefaultsFromTheCombinations) {
    struct Case {
        const char* what;
        std::string combinations;
        std::function<void(ase::Manifest&)> change;
        std::string defaultAudio;  // track id, "" for none
        bool firstSubtitleDefault;
        std::vector<std::vector<std::string>> lists;  // per audio entry: a1, a1 5.1, a2
    } cases[] = {
        {"no combinations", "[]", {}, "", false, {{"t1", "t2", "off"}, {"t1", "t2", "off"}, {"t1", "t2", "off"}}},
        // The 5.1 track is preferred, but the default audio is always stereo.
        {"5.1 then stereo", R"([{"audio": "a1", "timedtext": "t2", "order": 0}, {"audio": "a2", "order": 1}])", {}, "a1",
         false, {{"t1", "off", "t2*"}, {"t1", "off", "t2*"}, {"t1", "t2", "off"}}},
        {"equal preferences keep reply order",
         R"([{"audio": "a2", "timedtext": "t1", "order": 3}, {"audio": "a1", "order": 3}])", {}, "a2", true,
         {{"t1", "t2", "off"}, {"t1", "t2", "off"}, {"t2", "off", "t1*"}}},
        {"subtitles off", R"([{"audio": "a2", "timedtext": "none", "order": 0}])", {}, "a2", false,
         {{"t1", "t2", "off"}, {"t1", "t2", "off"}, {"t1", "t2", "off"}}},
        {"Off not allowed and one subtitle disallowed", R"([{"audio": "a2", "order": 0}])",
         [](ase::Manifest& m) {
             for (const auto& t : m.getTracks())
                 if (t->getTrackId() == "a2") t->getDisallowedTimedTextTrackIds() = {"none", "t1"};
         },
         "a2", false, {{"t1", "t2", "off"}, {"t1", "t2", "off"}, {"t2*"}}},
        {"a disallowed default marks nothing", R"([{"audio": "a2", "timedtext": "t1", "order": 0}])",
         [](ase::Manifest& m) {
             for (const auto& t : m.getTracks())
                 if (t->getTrackId() == "a2") t->getDisallowedTimedTextTrackIds() = {"none", "t1"};
         },
         "a2", true, {{"t1", "t2", "off"}, {"t1", "t2", "off"}, {"t2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Title title;
        title.combinations = c.combinations;
        DZErrors result{};
        auto manager = make(title, result, c.change);
        ASSERT_EQ(result, DZErr_OK);
        for (const auto& id : {"a1", "a2"})
            EXPECT_EQ(manager->isDefaultAudioTrack(*track(0, id)), c.defaultAudio == id) << id;
        // The default is a track id: its 5.1 layout shares it.
        EXPECT_EQ(manager->isDefaultAudioTrack(*track(0, "a1", 6)), c.defaultAudio == "a1");
        EXPECT_EQ(manager->isDefaultWebVTTTrack(*track(2, "t1")), c.firstSubtitleDefault);
        const pf::Value& information = manager->getSubtitleInformation();
        ASSERT_EQ(information.count(), c.lists.size());
        for (size_t i = 0; i < c.lists.size(); ++i) EXPECT_EQ(offered(information, i), c.lists[i]) << i;
        for (const pf::Value& entry : manager->audioList().arrayValue())
            EXPECT_EQ(entry["isDefault"].boolValue(), entry["trackId"].stringValue() == c.defaultAudio);
    }
}

TEST_F(HLSManagerTest, NoAudioWithALanguage) {
    Title title;
    title.audio = {audioTrack("a1", "", "English", {"heaac-2-dash"})};
    DZErrors result{};
    auto manager = make(title, result);
    EXPECT_EQ(result, DZErr_MC_NoAudioMetadata);
    EXPECT_EQ(static_cast<uint32_t>(result), 0xF003000Bu);
    EXPECT_TRUE(manager->audioList().isNull());
    EXPECT_TRUE(manager->getSubtitleInformation().isNull());
    EXPECT_EQ(manager->defaultTrackCombinations().count(), 0u);
}

// The title's metadata made through the installed playlist side, as the header download makes
// it, decides the master playlist's defaults.
TEST_F(HLSManagerTest, MasterPlaylistTakesItsDefaults) {
    Title title;
    title.combinations = R"([{"audio": "a2", "timedtext": "t2", "order": 0}])";
    DZErrors result{};
    (void)make(title, result);
    ASSERT_EQ(result, DZErr_OK);
    playTitle(5000);
    mediacontrol::MovieDetails details;
    ASSERT_TRUE(PlaylistBuilder::sharedInstance().buildMasterPlaylist(details, manifest));
    const std::string text = details.objectForKey("index").stringValue();

    EXPECT_NE(text.find("NAME=\"Français\",DEFAULT=YES,AUTOSELECT=YES,FORCED=NO,CHARACTERISTICS="), std::string::npos) << text;
    EXPECT_NE(text.find("NAME=\"English\",DEFAULT=NO,AUTOSELECT=YES,FORCED=NO,LANGUAGE=\"en\""), std::string::npos) << text;
    // Renditions written after the default take its name as a default too (the AC-3 one of the
    // language); the English track written before it stays NO.
    size_t audioLines = 0, defaults = 0;
    for (size_t at = text.find("TYPE=AUDIO"); at != std::string::npos; at = text.find("TYPE=AUDIO", at + 1)) {
        ++audioLines;
        defaults += text.compare(text.find("DEFAULT=", at), 11, "DEFAULT=YES") == 0;
    }
    EXPECT_EQ(audioLines, 3u) << text;
    EXPECT_EQ(defaults, 2u) << text;
    EXPECT_NE(text.find("NAME=\"English\",DEFAULT=YES,AUTOSELECT=YES,URI=\"dzhls://127.0.0.1/audio_en_96000_a2"),
              std::string::npos);
}

// The playlist tests' title as the service authorizes it, its AAC track the default audio, with
// the figures the facade gives before any configuration is applied: the exact master playlist.
TEST_F(HLSManagerTest, GoldenMasterPlaylist) {
    Title title;
    title.audio = {audioTrack("a1", "en", "English", {"heaac-2-dash", "dd-5.1-dash"})};
    title.combinations = R"([{"audio": "a1", "order": 0}])";
    auto asTheTestsTitle = [](ase::Manifest& m) {
        auto& tracks = m.getTracks();
        std::erase_if(tracks, [](const auto& t) { return t->getMediaType() == 2 && t->getTrackId() != "t1"; });
        for (const auto& t : tracks) {
            auto& streams = t->getStreams();
            if (t->getMediaType() != 1) t->setLanguage("en| en| eng| English|");
            if (t->getMediaType() == 2) streams.front()->setStreamKey("100 70001042");
            if (t->getMediaType() == 0) {
                const bool stereo = streams.front()->getChannelCounts().front() == 2;
                streams.front()->setStreamKey(stereo ? "24585 70001043" : "24591 70001044");
                streams.front()->setNominalBitrate(stereo ? 96 : 192);
            }
            if (t->getMediaType() == 1) {
                streams.clear();
                for (auto [key, kbps, width, height] :
                     {std::tuple{"12 70001045", 1750, 1280, 720}, std::tuple{"12 70001046", 3000, 1920, 1080}}) {
                    auto stream = std::make_shared<ase::ManifestStream>(t);
                    stream->setStreamKey(key);
                    stream->setNominalBitrate(kbps);
                    stream->setResolution(width, height);
                    streams.push_back(stream);
                }
            }
        }
    };
    DZErrors result{};
    (void)make(title, result, asTheTestsTitle);
    ASSERT_EQ(result, DZErr_OK);
    playTitle(3000);
    PlaylistBuilder& builder = PlaylistBuilder::sharedInstance();
    builder.setSettingsSource(DuzurazPlaylistSettings);

    mediacontrol::MovieDetails details;
    ASSERT_TRUE(builder.buildMasterPlaylist(details, manifest));
    EXPECT_EQ(details.objectForKey("index").stringValue(), standardMasterPlaylist(true));
    EXPECT_EQ(builder.defaultVideoKbps(), 1750);
    EXPECT_EQ(details.objectForKey("url").stringValue(), "dzhls://127.0.0.1/index.m3u8");
}

}  // namespace
