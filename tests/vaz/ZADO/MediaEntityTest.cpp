#include "vaz/vurozu-core/src/Archiving/ArchiveFactory.h"
#include "vaz/vurozu-core/src/Archiving/xml/SimpleXmlOutputArchive.h"
#include "vaz/vurozu-core/src/Streaming/ManifestUtilities.h"
#include "vaz/vurozu-core/src/ZADO/MediaEntities.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace duzuraz;
using archiving::ArchiveFactory;
using archiving::IRecord;
using namespace zado;

std::string written(const IRecord& record) {
    archiving::xml::SimpleXmlOutputArchive archive("zado");
    archive << record;
    return archive.getXml();
}

// The document's root is the record read.
bool readInto(const std::string& element, IRecord& record) {
    auto archive = ArchiveFactory::getInputArchive(element);
    return archive && (*archive >> record);
}

std::string el(const std::string& name, const std::string& content) {
    return "<zado:" + name + ">" + content + "</zado:" + name + ">";
}

const std::string kText = el("bcp47", "en") + el("text", "English");
const std::string kUrl = el("downloadurl", el("expiration", "9") + el("cdnid", "20") + el("url", "http://a/v"));
const std::string kDownloadable = el("downloadableid", "d1") + el("size", "100") + el("downloadurls", kUrl);
const std::string kScreen = el("width", "1920") + el("height", "1080");
const std::string kVideo = kDownloadable + el("bitrate", "3000") + el("videoprofile", "playready-h264mpl40-dash") +
                           el("resolution", kScreen);
const std::string kAspect = el("pixelaspect", el("width", "1") + el("height", "1"));
const std::string kLanguage = el("displayname", kText) + el("bcp47", "en") + el("iso639-1", "en");
const std::string kAudioDl = el("audiodownloadable", kDownloadable + el("bitrate", "96") +
                                                         el("audioprofile", "heaac-2-dash"));
const std::string kAudioTrack = el("language", kLanguage) + el("audiotrackid", "a1") + el("channels", "2.0");

template <typename Record>
struct Case {
    const char* what;
    std::string content;
    bool reads;
    std::function<void(const Record&)> check;
};

template <typename Record>
void runCases(const char* element, const std::vector<Case<Record>>& cases) {
    for (const Case<Record>& c : cases) {
        SCOPED_TRACE(c.what);
        Record record;
        EXPECT_EQ(readInto(el(element, c.content), record), c.reads);
        if (c.check) c.check(record);
    }
}

TEST(ZadoMediaEntity, AudioGroupsNeedTheirTypeButNotTheirTracks) {
    const std::string type = el("audiotype", el("audiotypeid", "assistive") + el("displayname", kText));
    runCases<AudioGroupEntity>(
        "audiogroup",
        {{"no tracks", type, true, [](const AudioGroupEntity& g) { EXPECT_TRUE(g.getTracks()->empty()); }},
         {"no type", el("audiotracks", el("audiotrack", kAudioTrack + el("audiodownloadables", kAudioDl))), false,
          nullptr},
         {"assistive with one track", type + el("audiotracks", el("audiotrack", kAudioTrack + el("audiodownloadables", kAudioDl))),
          true, [](const AudioGroupEntity& g) {
              EXPECT_EQ(g.getType(), 2);
              ASSERT_EQ(g.getTracks()->size(), 1u);
              EXPECT_EQ(g.getTracks()->front().getDownloadables()->front().getBitrate(), 96u);
          }}});
}

TEST(ZadoMediaEntity, VideoDownloadablesReadTheirFlagByPresence) {
    runCases<VideoDownloadableEntity>(
        "videodownloadable",
        {{"hd holding false", kVideo + kAspect + el("hd", "false"), true,
          [](const VideoDownloadableEntity& v) { EXPECT_TRUE(v.isHd()); }},
         {"no hd", kVideo + kAspect, true,
          [](const VideoDownloadableEntity& v) {
              EXPECT_FALSE(v.isHd());
              EXPECT_EQ(v.getResolution().getWidth(), 1920u);
              EXPECT_EQ(v.getDownloadableId(), "d1");
              ASSERT_EQ(v.getUrls()->size(), 1u);
              EXPECT_EQ(v.getUrls()->front().getCdnId(), 20u);
              EXPECT_EQ(v.getProfile().getContentProfile(), util::stringToProfile("playready-h264mpl40-dash"));
          }},
         {"no pixel aspect", kVideo, false, nullptr},
         {"no download URL list", el("downloadableid", "d1") + el("size", "1") + el("bitrate", "1") +
                                      el("videoprofile", "x") + el("resolution", kScreen) + kAspect,
          false, nullptr},
         {"empty bitrate", kDownloadable + el("bitrate", "") + el("videoprofile", "x") + el("resolution", kScreen) + kAspect,
          false, nullptr}});
}

TEST(ZadoMediaEntity, AVideoTrackKeepsTheDownloadablesBeforeABrokenOne) {
    const std::string broken = kDownloadable + el("videoprofile", "x") + el("resolution", kScreen) + kAspect;
    runCases<VideoTrackEntity>(
        "videotrack",
        {{"second lacks bitrate",
          el("videodownloadables", el("videodownloadable", kVideo + kAspect) + el("videodownloadable", broken)), true,
          [](const VideoTrackEntity& t) {
              EXPECT_EQ(t.getDownloadables()->size(), 1u);
              EXPECT_TRUE(t.getBurnedInSubtitles()->empty());
          }},
         {"burnt-in languages", el("videodownloadables", "") + el("burnedinsubtitles", el("language", kLanguage)), true,
          [](const VideoTrackEntity& t) { EXPECT_EQ(t.getBurnedInSubtitles()->size(), 1u); }},
         {"no downloadable list", el("burnedinsubtitles", ""), false, nullptr}});
}

TEST(ZadoMediaEntity, AudioTracksNeedTheirDownloadablesOnly) {
    runCases<AudioTrackEntity>(
        "audiotrack",
        {{"no disallowed list", kAudioTrack + el("audiodownloadables", kAudioDl), true,
          [](const AudioTrackEntity& t) {
              EXPECT_TRUE(t.getDisallowed()->getIds()->empty());
              EXPECT_FALSE(t.isNative());
              EXPECT_EQ(t.getAudioTrackId(), "a1");
              EXPECT_EQ(written(t).find("isnative"), std::string::npos);
          }},
         {"disallowed and native",
          kAudioTrack + "<zado:isnative/>" +
              el("disallowedtimedtexttracks", el("timedtexttrackid", "t1") + el("timedtexttrackid", "t2")) +
              el("audiodownloadables", ""),
          true,
          [](const AudioTrackEntity& t) {
              ASSERT_EQ(t.getDisallowed()->getIds()->size(), 2u);
              EXPECT_EQ(t.getDisallowed()->getIds()->at(1).getValue(), "t2");
              EXPECT_TRUE(t.isNative());
              EXPECT_NE(written(t).find("<zado:isnative/><zado:audiotrackid>"), std::string::npos);
          }},
         {"no downloadables", kAudioTrack, false, nullptr},
         {"no channels", el("language", kLanguage) + el("audiotrackid", "a1") + el("audiodownloadables", ""), false,
          nullptr}});
}

TEST(ZadoMediaEntity, LanguagesNeedTheirDisplayName) {
    runCases<LanguageEntity>(
        "language",
        {{"no iso639-2", kLanguage, true,
          [](const LanguageEntity& l) {
              EXPECT_EQ(l.getIso6392(), "");
              EXPECT_EQ(util::ManifestUtilities::encodeLanguage(l), "en| en| | English|");
          }},
         {"all four", kLanguage + el("iso639-2", "eng"), true,
          [](const LanguageEntity& l) { EXPECT_EQ(util::ManifestUtilities::encodeLanguage(l), "en| en| eng| English|"); }},
         {"no display name", el("bcp47", "en") + el("iso639-1", "en"), false, nullptr},
         {"no iso639-1", el("displayname", kText) + el("bcp47", "en"), false, nullptr}});
}

TEST(ZadoMediaEntity, UrlsAndCdnsReadTheirNumbers) {
    runCases<UrlEntity>("downloadurl",
                        {{"no expiration", el("cdnid", "7") + el("url", "http://x"), true,
                          [](const UrlEntity& u) {
                              EXPECT_EQ(u.getExpiration(), 0u);
                              EXPECT_EQ(u.getUrl(), "http://x");
                              EXPECT_EQ(written(u), "<zado:downloadurl><zado:expiration>0</zado:expiration><zado:cdnid>7</zado:cdnid>"
                                                    "<zado:url>http://x</zado:url></zado:downloadurl>");
                          }},
                         {"no url", el("cdnid", "7"), false, nullptr}});
    runCases<CdnEntity>("cdn", {{"whole", el("cdnid", "20") + el("name", "edge") + el("rank", "1") + el("weight", "5"),
                                 true, [](const CdnEntity& c) {
                                     EXPECT_EQ(c.getName(), "edge");
                                     EXPECT_EQ(c.getRank(), 1u);
                                 }},
                                {"no weight", el("cdnid", "20") + el("name", "edge") + el("rank", "1"), false, nullptr}});
}

TEST(ZadoMediaEntity, CombinationsNameAnAudioOrAMuxedTrack) {
    runCases<DefaultTrackCombinationEntity>(
        "defaulttrackcombination",
        {{"both ids", el("audiotrackid", "a") + el("muxedtrackid", "m") + el("timedtexttrackid", "t") + el("preferenceorder", "1"),
          true, [](const DefaultTrackCombinationEntity& c) {
              EXPECT_EQ(c.getAudioTrackId(), "a");
              EXPECT_EQ(c.getMuxedTrackId(), "");
          }},
         {"muxed only", el("muxedtrackid", "m") + el("timedtexttrackid", "t") + el("preferenceorder", "2"), true,
          [](const DefaultTrackCombinationEntity& c) { EXPECT_EQ(c.getMuxedTrackId(), "m"); }},
         {"neither", el("timedtexttrackid", "t") + el("preferenceorder", "1"), false, nullptr},
         {"empty timed text", el("audiotrackid", "a") + "<zado:timedtexttrackid/>" + el("preferenceorder", "3"), true,
          [](const DefaultTrackCombinationEntity& c) {
              EXPECT_EQ(written(c), "<zado:defaulttrackcombination><zado:audiotrackid>a</zado:audiotrackid>"
                                    "<zado:preferenceorder>3</zado:preferenceorder></zado:defaulttrackcombination>");
          }}});
}

TEST(ZadoMediaEntity, TypesCompareExactly) {
    const struct {
        const char* id;
        int audio;
        int timedText;
    } cases[] = {{"primary", 0, -1},          {"directorscommentary", 1, -1}, {"assistive", 2, -1},
                 {"subtitles", -1, 0},        {"closedcaptions", -1, 1},      {"Primary", -1, -1},
                 {"", -1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        AudioType type;
        ASSERT_TRUE(readInto(el("audiotype", el("audiotypeid", c.id) + el("displayname", kText)), type));
        EXPECT_EQ(type.getType(), c.audio);
        TimedTextTrackEntity track;
        ASSERT_TRUE(readInto(el("timedtexttrack", el("timedtexttype", c.id) + el("language", kLanguage) +
                                                      el("timedtexttrackid", "t") + el("timedtextdownloadables", "")),
                             track));
        EXPECT_EQ(track.getType(), c.timedText);
    }
}

TEST(ZadoMediaEntity, TrickPlaysAcceptAnEmptyUrlList) {
    const std::string body = el("trickplayid", "4") + el("size", "10") + el("trickplayinterval", "10000") +
                             el("resolution", kScreen) + kAspect;
    runCases<TrickPlayEntity>("trickplay",
                              {{"empty list", body + el("downloadurls", ""), true,
                                [](const TrickPlayEntity& t) { EXPECT_EQ(t.getTrickPlayId(), 4u); }},
                               {"no list", body, false, nullptr}});
}

TEST(ZadoMediaEntity, CopiesShareTheirLists) {
    AudioTrackEntity track;
    ASSERT_TRUE(readInto(el("audiotrack", kAudioTrack + el("audiodownloadables", kAudioDl)), track));
    const AudioTrackEntity copy = track;
    EXPECT_EQ(copy.getDownloadables(), track.getDownloadables());
    EXPECT_EQ(copy.getLanguage(), track.getLanguage());
    EXPECT_EQ(written(MovieId(4294967295u)), "<zado:movieid>4294967295</zado:movieid>");
}

}  // namespace
