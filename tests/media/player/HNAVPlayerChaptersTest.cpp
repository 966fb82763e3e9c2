// The system player's chapters: the file's own, a rental stream's chapter dictionary with its
// session-data tag, made-up ones with and without advertisement breaks, the title language and
// the marks skipping goes to.
#include "media/player/HNAVPlayer.h"

#include "media/engine/PFAssetHNAVPlayerAdditions.h"
#include "media/images/GXURLImageProxy.h"
#include "media/model/GXChapter.h"
#include "media/model/KRXInterstitialGroupProvider.h"
#include "media/player/HNAVPlaylist.h"
#include "platform/media/PFMediaSelectionGroup.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"

#include "tests/media/doubles/HNAVPlayerEngineSupport.h"
#include "tests/media/doubles/KeyLoadingAsset.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/FakeMediaPipeline.h"
#include "tests/support/media/MediaFileServer.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/net/MainLoopWait.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

using namespace enginetest;
using V = pf::Value;

namespace {

// The using declarations make these members public, which lets a test put an item in place or read
// the player's inner state without going through a real load.
class ChaptersPlayer final : public HNAVPlayer {
public:
    using HNAVPlayer::_chapters;
    using HNAVPlayer::_currentItemRef;
    using HNAVPlayer::_playerItemBeingLoaded;
    using HNAVPlayer::_playerItemStatus;
    using HNAVPlayer::_playerRef;
    using HNAVPlayer::_setPlayerItem;
};

// A video whose advertisement breaks are one of 30 s at the very start: net time t > 0 is
// gross t + 30, and the start of the item is the start of the first chapter.
class BreakAsset final : public GXBaseMediaAsset, public KRXInterstitialGroupProvider {
public:
    BreakAsset() : GXBaseMediaAsset(nullptr) {}
    std::optional<std::string> assetID() const override { return std::string("ads"); }
    std::optional<std::string> mediaURL() const override { return std::string("http://127.0.0.1:9/ads.m3u8"); }
    pf::Ref<GXMediaType> mediaType() const override { return GXMediaType::movie(); }
    std::vector<double> interstitials() const override { return {0}; }
    // Net 0 stays at gross 0, which puts the break inside the first chapter; any later time moves
    // by the full 30 s, so net 30 is gross 60. The inverse gives 0 for the whole break and 100 for
    // the end of a 130 s item.
    double grossTimeForNetTime(double net) const override { return net > 0 ? net + 30 : 0; }
    double netTimeForGrossTime(double gross) const override { return std::max(0.0, gross - 30); }
    // Keeps the chapters the player hands over in net time, so that a test can compare them with
    // the gross ones the player itself shows.
    void setNetTimeChapters(pf::Value chapters) override { net = std::move(chapters); }
    pf::Value net;
};

// Counts invalidations instead of carrying them out, which shows how often the player lets go of a
// chapter.
class CountingChapter final : public GXChapter {
public:
    static pf::Ref<CountingChapter> make(double start, double end) {
        return makeTimeChapter<CountingChapter>(std::string("c"), start, end);
    }
    void invalidate() override { ++invalidations; }
    int invalidations = 0;
};

// The defaulted comparison is exact, also for the two times, which suits the whole seconds used in
// these tests.
struct Span {
    double start, end;
    std::string name;
    bool operator==(const Span&) const = default;
};

// Lets gtest print spans readably when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Span& s) { return out << s.start << "-" << s.end << " " << s.name; }

std::vector<Span> spans(const std::vector<pf::Ref<GXChapter>>& chapters) {
    std::vector<Span> found;
    // A chapter without a name and one with an empty name both come out as "", so the tables below
    // can't tell them apart.
    for (const auto& c : chapters) found.push_back({c->startTime(), c->endTime(), c->name().value_or("")});
    return found;
}

class HNAVPlayerChaptersTest : public testing::Test {
protected:
    // Fields are initialised before this body and destroyed after the destructor's, so the facade
    // exists for as long as it is shared. The player field, too, is already made when the facade
    // becomes the shared one.
    HNAVPlayerChaptersTest() { KRXSettingsFacadeInterface::setShared(facade.get()); }
    ~HNAVPlayerChaptersTest() override { KRXSettingsFacadeInterface::setShared(nullptr); }

    // `media` as the current item over a ready fake item of `asset` lasting `seconds`.
    void play(const pf::IRef<GXMediaAsset>& media, const pf::Ref<PFAsset>& asset, pf::MediaTime length) {
        // Installed at the first play() and not in the fixture, so tests that never call it work
        // on the real pipeline. It must happen before the item is made, since the item's fake is
        // looked up below.
        if (!fakes) fakes.emplace();
        player->_setPlaylist(HNAVPlaylist::initWithIndexInMediaList(0, {media}));
        auto item = PFPlayerItem::playerItemWithAsset(asset);
        player->_playerRef = PFQueuePlayer::queuePlayerWithItems({item});
        // The newest fake belongs to the item just made; making another item before this line
        // would ready the wrong one.
        fakes->made().back()->becomeReady(length);
        player->_setPlayerItem(item);
        // Set by hand, so a test can call _updateChapters right after play() without running the
        // main loop.
        player->_playerItemStatus = 1;
    }
    // The blank asset has no chapter dictionary, which leaves the player to make chapters up.
    void play(const pf::IRef<GXMediaAsset>& media, double seconds) {
        play(media, pf::make<KeyLoadingAsset>(), pf::MediaTime::makeWithSeconds(seconds));
    }

    vtest::TestRoot root;
    pf::Ref<KRXSettingsFacade> facade = pf::make<KRXSettingsFacade>(KRXSettingsFacade::IndependentInstance{});
    RecordingSpeakers speakers;
    RecordingDeviceManager device;
    std::optional<vtest::FakeMediaPipeline::Install> fakes;  // only for the items of play()
    // Declared last, so the player is destroyed first, while the facade, the speakers, the device
    // and the fakes it may use still exist.
    pf::Ref<ChaptersPlayer> player = HNAVPlayer::make<ChaptersPlayer>();
};

}  // namespace

TEST_F(HNAVPlayerChaptersTest, MadeUpChaptersAreEvenlySpacedAndWithBreaksCountTheBreaksInGrossTime) {
    struct Case {
        double seconds;
        size_t count;
        double spacing;
    };
    // 120 s gives four chapters of 30 s. At that spacing 3600 s would give 120, but the player
    // makes 20 of 180 s. 45 s gives one of 30 s and a last one cut short at the item's end.
    for (const Case& c : {Case{120, 4, 30}, Case{3600, 20, 180}, Case{45, 2, 30}}) {
        play(song(), c.seconds);
        player->_updateChapters();
        ASSERT_EQ(player->chapters().size(), c.count) << c.seconds;
        EXPECT_FALSE(player->hasRealChapters());
        EXPECT_EQ(player->chapters()[1]->startTime(), c.spacing);
        EXPECT_EQ(player->chapters().back()->endTime(), c.seconds);
    }
    // An indefinite length can't be divided into equal parts.
    play(song(), pf::make<KeyLoadingAsset>(), pf::MediaTime::indefinite());
    player->_updateChapters();
    EXPECT_TRUE(player->chapters().empty()) << "a live item gets none";

    auto ads = pf::make<BreakAsset>();
    play(ads, 130);
    player->_updateChapters();
    std::vector<double> netEnds, grossStarts;
    for (const V& chapter : ads->net.arrayValue()) netEnds.push_back(chapter.objectValueAs<GXChapter>()->endTime());
    for (const auto& chapter : player->chapters()) grossStarts.push_back(chapter->startTime());
    // The item lasts 130 s gross and 100 s net, so the net chapters start at 0, 30, 60 and 90 and
    // the last is cut at 100. Moving those starts to gross time gives 0, 60, 90 and 120: the break
    // lengthens the first chapter, and the later ones keep their net spacing.
    EXPECT_EQ(netEnds, (std::vector<double>{30, 60, 90, 100}));
    EXPECT_EQ(grossStarts, (std::vector<double>{0, 60, 90, 120}));
}

TEST_F(HNAVPlayerChaptersTest, AChapterDictionaryIsReadEntryByEntry) {
    // Wraps a locale list and a chapter list in the dictionary's full shape. The base URL is the
    // folder the entries' pictures are found under.
    auto dictionary = [](V locales, V list) {
        return V::dictionary({{"chapters", V::dictionary({{"locales", locales},
                                                          {"nominal-image-resolutions", V::array({"small", "large"})},
                                                          {"chapter-list", list}})},
                              {HNAVBaseURLKey, "http://127.0.0.1:9/a/b"}});
    };
    // A start is normally a string; it is taken as any value so that a case can pass a number
    // instead.
    auto entry = [](V start, V titles = V()) { return V::dictionary({{"start", start}, {"titles", titles}}); };
    struct Case {
        const char* what;
        V dictionary;
        std::vector<Span> chapters;  // none: the made-up ones of a 50 s item
    };
    // What the player makes up for 50 s: one chapter of 30 s and the remaining 20 s.
    const std::vector<Span> madeUp{{0, 30, ""}, {30, 50, ""}};
    // An entry ends where the next one starts, and the last ends with the item at 50 s. A bad
    // start therefore also costs the entry before it: with "10" followed by the number 20 neither
    // is kept, and the made-up chapters take over. With "10" followed by "0" the first would end
    // before it starts, while the second is sound and runs from 0 to 50.
    const std::vector<Case> cases{
        {"two entries", dictionary(V::array({"en"}), V::array({entry("0", V::dictionary({{"en", "One"}})), entry("30")})),
         {{0, 30, "One"}, {30, 50, ""}}},
        {"a region's titles are read by their locale",
         dictionary(V::array({"fr-CA"}), V::array({entry("0", V::dictionary({{"fr-CA", "Un"}}))})), {{0, 50, "Un"}}},
        {"no locales: und", dictionary(V::array(), V::array({entry("0", V::dictionary({{"und", "Sans"}}))})),
         {{0, 50, "Sans"}}},
        {"a next start of 0 drops the entry", dictionary(V::array({"en"}), V::array({entry("10"), entry("0")})),
         {{0, 50, ""}}},
        {"a next start that is no string drops the entry", dictionary(V::array({"en"}), V::array({entry("10"), entry(20)})),
         madeUp},
        {"an entry ending before it starts is dropped", dictionary(V::array({"en"}), V::array({entry("50"), entry("40")})),
         {{40, 50, ""}}},
        {"a negative start is dropped", dictionary(V::array({"en"}), V::array({entry("-1"), entry("20")})), {{20, 50, ""}}},
        {"entries that are no dictionaries are skipped", dictionary(V::array({"en"}), V::array({7, entry("5")})),
         {{5, 50, ""}}},
        {"a chapter list of the wrong type", dictionary(V::array({"en"}), V::dictionary()), madeUp},
        {"no chapters entry", V::dictionary({{"chapter", 1}}), madeUp},
    };
    for (const Case& c : cases) {
        // A new asset for each case, so no dictionary is left over from the one before.
        auto asset = pf::make<KeyLoadingAsset>();
        setKrx_ExternalHLSChapterDict(*asset, c.dictionary);
        play(song(), asset, pf::MediaTime::makeWithSeconds(50));
        player->_updateChapters();
        EXPECT_EQ(spans(player->chapters()), c.chapters) << c.what;
        // Comparing with the made-up list works as a test for real chapters because no case reads
        // a dictionary into exactly those two unnamed spans.
        EXPECT_EQ(player->hasRealChapters(), c.chapters != madeUp) << c.what;
    }

    // An entry's picture lies under the dictionary's folder.
    auto asset = pf::make<KeyLoadingAsset>();
    // Just the "large" picture is given although the dictionary also lists "small", so a missing
    // size must not cost the chapter its image.
    V withImage = V::dictionary({{"start", "0"},
                                 {"images", V::dictionary({{"large", V::dictionary({{"url", "img/1.jpg"}})}})}});
    setKrx_ExternalHLSChapterDict(*asset, dictionary(V::array({"en"}), V::array({withImage, entry("20")})));
    play(song(), asset, pf::MediaTime::makeWithSeconds(50));
    player->_updateChapters();
    ASSERT_EQ(player->chapters().size(), 2u);
    auto proxy = pf::dynamicCast<GXURLImageProxy>(player->chapters()[0]->imageProxy().object());
    ASSERT_TRUE(proxy);
    // The picture's path is appended to the folder. Resolving it as a relative link against
    // ".../a/b" would replace the "b" and give ".../a/img/1.jpg".
    EXPECT_EQ(proxy->url().absoluteString(), "http://127.0.0.1:9/a/b/img/1.jpg");
    EXPECT_FALSE(player->chapters()[1]->imageProxy());
}

TEST_F(HNAVPlayerChaptersTest, TitlesFollowTheSelectedAudioLanguage) {
    auto option = [](const char* language) {
        return pf::make<PFMediaSelectionOption>(PFMediaTypeAudio, language, "",
                                                std::vector<std::string>{PFMediaCharacteristicAudible}, -1);
    };
    auto english = option("en"), french = option("fr");
    auto audible = pf::make<PFMediaSelectionGroup>(PFMediaCharacteristicAudible,
                                                   std::vector<pf::Ref<PFMediaSelectionOption>>{english, french},
                                                   english, false);
    auto asset = pf::make<KeyLoadingAsset>();
    asset->values.characteristics.append(PFMediaCharacteristicAudible);
    // The selection group has to be in the asset's values before the keys finish loading below, so
    // that it is there when the player asks for the audible options.
    asset->values.selectionGroups[PFMediaCharacteristicAudible] = audible;
    asset->loadValuesAsynchronouslyForKeysCompletionHandler({"availableMediaCharacteristicsWithMediaSelectionOptions"}, [] {});
    asset->finishLoadingKeys();
    // One entry carries both titles, so a change in the result can come only from the choice of
    // language.
    V titles = V::dictionary({{"en", "Start"}, {"fr", "Début"}});
    setKrx_ExternalHLSChapterDict(
        *asset, V::dictionary({{"chapters", V::dictionary({{"locales", V::array({"en", "fr"})},
                                                          {"nominal-image-resolutions", V::array()},
                                                          {"chapter-list", V::array({V::dictionary({{"start", "0"}, {"titles", titles}})})}})}}));
    play(song(), asset, pf::MediaTime::makeWithSeconds(60));
    player->_updateChapters();
    EXPECT_EQ(spans(player->chapters()), (std::vector<Span>{{0, 60, "Start"}}));
    // Selecting the option doesn't rename the chapters already made; the update after it reads the
    // dictionary again and picks the French title.
    player->_currentItemRef->selectMediaOptionInMediaSelectionGroup(french, audible.get());
    player->_updateChapters();
    EXPECT_EQ(spans(player->chapters()), (std::vector<Span>{{0, 60, "Début"}}));
}

TEST_F(HNAVPlayerChaptersTest, TheLanguageRankingPutsCantoneseBeforeHongKongChinese) {
    struct Case {
        std::vector<std::string> preferred, available, ranked;
    };
    // The result follows the order of the preferred list but uses the spelling of the available
    // one: "fr-CA" finds "fr", and "zh-HK" finds "yue-Hant". Two preferred languages that match
    // the same available one list it once, and with no match the result is empty, with no
    // fallback.
    for (const Case& c : std::vector<Case>{
             {{"zh-HK", "en"}, {"en", "yue-Hant"}, {"yue-Hant", "en"}},
             {{"en", "zh-Hant-HK"}, {"yue-Hant", "en"}, {"en", "yue-Hant"}},
             {{"en", "zh-Hant-HK", "zh-HK"}, {"yue-Hant", "en"}, {"en", "yue-Hant"}},
             {{"fr-CA", "en"}, {"en", "fr"}, {"fr", "en"}},
             {{"fr"}, {"de"}, {}},
         })
        EXPECT_EQ(HNAVPlayer::_rankedLanguagesAccordingToPreferredLanguages(c.preferred, c.available), c.ranked)
            << testing::PrintToString(c.preferred);
}

TEST_F(HNAVPlayerChaptersTest, MarksAndReplacement) {
    play(song(), 120);
    EXPECT_EQ(player->_previousChapterMark(), 0) << "no chapters: the elapsed time";
    auto first = CountingChapter::make(0, 30), second = CountingChapter::make(30, 60), third = CountingChapter::make(60, 120);
    std::vector<pf::Ref<GXChapter>> list{first, second, third};
    player->_setChapters(list);
    player->_setChapters(list);
    EXPECT_EQ(first->invalidations, 0) << "the same list again does nothing";
    struct Case {
        double elapsed, previous, next;
    };
    // Going back from 31.5, 1.5 s into the second chapter, leads to the chapter before it, while
    // from 32.5 it leads to the start of the current one, so the limit lies between 1.5 and 2.5 s.
    // At 1 s there is no earlier chapter and the mark stays at 0. Past the last start, the next
    // mark is the last chapter's end, 120.
    for (const Case& c : {Case{31.5, 0, 60}, Case{32.5, 30, 60}, Case{1, 0, 30}, Case{100, 60, 120}}) {
        // The marks are reckoned from the cached time, so setting it stands in for playback.
        player->_updateCachedPlayerTime(pf::MediaTime::makeWithSeconds(c.elapsed));
        EXPECT_EQ(player->_previousChapterMark(), c.previous) << c.elapsed;
        EXPECT_EQ(player->_nextChapterMark(), c.next) << c.elapsed;
    }
    EXPECT_FALSE(player->_useDateForChapterSeeking());
    // The new list holds the first chapter again, yet that one is invalidated with the others:
    // replacing a list doesn't look for chapters in common.
    player->_setChapters({first, CountingChapter::make(30, 120)});
    for (const auto& old : {first, second, third}) EXPECT_EQ(old->invalidations, 1) << "every old chapter, kept or not";
    player->_setChapters({CountingChapter::make(0, 120)});
    // The first chapter was in both replaced lists and so has been invalidated once for each.
    EXPECT_EQ(first->invalidations, 2);
}

TEST_F(HNAVPlayerChaptersTest, AFilesOwnChaptersAreRealAndNamed) {
    // An empty path means the test file could not be made, and nothing after it could work.
    ASSERT_NE(vtest::TestMedia::mkvWithChoices(root.path(), "choices.mkv"), "");
    vtest::MediaFileServer server(root.path());
    pf::Ref<pf::Error> error;
    // This test never calls play(), so no fakes are installed and the file is served and opened
    // for real.
    ASSERT_TRUE(player->setMediaAtIndexInTrackList(
        0, {pf::make<EngineAsset>(server.url("/choices.mkv"), GXMediaType::movie())}, &error));
    ASSERT_TRUE(player->cueMediaWithError(&error));
    // Waits for the second name as well as for the count, since the chapters may be there before
    // their names. The size is checked first, which keeps the index in range.
    ASSERT_TRUE(vtest::runMainLoopUntil(
        [&] { return player->chapters().size() == 2 && player->chapters()[1]->name(); }, 30));
    EXPECT_TRUE(player->hasRealChapters());
    EXPECT_EQ(player->chapters()[0]->name(), "Opening");
    EXPECT_EQ(player->chapters()[1]->name(), "Second");
}

TEST_F(HNAVPlayerChaptersTest, AMasterPlaylistsSessionDataNamesTheChapterDictionary) {
    // The playlist's own scheme, host and port are what the plain http addresses below are
    // measured against.
    const pf::URL master = pf::URL::URLWithString("http://127.0.0.1:8080/m/master.m3u8");
    struct Case {
        std::string text;
        std::string chapters;  // "" when none may be fetched
    };
    // A line far longer than any real tag, as a broken or hostile server may send.
    const std::string longText(1000000, 'x'), longPath(10000, 'x');
    for (const Case& c : std::vector<Case>{
             {"#EXTM3U\n#EXT-X-SESSION-DATA-LUMORA:DATA-ID=\"c\",URI=\"https://cdn.example/a/c.plist\"\n"
              "#EXT-X-SESSION-DATA-LUMORA:DATA-ID=\"d\",URI=\"https://cdn.example/b/d.plist\"\n",
              "https://cdn.example/a/c.plist"},
             {"#EXT-X-SESSION-DATA-LUMORA:URI=\"http://127.0.0.1:8080/a/b/c.plist\"", "http://127.0.0.1:8080/a/b/c.plist"},
             {"#EXT-X-SESSION-DATA-LUMORA:URI=\"a/b/c.plist\"", ""},
             {"#EXT-X-SESSION-DATA-LUMORA:URI=\"http://127.0.0.2:8080/c.plist\"", ""},
             {"#EXT-X-SESSION-DATA-LUMORA:URI=\"http://127.0.0.1:8081/c.plist\"", ""},
             {"#EXT-X-SESSION-DATA-LUMORA:URI=\"httpx://127.0.0.1:8080/c.plist\"", ""},
             {"#EXT-X-SESSION-DATA-LUMORA:URI=\"\"", ""},
             {"#EXT-X-SESSION-DATA:DATA-ID=\"c\",URI=\"https://cdn.example/c.plist\"", ""},
             // The tag and its URI share a line; a tag without one gives way to the next tag.
             {"#EXT-X-SESSION-DATA-LUMORA:DATA-ID=\"c\"\nURI=\"https://cdn.example/a/c.plist\"", ""},
             {"#EXT-X-SESSION-DATA-LUMORA:DATA-ID=\"c\"\rURI=\"https://cdn.example/a/c.plist\"", ""},
             {"#EXT-X-SESSION-DATA-LUMORA:URI=\"https://cdn.example/open\n"
              "#EXT-X-SESSION-DATA-LUMORA:VALUE=\"v\"\n#EXT-X-SESSION-DATA-LUMORA:URI=\"https://cdn.example/d.plist\"\n",
              "https://cdn.example/d.plist"},
             {"#EXT-X-SESSION-DATA-LUMORA:DATA-ID=\"" + longText + "\",URI=\"https://cdn.example/long.plist\"",
              "https://cdn.example/long.plist"},
             {"#EXT-X-SESSION-DATA-LUMORA:" + longText + "\n#EXT-X-SESSION-DATA-LUMORA:URI=\"https://cdn.example/d.plist\"",
              "https://cdn.example/d.plist"},
             {"#EXT-X-SESSION-DATA-LUMORA:URI=\"https://cdn.example/" + longPath + "\"",
              "https://cdn.example/" + longPath},
             // A playlist that is no UTF-8 text is not read at all.
             {"#EXTM3U\n#EXT-X-SESSION-DATA-LUMORA:URI=\"https://cdn.example/a/c.plist\"\n# \xc3\x28\n", ""},
         }) {
        pf::URL found = HNAVPlayer::_chapterDictionaryURLOfMasterPlaylist(c.text, master);
        // Shows just the start of the text, so a failure in a case with a million characters stays
        // readable.
        EXPECT_EQ(found ? found.absoluteString() : "", c.chapters) << c.text.substr(0, 200);
    }

    // Fetched from the playlist's own server, the dictionary knows its folder and gives chapters.
    std::filesystem::create_directories(root.path() + "/a/b");
    vtest::MediaFileServer server(root.path());
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before anything is fetched.
    std::ofstream(root.path() + "/a/b/chapters.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>chapters</key><dict>"
           "<key>locales</key><array><string>en</string></array><key>nominal-image-resolutions</key><array/>"
           "<key>chapter-list</key><array><dict><key>start</key><string>0</string></dict></array></dict></dict></plist>";
    // Written once the server exists, because the tag needs the server's full address. That
    // address is plain http on the playlist's own host and port, which the rule above allows.
    std::ofstream(root.path() + "/master.m3u8") << "#EXTM3U\n#EXT-X-SESSION-DATA-LUMORA:DATA-ID=\"ch\",URI=\""
                                                << server.url("/a/b/chapters.plist") << "\"\n";
    auto asset = PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString(server.url("/master.m3u8")));
    auto item = PFPlayerItem::playerItemWithAsset(asset);
    // The item is entered both as the one being loaded and as the current one, in place of a real
    // cue, so the fetch can be called alone.
    player->_playerItemBeingLoaded = item;
    player->_currentItemRef = item;
    player->_fetchHLSChapterInfo();
    // The fetch delivers its result later on the main loop, and the dictionary appearing on the
    // asset is the sign that it is done.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return krx_ExternalHLSChapterDict(*asset).isDictionary(); }, 30));
    // The base is the folder of the dictionary file, without its name or a closing slash, the same
    // form the picture test above uses.
    EXPECT_EQ(krx_ExternalHLSChapterDict(*asset)[HNAVBaseURLKey].stringValue(), server.url("/a/b"));
    // The player belongs to the fixture and outlives this body's server, so it lets go of the item
    // while the server still runs.
    player->_currentItemRef = nullptr;
    player->_playerItemBeingLoaded = nullptr;
}
