#include "Duzuraz/PlaylistBuilder.h"
#include "Duzuraz/VelornManifestUtilities.h"
#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUrl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using duzuraz::VelornManifestUtilities;
using namespace duzuraz::ase;

struct StreamSpec {
    std::string key;
    int kbps;
    std::vector<std::string> cdnIds = {"13", "7"};
};

// A manifest of tracks given by media type, encoded language and streams.
struct TitleBuilder {
    std::shared_ptr<Manifest> manifest = std::make_shared<Manifest>();

    std::shared_ptr<ManifestTrack> track(int mediaType, const std::string& language,
                                         const std::vector<StreamSpec>& streams = {}) {
        auto added = std::make_shared<ManifestTrack>(manifest);
        added->setMediaType(mediaType);
        added->setLanguage(language);
        for (const auto& spec : streams) {
            auto stream = std::make_shared<ManifestStream>(added);
            stream->setStreamKey(spec.key);
            stream->setNominalBitrate(spec.kbps);
            for (const auto& cdn : spec.cdnIds) {
                std::shared_ptr<const ManifestUrl> url;
                ManifestUrl::construct(stream, AseUrl("http://cdn" + cdn + ".example/" + spec.key.substr(spec.key.find(' ') + 1)),
                                       cdn, url);
                stream->getUrls().push_back(url);
            }
            added->getStreams().push_back(stream);
        }
        manifest->getTracks().push_back(added);
        return added;
    }
};

TEST(VelornManifestUtilities, LanguagesAndSubtitleNames) {
    struct Case {
        std::string language, tag, description, webVttName;
    } cases[] = {
        {"en| en| eng| English|", "en", "English", "English"},
        {"en| en| eng| |", "en", "", "Language en"},
        {"en| en| eng|", "", "", "Language "},
        {"", "", "", "Language "},
    };
    for (const auto& c : cases) {
        TitleBuilder title;
        auto track = title.track(2, c.language);
        SCOPED_TRACE(c.language);
        EXPECT_EQ(VelornManifestUtilities::getTrackLanguageBCP47(track), c.tag);
        EXPECT_EQ(VelornManifestUtilities::getTrackLanguageDescription(track), c.description);
        EXPECT_EQ(VelornManifestUtilities::getTrackNameForWebVttTrack(track), c.webVttName);
    }
}

TEST(VelornManifestUtilities, ForcedTracksAreNamedAfterTheirLanguage) {
    struct Case {
        std::vector<std::pair<int, std::string>> others;  // media type, encoded language
        std::string name;
    } cases[] = {
        {{{2, "fr| fr| fre| Français|"}}, "Français (Forced)"},
        {{{2, "fr| fr| fre| |"}}, "fr (Forced)"},
        {{}, "fr (Forced)"},
        // Only a text track names the forced one; an audio track of the language does not.
        {{{0, "fr| fr| fre| Audio français|"}}, "fr (Forced)"},
        // The first text track of the tag decides, and the tag must match exactly.
        {{{2, "fr-CA| fr| fre| Canadien|"}, {2, "fr| fr| fre| Premier|"}, {2, "fr| fr| fre| Second|"}},
         "Premier (Forced)"},
    };
    for (const auto& c : cases) {
        TitleBuilder title;
        for (const auto& [type, language] : c.others) title.track(type, language);
        auto forced = title.track(2, "fr-x-fn| fr| fre| Narratif|");
        EXPECT_EQ(VelornManifestUtilities::getTrackNameForWebVttTrack(forced), c.name);
    }
    TitleBuilder title;
    auto audio = title.track(0, "fr| fr| fre| Audio|");
    EXPECT_EQ(VelornManifestUtilities::getLanguageDescriptionForForcedSubtitleTrack(audio, "fr"), "fr");
}

TEST(VelornManifestUtilities, StreamKeysAndTrackDefaults) {
    TitleBuilder title;
    auto audio = title.track(0, "en| en| eng| English|", {{"24585 123456", 96}, {"24585 777", 64}});
    auto broken = title.track(0, "de| de| ger| Deutsch|", {{"24585", 96, {"x"}}});
    auto empty = title.track(0, "it| it| ita| Italiano|");

    EXPECT_EQ(VelornManifestUtilities::getStreamDownloadableId(audio->getStreams()[0]), "123456");
    EXPECT_EQ(VelornManifestUtilities::getStreamContentProfile(audio->getStreams()[0]), 24585);
    EXPECT_EQ(VelornManifestUtilities::getStreamDownloadableId(broken->getStreams()[0]), "");
    EXPECT_EQ(VelornManifestUtilities::getStreamContentProfile(broken->getStreams()[0]), -1);

    EXPECT_EQ(VelornManifestUtilities::getTrackDefaultDownloadableId(audio), "123456");
    EXPECT_EQ(VelornManifestUtilities::getTrackDefaultKbps(audio), 96u);
    EXPECT_EQ(VelornManifestUtilities::getTrackContentProfile(audio), 24585);
    EXPECT_EQ(VelornManifestUtilities::getTrackDefaultUrl(audio), "http://cdn13.example/123456");
    EXPECT_EQ(VelornManifestUtilities::getTrackDefaultUrlCdnId(audio), 13u);
    // A CDN id that is not a number reads as 0.
    EXPECT_EQ(VelornManifestUtilities::getTrackDefaultUrlCdnId(broken), 0u);

    EXPECT_EQ(VelornManifestUtilities::getTrackDefaultKbps(empty), 0u);
    EXPECT_EQ(VelornManifestUtilities::getTrackContentProfile(empty), -1);
    EXPECT_EQ(VelornManifestUtilities::getTrackDefaultDownloadableId(empty), "");
    EXPECT_EQ(VelornManifestUtilities::getTrackDefaultUrl(empty), "");
    EXPECT_EQ(VelornManifestUtilities::getTrackDefaultUrlCdnId(empty), 0u);
    EXPECT_EQ(VelornManifestUtilities::getManifestPtrFromStreamPtr(audio->getStreams()[0]), title.manifest);
}

TEST(VelornManifestUtilities, CdnsInRankingOrderAndRedirects) {
    TitleBuilder title;
    auto video = title.track(1, "", {{"12 v1", 1750}});
    auto stream = video->getStreams()[0];

    uint32_t position = 0, cdn = 0;
    ASSERT_TRUE(VelornManifestUtilities::getNextCdnIdInRankingOrder(title.manifest, stream, position, cdn));
    EXPECT_EQ(cdn, 13u);
    EXPECT_EQ(position, 1u);
    ASSERT_TRUE(VelornManifestUtilities::getNextCdnIdInRankingOrder(title.manifest, stream, position, cdn));
    EXPECT_EQ(cdn, 7u);
    EXPECT_EQ(position, 2u);
    EXPECT_FALSE(VelornManifestUtilities::getNextCdnIdInRankingOrder(title.manifest, stream, position, cdn));
    EXPECT_EQ(cdn, 7u);
    EXPECT_EQ(position, 2u);

    VelornManifestUtilities::setRedirectedUrl(stream, 99, "http://elsewhere.example/v1");
    EXPECT_EQ(VelornManifestUtilities::getStreamUrlForCdnId(stream, 13), "http://cdn13.example/v1");
    EXPECT_EQ(VelornManifestUtilities::getStreamUrlForCdnId(stream, 7), "http://cdn7.example/v1");
    EXPECT_EQ(VelornManifestUtilities::getStreamUrlForCdnId(stream, 99), "");

    VelornManifestUtilities::setRedirectedUrl(stream, 7, "http://edge.example/v1");
    EXPECT_EQ(VelornManifestUtilities::getStreamUrlForCdnId(stream, 7), "http://edge.example/v1");
    EXPECT_EQ(VelornManifestUtilities::getStreamUrlForCdnId(stream, 13), "http://cdn13.example/v1");
    auto urls = stream->copyUrls();
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0]->getCdnId(), "13");
    EXPECT_EQ(urls[1]->getCdnId(), "7");
    EXPECT_EQ(urls[1]->getStream(), stream);
}

// The header downloaders redirect while the playlist side reads the same stream's URLs.
TEST(VelornManifestUtilities, RedirectsWhileOtherThreadsRead) {
    TitleBuilder title;
    auto stream = title.track(1, "", {{"12 v1", 1750}})->getStreams()[0];
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            std::string url = VelornManifestUtilities::getStreamUrlForCdnId(stream, 7);
            ASSERT_FALSE(url.empty());
            ASSERT_EQ(VelornManifestUtilities::getStreamUrlForCdnId(stream, 13), "http://cdn13.example/v1");
        }
    });
    for (int i = 0; i < 2000; ++i)
        VelornManifestUtilities::setRedirectedUrl(stream, 7, "http://edge" + std::to_string(i) + ".example/v1");
    done = true;
    reader.join();
    EXPECT_EQ(VelornManifestUtilities::getStreamUrlForCdnId(stream, 7), "http://edge1999.example/v1");
}

TEST(VelornManifestUtilities, IndexSearches) {
    TitleBuilder title;
    title.track(2, "en| en| eng| English|", {{"100 t1", 0}});
    title.track(0, "en| en| eng| English|", {{"24585 a1", 96}});
    title.track(1, "", {{"12 v1", 1750}, {"12 v2", 3000}, {"12 v3", 3000}});
    title.track(1, "", {{"12 w1", 500}});

    EXPECT_EQ(VelornManifestUtilities::findVideoTrackIndex(title.manifest), 2u);
    EXPECT_EQ(VelornManifestUtilities::getVideoTrack(title.manifest), title.manifest->getTracks()[2]);
    EXPECT_EQ(VelornManifestUtilities::findStreamIndex(title.manifest, 2, 3000), 1u);
    EXPECT_EQ(VelornManifestUtilities::findStreamIndex(title.manifest, 2, 4000), VelornManifestUtilities::kNotFound);
    EXPECT_EQ(VelornManifestUtilities::findStreamIndex(title.manifest, 4, 1750), VelornManifestUtilities::kNotFound);
    EXPECT_EQ(VelornManifestUtilities::findTrackIndexFromDownloadableId(title.manifest, "v3"), 2u);
    EXPECT_EQ(VelornManifestUtilities::findTrackIndexFromDownloadableId(title.manifest, "a1"), 1u);
    EXPECT_EQ(VelornManifestUtilities::findTrackIndexFromDownloadableId(title.manifest, "zz"),
              VelornManifestUtilities::kNotFound);

    TitleBuilder audioOnly;
    audioOnly.track(0, "en| en| eng| English|", {{"24585 a1", 96}});
    EXPECT_EQ(VelornManifestUtilities::findVideoTrackIndex(audioOnly.manifest), VelornManifestUtilities::kNotFound);
    EXPECT_EQ(VelornManifestUtilities::getVideoTrack(audioOnly.manifest), nullptr);
    EXPECT_EQ(VelornManifestUtilities::findNorminalKbpsFromPeakBps(audioOnly.manifest, 5000000),
              VelornManifestUtilities::kNotFound);
}

TEST(VelornManifestUtilities, NominalBitrateFromAReportedPeak) {
    auto& builder = duzuraz::PlaylistBuilder::sharedInstance();
    builder.setSettingsSource([] { return duzuraz::PlaylistBuilder::Settings{1.5f, 1.0f, 0.3f, 1750}; });
    TitleBuilder title;
    title.track(1, "", {{"12 v2", 3000}, {"12 v1", 1750}, {"12 v3", 5800}});
    struct Case {
        uint32_t peak, kbps;
    } cases[] = {
        {4500000, 3000}, {4499999, 1750}, {2625000, 1750}, {100, 1750}, {9000000, 5800}, {0xFFFFFFFF, 5800},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VelornManifestUtilities::findNorminalKbpsFromPeakBps(title.manifest, c.peak), c.kbps) << c.peak;
    builder.setSettingsSource(nullptr);
}

}  // namespace
