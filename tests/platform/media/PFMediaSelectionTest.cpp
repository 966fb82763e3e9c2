/*
 * Checks how audio and subtitle renditions are chosen, from the bare matching rules up to what a
 * playing stream fetches. The first tests build selection groups by hand; later ones read them
 * from a Matroska file and from HLS playlists that a local server hands out. That server's list of
 * requests is the evidence for which rendition is loaded, so the fixtures first let the asset's
 * own reading finish and count the item's fetches apart from it. Asynchronous steps run the main
 * loop until a condition holds or the wait gives up.
 */
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/HTTPCookie.h"
#include "platform/foundation/HTTPCookieStorage.h"
#include "platform/media/PFAssetTrack.h"
#include "platform/media/PFMediaSelectionGroup.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "platform/services/KRXAudioOption.h"
#include "platform/services/KRXSubtitleOption.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/MediaFileServer.h"
#include "tests/support/media/TestMedia.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace {

// Makes an option by hand. The characteristic of its kind, audible or legible, is put in front of
// those passed in, so a case names just what is special about it. The -1 is the track index of a
// rendition that has no track of its own.
pf::Ref<PFMediaSelectionOption> rendition(const char* type, const char* language, const char* name,
                                          std::vector<std::string> characteristics = {}) {
    characteristics.insert(characteristics.begin(),
                           std::string(type) == PFMediaTypeAudio ? PFMediaCharacteristicAudible : PFMediaCharacteristicLegible);
    return pf::make<PFMediaSelectionOption>(type, language, name, std::move(characteristics), -1);
}

std::vector<std::string> names(const std::vector<pf::Ref<PFMediaSelectionOption>>& options) {
    std::vector<std::string> found;
    for (const auto& option : options) found.push_back(option->displayName());
    return found;
}

// English stereo (the default), Canadian French, French describing the picture, German
// surround, then German stereo.
pf::Ref<PFMediaSelectionGroup> audibleGroup() {
    // The order matters to the cases below, because among equal matches the earlier option wins.
    // The two French and the two German entries are there to make that visible.
    std::vector<pf::Ref<PFMediaSelectionOption>> options = {
        rendition(PFMediaTypeAudio, "en", "English", {PFMediaCharacteristicIsMainProgramContent}),
        rendition(PFMediaTypeAudio, "fr-CA", "Français"),
        rendition(PFMediaTypeAudio, "fr", "Français AD", {PFMediaCharacteristicDescribesVideoForAccessibility}),
        rendition(PFMediaTypeAudio, "de", "Deutsch 5.1", {PFMediaCharacteristicContainsSurroundSound}),
        rendition(PFMediaTypeAudio, "de", "Deutsch"),
    };
    return pf::make<PFMediaSelectionGroup>(PFMediaCharacteristicAudible, options, options[0], false);
}

}  // namespace

TEST(PFMediaSelection, CriteriaChooseTheFirstRenditionOfTheFirstLanguageThatHasOne) {
    auto group = audibleGroup();
    const std::string surround = PFMediaCharacteristicContainsSurroundSound;
    const std::string descriptions = PFMediaCharacteristicDescribesVideoForAccessibility;
    // For "fr" before "en", English comes first in the group but belongs to the second language,
    // so French wins. "fr" also accepts the option tagged fr-CA, and that plain option is
    // preferred to the description tagged exactly "fr". With "it" before "de", no option is
    // Italian and the search moves on to German.
    struct {
        std::vector<std::string> languages, characteristics;
        const char* chosen;  // "" when none matches (the group keeps its default)
    } cases[] = {
        {{"fr", "en"}, {}, "Français"},               // region ignored; the plain one before the description
        {{"French"}, {}, "Français"},                 // canonical
        {{"fr_FR"}, {descriptions}, "Français AD"},   // asked for
        {{"it", "de"}, {}, "Deutsch 5.1"},            // the first language with a rendition, its first
        {{"de"}, {surround}, "Deutsch 5.1"},
        {{"en"}, {surround}, "English"},              // a preference never leaves the language
        {{"lab"}, {}, ""},
        {{}, {surround}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languages.empty() ? "none" : c.languages[0]);
        auto chosen = group->optionMatchingCriteria(*pf::make<PFMediaSelectionCriteria>(c.languages, c.characteristics));
        // No match gives a null option, written here as "", so that both outcomes can be compared
        // as text.
        EXPECT_EQ(chosen ? chosen->displayName() : "", c.chosen);
    }
}

TEST(PFMediaSelection, SortedListsOfferWhatWasAskedForFirstAndLeaveOutWhatWasNot) {
    auto audible = audibleGroup();
    // With nothing asked for, the description and the surround rendition are left out, and German
    // is represented by its stereo one. Asking for surround puts "Deutsch 5.1" at the front and
    // keeps "Deutsch"; the description stays out until it is asked for itself, and the reverse
    // holds for surround.
    struct {
        bool surround, descriptions;
        std::vector<std::string> expected;
    } audio[] = {
        {false, false, {"English", "Français", "Deutsch"}},
        {true, false, {"Deutsch 5.1", "English", "Français", "Deutsch"}},
        {false, true, {"Français AD", "English", "Français", "Deutsch"}},
    };
    for (const auto& c : audio) {
        SCOPED_TRACE(testing::Message() << "surround " << c.surround << " descriptions " << c.descriptions);
        EXPECT_EQ(names(KRXAudioOption::sortedMediaSelectionOptions(*audible, c.surround, c.descriptions)), c.expected);
    }
    // A language whose only rendition is surround keeps it.
    auto only = rendition(PFMediaTypeAudio, "ja", "日本語 5.1", {PFMediaCharacteristicContainsSurroundSound});
    // The filter must not take away a language altogether: here surround is not asked for, and
    // removing the option would leave the list empty.
    auto surroundOnly = pf::make<PFMediaSelectionGroup>(PFMediaCharacteristicAudible,
                                                        std::vector<pf::Ref<PFMediaSelectionOption>>{only}, only, false);
    EXPECT_EQ(names(KRXAudioOption::sortedMediaSelectionOptions(*surroundOnly, false, false)),
              std::vector<std::string>{"日本語 5.1"});

    std::vector<pf::Ref<PFMediaSelectionOption>> subtitles = {
        rendition(PFMediaTypeSubtitle, "en", "English"),
        rendition(PFMediaTypeSubtitle, "en", "English SDH",
                  {PFMediaCharacteristicTranscribesSpokenDialogForAccessibility,
                   PFMediaCharacteristicDescribesMusicAndSoundForAccessibility}),
        rendition(PFMediaTypeSubtitle, "en", "English forced", {PFMediaCharacteristicContainsOnlyForcedSubtitles}),
        rendition(PFMediaTypeSubtitle, "fr", "Français"),
    };
    auto legible = pf::make<PFMediaSelectionGroup>(PFMediaCharacteristicLegible, subtitles, nullptr, true);
    // The forced rendition is in neither list. The flag changes nothing but the order of the two
    // English entries; French stays last both times.
    EXPECT_EQ(names(KRXSubtitleOption::sortedMediaSelectionOptions(*legible, false)),
              (std::vector<std::string>{"English", "English SDH", "Français"}));
    EXPECT_EQ(names(KRXSubtitleOption::sortedMediaSelectionOptions(*legible, true)),
              (std::vector<std::string>{"English SDH", "English", "Français"}));

    // Options of one rendition are equal; off carrying forced subtitles is off.
    EXPECT_TRUE(pf::make<KRXAudioOption>(audible->options()[1])->isEqual(*pf::make<KRXAudioOption>(audible->options()[1])));
    EXPECT_FALSE(pf::make<KRXAudioOption>(audible->options()[1])->isEqual(*pf::make<KRXAudioOption>(audible->options()[2])));
    // Equal to plain off, yet it still hands out the forced rendition. Code that treats the two as
    // interchangeable because isEqual says so would lose that rendition.
    auto forcedOff = KRXSubtitleOption::offSubtitleOptionWithForcedOption(subtitles[2]);
    EXPECT_TRUE(forcedOff->isEqual(*KRXSubtitleOption::offSubtitleOption()));
    EXPECT_EQ(forcedOff->mediaSelectionOption(), subtitles[2]);
    EXPECT_FALSE(KRXSubtitleOption::autoSubtitleOption()->isEqual(*KRXSubtitleOption::offSubtitleOption()));
    EXPECT_TRUE(pf::make<KRXAudioOption>(audible->options()[3])->containsSurroundContent());
}

TEST(PFMediaSelection, AnItemsAutomaticChoiceFollowsThePlayersCriteriaWhileItAppliesThem) {
    vtest::TestRoot root;
    std::string path = vtest::TestMedia::mkvWithChoices(root.path(), "choices.mkv");
    ASSERT_FALSE(path.empty());
    auto asset = PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(path));
    auto item = PFPlayerItem::playerItemWithAsset(asset);
    bool loaded = false;
    // The groups can be asked for once this key has loaded; the completion comes while the main
    // loop runs.
    asset->loadValuesAsynchronouslyForKeysCompletionHandler({"availableMediaCharacteristicsWithMediaSelectionOptions"},
                                                            [&] { loaded = true; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return loaded; }));
    auto audible = asset->mediaSelectionGroupForMediaCharacteristic(PFMediaCharacteristicAudible);
    ASSERT_TRUE(audible);
    ASSERT_EQ(audible->options().size(), 2u);
    // The options are in the order of the file, English first, and English is what the item falls
    // back to in the checks below.
    auto english = audible->options()[0], french = audible->options()[1];
    EXPECT_EQ(pf::make<KRXAudioOption>(french)->localizedDisplayString(), "French");  // named in the system language

    auto player = PFQueuePlayer::queuePlayerWithItems({item});
    // "fr-CA" finds the file's French option, as the region is ignored. English stands second and
    // is not reached.
    auto fr = pf::make<PFMediaSelectionCriteria>(std::vector<std::string>{"fr-CA", "en"}, std::vector<std::string>{});
    player->setMediaSelectionCriteriaForMediaCharacteristic(fr, PFMediaCharacteristicAudible);
    EXPECT_EQ(item->selectedMediaOptionInMediaSelectionGroup(audible.get()), english);  // not applied automatically
    player->setAppliesMediaSelectionCriteriaAutomatically(true);
    // No turn of the main loop lies between the setter and this line, so turning the flag on must
    // take effect at once for an item that is already queued.
    EXPECT_EQ(item->selectedMediaOptionInMediaSelectionGroup(audible.get()), french);
    // Waits for any change of status and then asserts which one it was, so a failed item ends the
    // wait straight away instead of using up the time.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return item->status() != PFPlayerItemStatusUnknown; }));
    ASSERT_EQ(item->status(), PFPlayerItemStatusReadyToPlay);

    // A choice of the caller wins until the choice is automatic again; criteria nobody meets,
    // or none, leave the default.
    item->selectMediaOptionInMediaSelectionGroup(english, audible.get());
    EXPECT_EQ(item->selectedMediaOptionInMediaSelectionGroup(audible.get()), english);
    // The criteria were kept while the caller's own choice was in force, so French comes back
    // without setting them again.
    item->selectMediaOptionAutomaticallyInMediaSelectionGroup(audible.get());
    EXPECT_EQ(item->selectedMediaOptionInMediaSelectionGroup(audible.get()), french);
    // No option has the language "lab", so the item goes back to the default; having criteria that
    // match nothing does not mean having no audio.
    player->setMediaSelectionCriteriaForMediaCharacteristic(
        pf::make<PFMediaSelectionCriteria>(std::vector<std::string>{"lab"}, std::vector<std::string>{}), PFMediaCharacteristicAudible);
    EXPECT_EQ(item->selectedMediaOptionInMediaSelectionGroup(audible.get()), english);
    // Passing null removes the criteria; the getter then gives null and the default stays
    // selected.
    player->setMediaSelectionCriteriaForMediaCharacteristic(nullptr, PFMediaCharacteristicAudible);
    EXPECT_FALSE(player->mediaSelectionCriteriaForMediaCharacteristic(PFMediaCharacteristicAudible));
    EXPECT_EQ(item->selectedMediaOptionInMediaSelectionGroup(audible.get()), english);
}

TEST(PFMediaSelection, AMasterPlaylistsDataTagsWithAValueBecomeMetadataItemsOfTheAsset) {
    vtest::TestRoot root;
    std::string folder = root.path() + "/hls";
    ASSERT_TRUE(pf::createDirectory(folder, true));
    ASSERT_FALSE(vtest::TestMedia::hls(folder, 2).empty());
    // Of the three data tags one becomes an item. The second has a URI in place of a value and the
    // third has no id, and both are passed over without failing the playlist.
    ASSERT_TRUE(pf::writeFileAtomically(folder + "/master.m3u8",
                                        std::string("#EXTM3U\n"
                                                    "#EXT-X-SESSION-DATA:DATA-ID=\"com.zelto.hls.pre-roll.count\",VALUE=\"2\"\n"
                                                    "#EXT-X-SESSION-DATA:DATA-ID=\"com.zelto.hls.chapters\",URI=\"c.json\"\n"
                                                    "#EXT-X-SESSION-DATA:VALUE=\"no id\"\n"
                                                    "#EXT-X-STREAM-INF:BANDWIDTH=800000\nmedia.m3u8\n")));
    vtest::MediaFileServer server(folder);
    auto asset = PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString(server.url("/master.m3u8")));
    bool loaded = false;
    asset->loadValuesAsynchronouslyForKeysCompletionHandler({"metadata"}, [&] { loaded = true; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return loaded; }));
    auto items = PFMetadataItem::itemsOfValue(asset->metadata());
    ASSERT_EQ(items.size(), 1u);
    const auto& item = items[0];
    EXPECT_EQ(item->key(), pf::Value("com.zelto.hls.pre-roll.count"));
    EXPECT_EQ(item->keySpace(), PFMetadataKeySpaceSessionData);
    // The identifier is the key space, a slash and the key.
    EXPECT_EQ(item->identifier(), "org.hls.session-data/com.zelto.hls.pre-roll.count");
    EXPECT_NE(item->statusOfValueForKeyError("value"), PFKeyValueStatusLoaded);  // loaded when asked for
    // Atomic because the completion may set it on another thread than the one that checks it.
    std::atomic<bool> valueLoaded = false;
    item->loadValuesAsynchronouslyForKeysCompletionHandler({"value"}, [&] { valueLoaded = true; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return valueLoaded.load(); }));
    EXPECT_EQ(item->stringValue(), "2");
}

namespace {

// The served master playlist's asset once it has read its choices and ended its own loads; null
// when it does not get there.
pf::Ref<PFURLAsset> loadedMaster(const vtest::MediaFileServer& server) {
    // Opens a new asset for each call, so nothing an earlier one read is reused through the
    // object.
    auto asset = PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString(server.url("/master.m3u8")));
    bool loaded = false;
    asset->loadValuesAsynchronouslyForKeysCompletionHandler({"availableMediaCharacteristicsWithMediaSelectionOptions"},
                                                            [&] { loaded = true; });
    // The asset's own reading looks at every rendition; what an item fetches comes after.
    if (!vtest::runMainLoopUntil([&] { return loaded; }) || !PFURLAsset::waitUntilNoLoadsRunForTesting(std::chrono::seconds(30)))
        return nullptr;
    return asset;
}

// Serves a stream with English and French audio renditions and counts what a playing item fetches
// of each.
class PFMediaSelectionRenditions : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(vtest::TestMedia::hlsWithAudioRenditions(root.path(), 20).empty());
        // The cookie is stored before the first request, because TearDown expects it on every
        // request the server has seen, from the master playlist to the last segment.
        pf::HTTPCookieStorage::sharedHTTPCookieStorage()->setCookie(pf::HTTPCookie::cookieWithProperties(pf::Value::dictionary(
            {{pf::PFHTTPCookieName, "session"}, {pf::PFHTTPCookieValue, "abc"}, {pf::PFHTTPCookieDomain, "127.0.0.1"},
             {pf::PFHTTPCookiePath, "/"}})));
        asset = loadedMaster(server);
        ASSERT_TRUE(asset);
        // A probe's request can reach the server's records after the probe ended (a loaded machine
        // leaves its connection queued); only then does the count of the asset's own fetches stand.
        ASSERT_TRUE(server.waitUntilQuiet(std::chrono::seconds(30)));
        // Requests from this index on came after the asset's reading. It has to be taken after the
        // server has gone quiet, or a late probe would count as a fetch of the item.
        afterLoad = server.requests().size();
        audible = asset->mediaSelectionGroupForMediaCharacteristic(PFMediaCharacteristicAudible);
        ASSERT_TRUE(audible);
        // Fatal checks, since the tests use options()[0] and options()[1] without looking at the
        // size.
        ASSERT_EQ(names(audible->options()), (std::vector<std::string>{"English", "Français"}));
        ASSERT_EQ(audible->defaultOption(), audible->options()[0].get());
        EXPECT_EQ(audible->options()[1]->renditionURL(), server.url("/fr/media.m3u8"));
        EXPECT_EQ(audible->options()[1]->renditionGroupID(), "aud");
    }
    void TearDown() override {
        // Some tests may end before they have made a player. Emptying the queue lets go of the
        // item before the requests are examined.
        if (player) player->removeAllItems();
        for (const auto& r : server.requests())
            EXPECT_NE(r.header("Cookie").value_or("").find("session=abc"), std::string::npos) << r.target;
    }

    // An item of the asset playing, a second in; null when it does not get there.
    pf::Ref<PFPlayerItem> playSomeWayIn() {
        auto item = PFPlayerItem::playerItemWithAsset(asset);
        // The player is kept in the fixture and not in a local, so it goes on playing after this
        // function returns and TearDown can empty it.
        player = PFQueuePlayer::queuePlayerWithItems({item});
        player->play();
        // A second of progress is asked for besides readiness, so that the tests start from real
        // playback and can later tell going on from starting over.
        bool playing = vtest::runMainLoopUntil(
            [&] { return item->status() == PFPlayerItemStatusReadyToPlay && item->currentTime().seconds() >= 1; }, 30);
        return playing ? item : nullptr;
    }
    // Everything fetched since the asset's own reading, in order, for a failure's message.
    std::string fetchedAfterLoad() const {
        // A copy is taken once, since the server goes on recording while the text is put together.
        auto requests = server.requests();
        std::string text;
        for (size_t i = afterLoad; i < requests.size(); ++i) text += requests[i].target + "\n";
        return text;
    }
    // What the item fetched under `prefix` (segments only, or playlists too): from its first
    // reading of the master on, since a probe the asset gave up on can still reach the server
    // after the asset's loads ended.
    size_t requestsUnder(const std::string& prefix, bool segmentsOnly = false) const {
        auto requests = server.requests();
        // Moves forward to the first request for the master after afterLoad. If the list goes on
        // with "/fr/0.ts", "/master.m3u8", "/en/0.ts", the French entry is a late probe and is not
        // counted, while the English one is. With no such request the index runs to the end and
        // the count is 0.
        size_t first = afterLoad;
        while (first < requests.size() && requests[first].target.rfind("/master.m3u8", 0) != 0) ++first;
        size_t n = 0;
        // rfind with position 0 finds the prefix only at the start of the target, so a path that
        // contains it further on does not count.
        for (size_t i = first; i < requests.size(); ++i)
            if (requests[i].target.rfind(prefix, 0) == 0 && (!segmentsOnly || requests[i].target.find(".ts") != std::string::npos))
                ++n;
        return n;
    }

    vtest::TestRoot root;
    // Needs root.path(), so `root` has to be declared before it; members are set up in the order
    // of their declaration.
    vtest::MediaFileServer server{root.path()};
    size_t afterLoad = 0;
    pf::Ref<PFURLAsset> asset;
    pf::Ref<PFMediaSelectionGroup> audible;
    pf::Ref<PFQueuePlayer> player;
};

}  // namespace

TEST_F(PFMediaSelectionRenditions, ChoosingAnotherRenditionWhilePlayingMovesTheLoadsToItsPlaylist) {
    pf::Ref<PFPlayerItem> item = playSomeWayIn();
    ASSERT_TRUE(item);
    EXPECT_GE(requestsUnder("/en/", true), 1u);
    // Not even the French playlist has been asked for yet, so what is seen under /fr/ later is due
    // to the switch.
    EXPECT_EQ(requestsUnder("/fr/"), 0u);

    item->selectMediaOptionInMediaSelectionGroup(audible->options()[1], audible.get());
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return requestsUnder("/fr/", true) >= 1; }, 30));
    // The playlist is read once for the switch and not again for each segment.
    EXPECT_EQ(requestsUnder("/fr/media.m3u8"), 1u);
    // The counts are taken after the first French segment has arrived. The next line waits for one
    // more, and in that time the English count must stand still; taking them earlier could include
    // an English load that was still under way.
    size_t english = requestsUnder("/en/", true), french = requestsUnder("/fr/", true);
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return requestsUnder("/fr/", true) > french; }, 30));
    EXPECT_EQ(requestsUnder("/en/", true), english) << "the English rendition is no longer fetched";
    // Allows for a status that is unknown for a while during the switch, and then requires that it
    // ended well.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return item->status() != PFPlayerItemStatusUnknown; }, 30));
    EXPECT_EQ(item->status(), PFPlayerItemStatusReadyToPlay) << (item->error() ? item->error()->description() : "");
    EXPECT_EQ(item->selectedMediaOptionInMediaSelectionGroup(audible.get()), audible->options()[1]);
    EXPECT_GE(item->currentTime().seconds(), 1.0) << "on from where it was";
}

TEST_F(PFMediaSelectionRenditions, ASeekDuringTheSwitchIsWhereTheOtherRenditionGoesOn) {
    pf::Ref<PFPlayerItem> item = playSomeWayIn();
    ASSERT_TRUE(item);

    item->selectMediaOptionInMediaSelectionGroup(audible->options()[1], audible.get());
    // Shared with the completion, which could come after the wait has given up and this function
    // has returned. The optional tells "not called yet" from "called with false".
    auto outcome = std::make_shared<std::optional<bool>>();
    // Follows the selection without a turn of the main loop in between, so the seek arrives while
    // the switch is still to be carried out.
    item->seekToTimeCompletionHandler(pf::MediaTime::makeWithSeconds(8), [outcome](bool finished) { *outcome = finished; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return outcome->has_value(); }, 30));
    // The first star goes through the shared pointer, the second through the optional, which the
    // wait has made sure is filled.
    EXPECT_TRUE(**outcome);
    EXPECT_GE(item->currentTime().seconds(), 8.0) << "not back where playback was before the seek";
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return requestsUnder("/fr/", true) >= 1; }, 30));
    // Checked a second time once French segments are being fetched: a switch that put back the
    // position it had noted, about one second, would show here and not right after the seek.
    EXPECT_GE(item->currentTime().seconds(), 8.0);
    EXPECT_EQ(item->selectedMediaOptionInMediaSelectionGroup(audible.get()), audible->options()[1]);
}

TEST_F(PFMediaSelectionRenditions, APreferredRenditionPlaysFromTheStart) {
    auto item = PFPlayerItem::playerItemWithAsset(asset);
    // The player starts empty so that the criteria are in place before the item is inserted. If
    // the item were queued first, it could begin with the default and fetch English segments.
    player = PFQueuePlayer::queuePlayerWithItems({});
    player->setAppliesMediaSelectionCriteriaAutomatically(true);
    player->setMediaSelectionCriteriaForMediaCharacteristic(
        pf::make<PFMediaSelectionCriteria>(std::vector<std::string>{"fr"}, std::vector<std::string>{}), PFMediaCharacteristicAudible);
    player->insertItemAfterItem(item, nullptr);
    player->play();
    // Two segments show that the loads go on with French and that it was not a single probe.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return requestsUnder("/fr/", true) >= 2; }, 30));
    EXPECT_EQ(requestsUnder("/en/"), 0u) << fetchedAfterLoad();
}

TEST_F(PFMediaSelectionRenditions, ARenditionsPropertyListFindsItInAnotherReadingOfTheStream) {
    // A second asset of the same address has option objects of its own, so the property list has
    // to be matched by content and not by identity.
    auto again = PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString(server.url("/master.m3u8")));
    bool loaded = false;
    again->loadValuesAsynchronouslyForKeysCompletionHandler({"availableMediaCharacteristicsWithMediaSelectionOptions"},
                                                            [&] { loaded = true; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return loaded; }));
    pf::Value french = audible->options()[1]->propertyList();
    EXPECT_EQ(french["trackIndex"].intValue(), -1) << "a rendition the stream picks";

    pf::Value italian = french;
    italian.setObjectForKey("it", "languageTag");
    // Group and option are expected separately: the kind of media alone decides whether a group is
    // found, and the option within it may still be missing. An Italian list therefore gives the
    // audible group and no option.
    struct Case {
        const char* what;
        pf::Value list;
        bool groupFound;
        std::string option;  // the name of the option found, "" for none
    };
    const Case cases[] = {
        {"the French rendition", french, true, "Français"},
        {"only its kind and language", pf::Value::dictionary({{"mediaType", PFMediaTypeAudio}, {"languageTag", "fr"}}), true,
         "Français"},
        {"a language no rendition has", italian, true, ""},
        {"a key of no option", pf::Value::dictionary({{"mediaType", PFMediaTypeAudio}, {"codec", "ac-3"}}), true, ""},
        {"a kind the stream lacks", pf::Value::dictionary({{"mediaType", "sbtl"}, {"languageTag", "fr"}}), false, ""},
        {"no dictionary", pf::Value("fr"), false, ""},
    };
    for (const auto& c : cases) {
        // Starts out as the English option, so the "" cases also prove that the call resets it to
        // null, even when no group is found. Left untouched, it would give "English".
        pf::Ref<PFMediaSelectionOption> option = audible->options()[0];
        pf::Ref<PFMediaSelectionGroup> group = again->mediaSelectionGroupForPropertyListMediaSelectionOption(c.list, &option);
        EXPECT_EQ(bool(group), c.groupFound) << c.what;
        EXPECT_EQ(group ? group->characteristic() : "", c.groupFound ? PFMediaCharacteristicAudible : "") << c.what;
        EXPECT_EQ(option ? option->displayName() : "", c.option) << c.what;
    }
}

namespace {

// A video stream whose subtitles are only renditions of its master playlist.
class PFMediaSelectionSubtitleRenditions : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(vtest::TestMedia::hlsWithSubtitleRenditions(root.path(), 20).empty());
        asset = loadedMaster(server);
        ASSERT_TRUE(asset);
        legible = asset->mediaSelectionGroupForMediaCharacteristic(PFMediaCharacteristicLegible);
        ASSERT_TRUE(legible);
        ASSERT_EQ(names(legible->options()), (std::vector<std::string>{"English", "Français"}));
        EXPECT_FALSE(legible->defaultOption()) << "no rendition is the default: none shows unasked";
    }
    void TearDown() override {
        if (player) player->removeAllItems();
    }
    // Counts exact matches of the target over all requests since the server started, including
    // those of the asset's own reading. A count of 0 therefore means that nobody has asked for the
    // file.
    size_t fetched(const std::string& target) const {
        size_t n = 0;
        for (const auto& request : server.requests()) n += request.target == target;
        return n;
    }
    // Whether the item's stream has a subtitle track it draws.
    static bool drawsSubtitles(const PFPlayerItem& item) {
        // A subtitle track that is present but switched off does not count as drawn, so both
        // conditions are needed.
        for (const auto& track : item.tracks())
            if (track->assetTrack()->mediaType() == PFMediaTypeSubtitle && track->isEnabled()) return true;
        return false;
    }

    vtest::TestRoot root;
    // Serves the folder of `root`, which is why it comes after it in the class.
    vtest::MediaFileServer server{root.path()};
    pf::Ref<PFURLAsset> asset;
    pf::Ref<PFMediaSelectionGroup> legible;
    pf::Ref<PFQueuePlayer> player;
};

}  // namespace

TEST_F(PFMediaSelectionSubtitleRenditions, AChosenRenditionIsTheStreamsSubtitlesFromTheStartOrFromWherePlaybackIs) {
    auto item = PFPlayerItem::playerItemWithAsset(asset);
    // Chosen before the item enters a player, so the first loading already has to include the
    // French cues; the group has no default that would show any.
    item->selectMediaOptionInMediaSelectionGroup(legible->options()[1], legible.get());
    player = PFQueuePlayer::queuePlayerWithItems({item});
    player->play();
    ASSERT_TRUE(vtest::runMainLoopUntil(
        [&] { return item->status() == PFPlayerItemStatusReadyToPlay && item->currentTime().seconds() >= 1; }, 30))
        << (item->error() ? item->error()->description() : "");
    EXPECT_TRUE(drawsSubtitles(*item)) << "the French cues are the stream's subtitles";
    EXPECT_EQ(fetched("/fr/subs.vtt"), 1u);
    // Neither the asset's reading nor the item has touched the English cues, so the fetch awaited
    // further down can come only from the second choice.
    EXPECT_EQ(fetched("/en/subs.vtt"), 0u);

    item->selectMediaOptionInMediaSelectionGroup(legible->options()[0], legible.get());
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return fetched("/en/subs.vtt") >= 1; }, 30));
    // Counts requests of every kind, not segments alone. Waiting for more than one beyond it means
    // at least two further fetches after the English cues were asked for, so the stream did not
    // stop at the switch.
    const size_t segments = server.requests().size();
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return server.requests().size() > segments + 1; }, 30))
        << "the video goes on";
    EXPECT_EQ(item->status(), PFPlayerItemStatusReadyToPlay) << (item->error() ? item->error()->description() : "");
    EXPECT_EQ(item->selectedMediaOptionInMediaSelectionGroup(legible.get()), legible->options()[0]);
    // Playback was past one second before the switch; having started again from zero, it would
    // probably show less here.
    EXPECT_GE(item->currentTime().seconds(), 1.0) << "on from where it was";
}
