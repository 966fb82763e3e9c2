#include "vaz/vurozu-core/src/ZADO/AuthorizationManifest.h"

#include "vaz/vurozu-core/src/Streaming/Manifest.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUrl.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUtilities.h"
#include "vaz/vurozu-core/src/ZADO/AuthorizationMessages.h"
#include "vaz/vurozu-core/src/ZADO/Zado.h"
#include "platform/foundation/JSON.h"
#include "tests/vaz/support/RecordingSink.h"
#include "tests/vaz/support/ZadoStubFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace duzuraz;
using ase::ManifestTrack;

std::string urls(const std::vector<int>& cdns, const std::string& name) {
    std::string out = "[";
    for (int cdn : cdns) {
        if (out.size() > 1) out += ",";
        out += "[" + std::to_string(cdn) + ", \"http://c" + std::to_string(cdn) + "/" + name + "?token=secret\"]";
    }
    return out + "]";
}

// The title of the tests: CDNs 10 (rank 3), 20 (rank 1) and 30 (rank 1); video at 3000 and 1000
// kbit/s; one primary audio track, two-channel at 96, 192 and 64, five-point-one at 384; one
// subtitle track. Every downloadable sits on all three CDNs unless a case says otherwise.
struct Title {
    std::vector<int> all{10, 20, 30};
    std::vector<int> video3000 = all, video1000 = all, audio = all, text = all;
    std::string burnedIn = "[]";
    std::string twoChannel = R"([{"id": "a96", "bitrate": 96}, {"id": "a192", "bitrate": 192}, {"id": "a64", "bitrate": 64}])";

    std::string json() const {
        std::string audioDls;
        auto add = [&](const std::string& id, int bitrate, const std::string& profile) {
            audioDls += (audioDls.empty() ? "" : ",") + std::string("{\"id\": \"") + id + "\", \"bitrate\": " +
                        std::to_string(bitrate) + ", \"profile\": \"" + profile + "\", \"urls\": " + urls(audio, id) + "}";
        };
        std::optional<pf::Value> two = pf::JSONObjectWithData(twoChannel);
        for (const pf::Value& d : two->arrayValue())
            add(d["id"].stringValue(), static_cast<int>(d["bitrate"].intValue()), "heaac-2-dash");
        add("a384", 384, "dd-5.1-dash");
        return R"({"authorization": {"movie_id": "42", "mticket": {"ticket": "MT", "expiration": 2000000000},
            "cdns": [{"id": 10, "name": "ten", "rank": 3}, {"id": 20, "name": "twenty", "rank": 1},
                     {"id": 30, "name": "thirty", "rank": 1}],
            "video": [{"burnedin": )" + burnedIn + R"(, "downloadables": [
                {"id": "v3000", "bitrate": 3000, "profile": "profile-7", "urls": )" + urls(video3000, "v3000") + R"(},
                {"id": "v1000", "bitrate": 1000, "profile": "profile-7", "urls": )" + urls(video1000, "v1000") + R"(}]}],
            "audio": [{"type": "primary", "tracks": [{"id": "a1", "downloadables": [)" + audioDls + R"(]}]}],
            "timedtext": [{"id": "t1", "downloadables": [{"id": "s1", "profile": "dfxp", "urls": )" + urls(text, "s1") + "}]}]}}";
    }
};

std::vector<std::string> cdnsOf(const ase::ManifestStream& stream) {
    std::vector<std::string> out;
    for (const auto& url : stream.getUrls()) out.push_back(url->getCdnId());
    return out;
}

class ManifestBuild : public vaztest::ZadoStubFixture {
protected:
    ManifestBuild() {
        systemData().setCurrentDeviceAccount("1");
        registerCurrent("TICKET", 2000000000, {"zid", "szid"}, freshKey(16, 1), freshKey(32, 2));
    }
    DZErrors build(const Title& title, std::shared_ptr<ase::Manifest>& manifest) {
        stub.script("authorization", {*pf::JSONObjectWithData(title.json())});
        zado::AuthorizationRequest request(42, 0, {}, {}, {});
        zado::Zado transaction(nullptr, 0);
        std::shared_ptr<zado::AuthorizationResponse> response = request.execute(transaction);
        EXPECT_TRUE(response->isSuccess());
        return zado::buildManifest(manifest, *response);
    }
};

TEST_F(ManifestBuild, TracksStreamsAndUrlsInRankOrder) {
    std::shared_ptr<ase::Manifest> manifest;
    ASSERT_EQ(build(Title(), manifest), DZErr_OK);
    EXPECT_EQ(manifest->getMovieId(), "42");
    const auto& tracks = manifest->getTracks();
    ASSERT_EQ(tracks.size(), 4u);

    const ManifestTrack& video = *tracks[0];
    EXPECT_EQ(video.getMediaType(), 1);
    ASSERT_EQ(video.getStreams().size(), 2u);
    EXPECT_EQ(video.getStreams()[0]->getNominalBitrate(), 1000);
    EXPECT_EQ(video.getStreams()[1]->getNominalBitrate(), 3000);
    EXPECT_EQ(cdnsOf(*video.getStreams()[0]), (std::vector<std::string>{"20", "30", "10"}));
    EXPECT_EQ(video.getKind(), ManifestTrack::KIND_NONE);
    EXPECT_TRUE(video.isNative());

    const ManifestTrack& stereo = *tracks[1];
    EXPECT_EQ(stereo.getMediaType(), 0);
    ASSERT_EQ(stereo.getStreams().size(), 1u);
    EXPECT_EQ(stereo.getStreams()[0]->getNominalBitrate(), 192);
    EXPECT_EQ(stereo.getStreams()[0]->getChannelCounts(), std::vector<int32_t>{2});
    EXPECT_EQ(stereo.getKind(), ManifestTrack::KIND_PRIMARY);
    EXPECT_EQ(stereo.getTrackId(), "a1");
    const ManifestTrack& surround = *tracks[2];
    ASSERT_EQ(surround.getStreams().size(), 1u);
    EXPECT_EQ(surround.getStreams()[0]->getNominalBitrate(), 384);
    EXPECT_EQ(surround.getStreams()[0]->getChannelCounts(), std::vector<int32_t>{6});

    const ManifestTrack& text = *tracks[3];
    EXPECT_EQ(text.getMediaType(), 2);
    ASSERT_EQ(text.getStreams().size(), 1u);
    EXPECT_EQ(text.getStreams()[0]->getStreamKey(), "49156 s1");
    EXPECT_EQ(text.getStreams()[0]->getMimeType().getSubtype(), "webvtt-lssdh-velorn8");
    EXPECT_EQ(text.getKind(), ManifestTrack::KIND_SUPPLEMENTARY);
    EXPECT_FALSE(text.isNative());
    EXPECT_EQ(util::ManifestUtilities::getCdnName(30), "thirty");
}

TEST_F(ManifestBuild, CdnsAndStreamsByTheAnswer) {
    const struct {
        const char* what;
        std::function<void(Title&)> change;
        std::function<void(const ase::Manifest&)> check;
    } cases[] = {
        {"CDN 30 lacks the 1000 downloadable", [](Title& t) { t.video1000 = {10, 20}; },
         [](const ase::Manifest& m) {
             EXPECT_EQ(cdnsOf(*m.getTracks()[0]->getStreams()[1]), (std::vector<std::string>{"20", "10"}));
             EXPECT_EQ(cdnsOf(*m.getTracks()[1]->getStreams()[0]), (std::vector<std::string>{"20", "10"}));
             EXPECT_EQ(cdnsOf(*m.getTracks()[3]->getStreams()[0]), (std::vector<std::string>{"20", "30", "10"}));
         }},
        {"CDN 20 serves video only", [](Title& t) { t.audio = {10, 30}; },
         [](const ase::Manifest& m) {
             EXPECT_EQ(cdnsOf(*m.getTracks()[0]->getStreams()[0]), (std::vector<std::string>{"30", "10"}));
             EXPECT_EQ(cdnsOf(*m.getTracks()[1]->getStreams()[0]), (std::vector<std::string>{"30", "10"}));
         }},
        {"burnt-in subtitles in two languages",
         [](Title& t) { t.burnedIn = R"([{"bcp47": "fr", "iso1": "fr", "name": "French"}, {"bcp47": "de", "iso1": "de"}])"; },
         [](const ase::Manifest& m) {
             const ManifestTrack& video = *m.getTracks()[0];
             EXPECT_EQ(video.getLanguage(), "fr| fr| | French|");
             EXPECT_EQ(video.getKind(), ManifestTrack::KIND_SUPPLEMENTARY);
             EXPECT_FALSE(video.isNative());
         }},
        {"a URL on a CDN the answer does not list", [](Title& t) { t.text = {99, 10, 20}; },
         [](const ase::Manifest& m) {
             EXPECT_EQ(cdnsOf(*m.getTracks()[3]->getStreams()[0]), (std::vector<std::string>{"20", "10", "99"}));
         }},
        {"equal audio bitrates",
         [](Title& t) { t.twoChannel = R"([{"id": "first", "bitrate": 128}, {"id": "second", "bitrate": 128}])"; },
         [](const ase::Manifest& m) {
             EXPECT_NE(m.getTracks()[1]->getStreams()[0]->getStreamKey().find("first"), std::string::npos);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Title title;
        c.change(title);
        std::shared_ptr<ase::Manifest> manifest;
        ASSERT_EQ(build(title, manifest), DZErr_OK);
        ASSERT_EQ(manifest->getTracks().size(), 4u);
        c.check(*manifest);
    }
}

TEST_F(ManifestBuild, NoCdnWithAudioLeavesAnEmptyManifestAndADiagnosticLog) {
    Title title;
    title.audio = {};
    std::shared_ptr<ase::Manifest> manifest = std::make_shared<ase::Manifest>();
    const std::weak_ptr<ase::Manifest> old = manifest;
    vaztest::RecordingSink sink;
    EXPECT_EQ(build(title, manifest), DZErr_MC_StreamSetIncomplete);
    EXPECT_EQ(DZErr_MC_StreamSetIncomplete, static_cast<DZErrors>(0xF0010004));
    EXPECT_TRUE(old.expired()) << "the caller's pointer holds the new manifest";
    EXPECT_EQ(manifest->getMovieId(), "42");
    EXPECT_TRUE(manifest->getTracks().empty());

    std::vector<std::string> lines;
    for (const std::string& text : sink.texts())
        if (!lines.empty() || text.find("Could not find cdn") != std::string::npos) lines.push_back(text);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Could not find cdn with both audio and video streams");
    EXPECT_EQ(lines[1], "cdnRanks size is 3");
    EXPECT_EQ(lines[2], "CDN (20): hasAudio=0, hasVideo=1");
    EXPECT_EQ(lines[3], "CDN (30): hasAudio=0, hasVideo=1");
    EXPECT_EQ(lines[4], "CDN (10): hasAudio=0, hasVideo=1");
    bool urlLogged = false;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("token"), std::string::npos) << line;
        urlLogged = urlLogged || line == "CDN (20), url: http://c20/v3000";
    }
    EXPECT_TRUE(urlLogged);
}

}  // namespace
