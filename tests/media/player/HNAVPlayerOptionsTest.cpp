// The system player's audio and subtitle options: the lists, the choosing rules, the channel's
// subtitle filter, the preferred audio criteria, sound-format changes and AC-3 pass-through.
#include "media/player/HNAVPlayer.h"

#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/HNAVPlayerStateMachineTypes.h"
#include "media/player/HNAVPlaylist.h"
#include "media/player/KRXApplyPreferredAudioSelectionCriteria.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "platform/media/PFMediaSelectionGroup.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXAudioOption.h"
#include "platform/services/KRXSubtitleOption.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/core/foundation/GXStateMachine.h"
#include "ui/core/foundation/KRXSettingsFacadeInterface.h"

#include "tests/media/doubles/HNAVPlayerEngineSupport.h"
#include "tests/media/doubles/KeyLoadingAsset.h"
#include "tests/support/TestRoot.h"
#include "tests/support/media/FakeMediaPipeline.h"
#include "tests/support/media/MediaFileServer.h"
#include "tests/support/media/TestMedia.h"

#include <gtest/gtest.h>

namespace S = HNAVState;
namespace E = HNAVEvent;
using namespace enginetest;

namespace {

// The real player, noting its chapter rebuilds and its delayed events.
class OptionsPlayer final : public HNAVPlayer {
public:
    using HNAVPlayer::_currentItemRef;
    using HNAVPlayer::_playerRef;
    using HNAVPlayer::_setPlayerItem;
    // This override and the next count the call and then run the real work, so the player behaves
    // as it would without them.
    void _updateChapters() override {
        ++chapterUpdates;
        HNAVPlayer::_updateChapters();
    }
    // What a handled route change does.
    void _updateSelectedAudioOptionAndSelectableAudioOptionsForRouteChange() override {
        ++routeChangeUpdates;
        HNAVPlayer::_updateSelectedAudioOptionAndSelectableAudioOptionsForRouteChange();
    }
    // The plain post goes through the one with user info.
    void _postDelayedEventWithContextUserInfo(const std::string& event, const pf::Value& context,
                                              const pf::Value& userInfo) override {
        // An event is noted under its name, with a mark added when its user info carries the flag,
        // so a pause caused by a sound-format change differs from an ordinary one in the list.
        delayed.push_back(event + (userInfo["FormatsChanged"].boolValue() ? " {FormatsChanged}" : ""));
        HNAVPlayer::_postDelayedEventWithContextUserInfo(event, context, userInfo);
    }
    int chapterUpdates = 0;
    int routeChangeUpdates = 0;
    // In the order of posting, which the sound-format test compares as well as the contents.
    std::vector<std::string> delayed;
};

// A movie that reports video content, for the test in which a sound format changes while a video
// plays.
class VideoAsset final : public GXBaseMediaAsset {
public:
    explicit VideoAsset(std::string u) : GXBaseMediaAsset(nullptr), url(std::move(u)) {}
    std::optional<std::string> assetID() const override { return std::string("video"); }
    std::optional<std::string> mediaURL() const override { return url; }
    pf::Ref<GXMediaType> mediaType() const override { return GXMediaType::movie(); }
    bool hasVideoContent() const override { return true; }
    std::string url;
};

// Counts one notification of one sender.
class Count {
public:
    Count(const char* name, const pf::Object* sender) {
        // The block holds the address of this object, so a Count must stay where it was made and
        // must not be copied. The destructor takes the observer away before that address goes
        // stale.
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            name, sender, nullptr, [this](pf::Notification*) { ++n; });
    }
    ~Count() { pf::NotificationCenter::defaultCenter()->removeObserver(_token.get()); }
    int n = 0;

private:
    pf::Ref<pf::Object> _token;
};

// Lists are compared by their options' descriptions, in order, so a failure prints readable names
// and a changed order fails too.
std::vector<std::string> texts(const std::vector<pf::Ref<pf::Object>>& options) {
    std::vector<std::string> found;
    for (const auto& option : options) found.push_back(option->description());
    return found;
}

pf::Ref<PFMediaSelectionOption> rendition(const char* type, const char* language, const char* name,
                                          std::vector<std::string> characteristics = {}) {
    // The kind's own characteristic goes in front of those passed in. A type other than audio
    // counts as legible: a subtitle given {X} ends up with {legible, X}. The type is turned into a
    // string first so that its text is compared, not its pointer.
    characteristics.insert(characteristics.begin(),
                           std::string(type) == PFMediaTypeAudio ? PFMediaCharacteristicAudible : PFMediaCharacteristicLegible);
    return pf::make<PFMediaSelectionOption>(type, language, name, std::move(characteristics), -1);
}

// An asset whose selection groups have loaded.
pf::Ref<KeyLoadingAsset> assetWithGroups(std::vector<pf::Ref<PFMediaSelectionGroup>> groups) {
    auto asset = pf::make<KeyLoadingAsset>();
    for (auto& group : groups) {
        asset->values.characteristics.append(group->characteristic());
        asset->values.selectionGroups[group->characteristic()] = std::move(group);
    }
    // The values are filled in before the load is asked for and finished, so the key counts as
    // loaded as soon as the asset is handed out. An empty `groups` gives an asset that has loaded
    // but offers no choices.
    asset->loadValuesAsynchronouslyForKeysCompletionHandler({"availableMediaCharacteristicsWithMediaSelectionOptions"}, [] {});
    asset->finishLoadingKeys();
    return asset;
}

// The real settings facade over the test's box root, where the player looks for it.
class HNAVPlayerOptionsTest : public testing::Test {
protected:
    HNAVPlayerOptionsTest() {
        // A constructor's body runs after its members are made, so the player already exists when
        // the facade becomes the shared one; the player's own construction cannot count on finding
        // it.
        KRXSettingsFacadeInterface::setShared(facade.get());
        drain();  // the facade's first-run subtitle mode
    }
    ~HNAVPlayerOptionsTest() override {
        // The shared facade was set from a plain pointer, so it is cleared while the member still
        // lives. The audio session is shared by the whole process, so its AC-3 switch and test
        // override are put back, or the next test would start with them.
        KRXSettingsFacadeInterface::setShared(nullptr);
        pf::AudioSession::sharedInstance()->setAC3Enabled(false);
        pf::AudioSession::sharedInstance()->setOutputAcceptsAC3ForTesting(std::nullopt);
    }

    // `asset` cued on the real engine, until its loaded item has built its lists.
    void cue(const pf::IRef<GXMediaAsset>& asset) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // own checks still run afterwards.
        pf::Ref<pf::Error> error;
        ASSERT_TRUE(player->setMediaAtIndexInTrackList(0, {asset}, &error));
        ASSERT_TRUE(player->cueMediaWithError(&error));
        // Even media without subtitles lists Off, so a list that is no longer empty shows that the
        // options have been built. This works only from an empty list, as on a fresh player;
        // cueing a second time would find the old list and return at once.
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !player->subtitleOptions().empty(); }, 30));
        drain();
    }

    // An item of the fake backend over `asset`, ready, handed to the player.
    pf::Ref<PFPlayerItem> fakeReadyItem(vtest::FakeMediaPipeline::Install& fakes, const pf::Ref<PFAsset>& asset,
                                        std::vector<pf::MediaTrackInfo> tracks = {}) {
        auto item = PFPlayerItem::playerItemWithAsset(asset);
        auto queue = PFQueuePlayer::queuePlayerWithItems({item});
        // The newest fake is taken to belong to this item, so nothing else that makes a pipeline
        // may come between the item's making and this line.
        fakes.made().back()->becomeReady(pf::MediaTime::makeWithSeconds(60), std::move(tracks));
        // The fields are set directly and nothing is cued, so a test that needs the subtitle list
        // calls _updateSubtitleOptions() itself afterwards.
        player->_playerRef = queue;
        player->_setPlayerItem(item);
        return item;
    }

    // The order of these members matters. The root is there before the facade that works over it,
    // and the doubles for speakers and device are in place before the player is made; they go in
    // the reverse order.
    vtest::TestRoot root;
    pf::Ref<KRXSettingsFacade> facade = pf::make<KRXSettingsFacade>(KRXSettingsFacade::IndependentInstance{});
    RecordingSpeakers speakers;
    RecordingDeviceManager device;
    pf::Ref<OptionsPlayer> player = HNAVPlayer::make<OptionsPlayer>();
};

}  // namespace

TEST_F(HNAVPlayerOptionsTest, AFileWithChoicesListsItsOptionsAndChoosingMovesTheItemAndTheSettings) {
    ASSERT_NE(vtest::TestMedia::mkvWithChoices(root.path(), "choices.mkv"), "");
    vtest::MediaFileServer server(root.path());
    // Off and automatic are compared directly with these two. Options built from a rendition are
    // compared with isEqual(), because another object can stand for the same rendition, as the
    // KRXAudioOption made further down does.
    const pf::Ref<pf::Object> off(KRXSubtitleOption::offSubtitleOption()), automatic(KRXSubtitleOption::autoSubtitleOption());
    EXPECT_TRUE(player->subtitleOptions().empty());
    // Before any media the two selections differ: the subtitle choice reads as off, while the
    // audio choice is null and has to be tested before use.
    EXPECT_EQ(player->selectedSubtitleOption(), off);
    EXPECT_FALSE(player->selectedAudioOption());

    cue(pf::make<EngineAsset>(server.url("/choices.mkv"), GXMediaType::movie()));
    // The subtitle rendition is named by its language, which the file's reading does not always
    // learn in time (its tags may come after the reader has answered).
    ASSERT_EQ(player->subtitleOptions().size(), 3u);
    EXPECT_EQ(player->subtitleOptions()[0], off);
    EXPECT_EQ(player->subtitleOptions()[1], automatic);
    auto english = pf::dynamicCast<KRXSubtitleOption>(player->subtitleOptions()[2]);
    ASSERT_TRUE(english && english->mediaSelectionOption());
    EXPECT_EQ(texts(player->audioOptions()), (std::vector<std::string>{"English", "French"}));
    // Stops the test before the list is indexed here and again for the French choice below.
    ASSERT_EQ(player->audioOptions().size(), 2u);
    EXPECT_TRUE(player->selectedAudioOption()->isEqual(*player->audioOptions()[0]));

    // Off writes the forced-only mode once; automatic leaves the mode alone.
    facade->setSubtitleRenderMode(1);
    // Lets the notice of the mode just set go out before the counters exist, so they count only
    // what the choices cause.
    drain();
    Count settingsNotices(KRXSettingsFacadeSubtitleSettingsChangedNotification, facade.get());
    Count subtitleChoices(GXMediaPlayerSelectedSubtitleOptionChanged, player.get());
    // Choosing a rendition announces the choice but must not touch the settings: the settings
    // count is still expected to be 1 after the off that follows.
    player->setSelectedSubtitleOption(player->subtitleOptions()[2]);
    drain();
    EXPECT_TRUE(player->selectedSubtitleOption()->isEqual(*player->subtitleOptions()[2]));
    EXPECT_EQ(subtitleChoices.n, 1);
    player->setSelectedSubtitleOption(off);
    drain();
    EXPECT_EQ(facade->subtitleRenderMode(), 0);
    EXPECT_EQ(settingsNotices.n, 1);
    EXPECT_EQ(subtitleChoices.n, 2);
    EXPECT_TRUE(player->selectedSubtitleOption()->isEqual(*off));
    // The mode is already 0 from the first off, so there is nothing to write.
    player->setSelectedSubtitleOption(off);
    drain();
    EXPECT_EQ(settingsNotices.n, 1) << "a second off writes nothing";
    // Set to a value that off would overwrite with 0, so finding 2 afterwards shows that automatic
    // wrote nothing.
    facade->setSubtitleRenderMode(2);
    drain();
    player->setSelectedSubtitleOption(automatic);
    drain();
    EXPECT_EQ(facade->subtitleRenderMode(), 2);

    // French audio: the item plays it, the chapters follow and the choice is announced once.
    Count audioChoices(GXMediaPlayerSelectedAudioOptionChanged, player.get());
    // The chapters have already been rebuilt while cueing, so only the difference from here is
    // checked.
    int rebuilt = player->chapterUpdates;
    pf::Ref<pf::Object> french = player->audioOptions()[1];
    player->setSelectedAudioOption(french);
    drain();
    EXPECT_TRUE(player->selectedAudioOption()->isEqual(*french));
    EXPECT_EQ(player->chapterUpdates, rebuilt + 1);
    EXPECT_EQ(audioChoices.n, 1);
    // A new option object around the rendition already playing is no change, so it must not be
    // announced. This holds only if the player compares renditions and not the option objects.
    player->setSelectedAudioOption(pf::make<KRXAudioOption>(
        static_cast<KRXAudioOption*>(french.get())->mediaSelectionOption()));  // the same rendition
    drain();
    EXPECT_EQ(audioChoices.n, 1);

    // AAC is not passed through.
    player->setAC3Enabled(true);
    EXPECT_FALSE(pf::AudioSession::sharedInstance()->isAC3Enabled());

    // A filter that empties the list chooses off: the mode is written once and nothing loops.
    player->setSelectedSubtitleOption(player->subtitleOptions()[2]);
    drain();
    // Counted from here because setting the mode to 2 above gave a notice of its own. The mode is
    // still 2, so the off chosen by the filter has exactly one change to write, 2 to 0.
    int before = settingsNotices.n;
    player->setSubtitleOptionFilter([](const pf::Ref<pf::Object>&) { return false; });
    // Several rounds give a loop time to show itself: if the written mode led to a new choice and
    // that to another write, the count would pass `before + 1`.
    for (int i = 0; i < 5; ++i) drain();
    EXPECT_TRUE(player->subtitleOptions().empty());
    // Off is the choice even though the list does not contain it, so a selected option need not be
    // found among the listed ones.
    EXPECT_EQ(player->selectedSubtitleOption(), off);
    EXPECT_EQ(facade->subtitleRenderMode(), 0);
    EXPECT_EQ(settingsNotices.n, before + 1);
}

TEST_F(HNAVPlayerOptionsTest, TheChannelsFilterNarrowsTheListAndKeepsTheChoiceInsideIt) {
    vtest::FakeMediaPipeline::Install fakes;
    // The positions are used below: index 3, Deutsch, is the rendition showing before each filter,
    // and index 0 comes back in the group with forced subtitles.
    std::vector<pf::Ref<PFMediaSelectionOption>> subtitles = {
        rendition(PFMediaTypeSubtitle, "en", "English"),
        rendition(PFMediaTypeSubtitle, "fr", "Français"),
        rendition(PFMediaTypeSubtitle, "fr", "Français SDH",
                  {PFMediaCharacteristicTranscribesSpokenDialogForAccessibility,
                   PFMediaCharacteristicDescribesMusicAndSoundForAccessibility}),
        rendition(PFMediaTypeSubtitle, "de", "Deutsch"),
    };
    auto legible = pf::make<PFMediaSelectionGroup>(PFMediaCharacteristicLegible, subtitles, nullptr, true);
    pf::Ref<PFPlayerItem> item;
    // Before an item is ready there is nothing to filter or choose.
    player->setSubtitleOptionFilter([](const pf::Ref<pf::Object>&) { return true; });
    EXPECT_TRUE(player->subtitleOptions().empty());

    // The names are copied into the returned filter, because the player keeps the filter after the
    // vector passed in here is gone.
    auto keep = [](std::vector<std::string> names) {
        return [names](const pf::Ref<pf::Object>& option) {
            return std::find(names.begin(), names.end(), option->description()) != names.end();
        };
    };
    // The table spells out the choosing rule. A choice that is still listed stays. Otherwise the
    // first rendition in the default language is taken, Français before Français SDH; if that
    // language is set but not listed, the first entry. Without a default language off is chosen
    // when it is listed, else the first entry. An empty list gives off.
    struct {
        const char* name;
        std::vector<std::string> kept;  // empty: no filter
        std::optional<std::string> defaultLanguage;
        // In the group's order, not the filter's: keeping {Français SDH, English} shows English
        // first. Auto is listed only when the filter drops nothing: the "French by default" filter
        // keeps it by name, yet the list goes from Off straight to English.
        std::vector<std::string> shown;
        const char* chosen;
    } cases[] = {
        {"no filter", {}, std::nullopt, {"Off", "Auto", "English", "Français", "Français SDH", "Deutsch"}, "Deutsch"},
        {"keeps everything", {"Off", "Auto", "English", "Français", "Français SDH", "Deutsch"}, std::string("fr"),
         {"Off", "Auto", "English", "Français", "Français SDH", "Deutsch"}, "Deutsch"},
        {"keeps the choice", {"English", "Deutsch"}, std::string("fr"), {"English", "Deutsch"}, "Deutsch"},
        {"French by default", {"Off", "Auto", "English", "Français", "Français SDH"}, std::string("fr"),
         {"Off", "English", "Français", "Français SDH"}, "Français"},
        {"no French: the first", {"English"}, std::string("fr"), {"English"}, "English"},
        {"no default: off", {"Off", "English", "Français"}, std::nullopt, {"Off", "English", "Français"}, "Off"},
        {"no default, no off: the first", {"Français SDH", "English"}, std::nullopt, {"English", "Français SDH"}, "English"},
        {"nothing kept", {"none"}, std::string("fr"), {}, "Off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        facade->setDefaultSubtitleLanguage(c.defaultLanguage);
        // Takes away the previous case's filter, so that the list built for the new item is
        // complete before this case's filter narrows it.
        player->setSubtitleOptionFilter(nullptr);
        item = fakeReadyItem(fakes, assetWithGroups({legible}));
        player->_updateSubtitleOptions();
        // Selected on the item and not through the player, so the filter step has to read the
        // present choice back from the item.
        item->selectMediaOptionInMediaSelectionGroup(subtitles[3], legible.get());  // German showing
        // An empty `kept` becomes an empty function, which means no filter at all. To drop
        // everything, the "nothing kept" case names an option that does not exist.
        player->setSubtitleOptionFilter(c.kept.empty() ? GXMediaPlayer::SubtitleOptionFilter() : keep(c.kept));
        EXPECT_EQ(texts(player->subtitleOptions()), c.shown);
        EXPECT_EQ(player->selectedSubtitleOption()->description(), c.chosen);
    }

    // Forced-only subtitles read back as off carrying them, unless they are extra content.
    auto forced = rendition(PFMediaTypeSubtitle, "en", "English forced", {PFMediaCharacteristicContainsOnlyForcedSubtitles});
    // Forced-only like the one above, but also marked as auxiliary content, the one difference
    // that changes how it reads back.
    auto extra = rendition(PFMediaTypeSubtitle, "en", "Commentary",
                           {PFMediaCharacteristicContainsOnlyForcedSubtitles, PFMediaCharacteristicIsAuxiliaryContent});
    auto withForced = pf::make<PFMediaSelectionGroup>(
        PFMediaCharacteristicLegible, std::vector<pf::Ref<PFMediaSelectionOption>>{subtitles[0], forced, extra}, nullptr, true);
    player->setSubtitleOptionFilter(nullptr);
    item = fakeReadyItem(fakes, assetWithGroups({withForced}));
    player->_updateSubtitleOptions();
    // Neither forced-only rendition is offered in the list, although the item can still play both.
    EXPECT_EQ(texts(player->subtitleOptions()), (std::vector<std::string>{"Off", "Auto", "English"}));
    item->selectMediaOptionInMediaSelectionGroup(forced, withForced.get());
    auto shown = pf::dynamicCast<KRXSubtitleOption>(player->selectedSubtitleOption());
    ASSERT_TRUE(shown);
    // The option returned carries the forced rendition, so isOff() is asked here instead of
    // comparing it with the plain off option.
    EXPECT_TRUE(shown->isOff());
    EXPECT_EQ(shown->mediaSelectionOption(), forced);
    item->selectMediaOptionInMediaSelectionGroup(extra, withForced.get());
    // The commentary reads back as itself, even though the list above does not offer it.
    EXPECT_EQ(player->selectedSubtitleOption()->description(), "Commentary");

    // Without subtitles: off alone.
    item = fakeReadyItem(fakes, assetWithGroups({}));
    // With no rendition to pick from, Auto is left out as well.
    player->_updateSubtitleOptions();
    EXPECT_EQ(texts(player->subtitleOptions()), std::vector<std::string>{"Off"});
}

TEST_F(HNAVPlayerOptionsTest, PreferredAudioCriteriaFollowTheLanguageDescriptionsAndSurroundSettings) {
    const std::string surround = PFMediaCharacteristicContainsSurroundSound;
    const std::string descriptions = PFMediaCharacteristicDescribesVideoForAccessibility;
    const std::string main = PFMediaCharacteristicIsMainProgramContent;
    // A programme whose default rendition is English, with a French main-program rendition and a
    // German one that is not.
    std::vector<pf::Ref<PFMediaSelectionOption>> audio = {
        rendition(PFMediaTypeAudio, "en-GB", "English", {main}),
        rendition(PFMediaTypeAudio, "fr", "Français", {main}),
        rendition(PFMediaTypeAudio, "de", "Deutsch"),
    };
    // The default rendition is the first one, en-GB. The Duzuraz cases turn on it, since what they
    // protect is that this rendition goes on playing.
    auto audible = pf::make<PFMediaSelectionGroup>(PFMediaCharacteristicAudible, audio, audio[0], false);
    auto asset = assetWithGroups({audible});
    // Ordinarily the languages are the user's, if set, followed by the system's. Duzuraz media
    // with neither a chosen language nor descriptions gets no criteria, except when a main-program
    // rendition other than the default is in the system language. With the system in French,
    // audio[1] is such a rendition, so the criteria ask for "lab". German has a rendition too, but
    // it is no main program, and English is the default itself.
    struct {
        const char* name;
        std::optional<std::string> audioLanguage;
        bool descriptions;
        // In the table 1 adds the surround characteristic and 0 leaves it out, for Duzuraz media
        // as for the rest.
        int32_t format;
        bool duzuraz, withAsset;
        const char* system;
        std::optional<std::vector<std::string>> languages;  // none: no criteria
        // Compared in order: surround comes before descriptions when both apply.
        std::vector<std::string> characteristics;
    } cases[] = {
        {"the system language", std::nullopt, false, 0, false, true, "en", {{"en"}}, {}},
        {"the user's language first", std::string("fr"), false, 0, false, true, "en", {{"fr", "en"}}, {}},
        {"descriptions and surround", std::nullopt, true, 1, false, true, "de", {{"de"}}, {surround, descriptions}},
        {"Duzuraz in the system language", std::nullopt, false, 0, true, true, "en", std::nullopt, {}},
        {"Duzuraz with a rendition in the system language", std::nullopt, false, 1, true, true, "fr", {{"lab"}}, {surround}},
        {"Duzuraz whose other rendition is no main program", std::nullopt, false, 0, true, true, "de", std::nullopt, {}},
        {"Duzuraz without an asset", std::nullopt, false, 0, true, false, "fr", std::nullopt, {}},
        {"Duzuraz and a chosen language", std::string("fr"), false, 0, true, true, "en", {{"fr", "en"}}, {}},
        {"Duzuraz and descriptions", std::nullopt, true, 0, true, true, "en", {{"en"}}, {descriptions}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        facade->setDefaultAudioLanguage(c.audioLanguage);
        facade->setPreferVideoDescriptions(c.descriptions);
        device.preferredFormat = c.format;
        ASSERT_TRUE(pf::setSystemLanguage(c.system));
        // A new queue player for each case, given criteria that no case expects. If none apply
        // they must be gone, and a function that merely did nothing would leave "xx" behind.
        auto queue = PFQueuePlayer::queuePlayerWithItems({});
        queue->setMediaSelectionCriteriaForMediaCharacteristic(
            pf::make<PFMediaSelectionCriteria>(std::vector<std::string>{"xx"}, std::vector<std::string>{}),
            PFMediaCharacteristicAudible);  // cleared when none apply
        KRXApplyPreferredAudioSelectionCriteria(queue.get(), c.duzuraz, c.withAsset ? asset.get() : nullptr);
        pf::Ref<PFMediaSelectionCriteria> criteria = queue->mediaSelectionCriteriaForMediaCharacteristic(PFMediaCharacteristicAudible);
        ASSERT_EQ(bool(criteria), bool(c.languages));
        // Both sides are empty here, as the assertion above has made sure, so there is nothing
        // further to compare or to dereference.
        if (!criteria) continue;
        EXPECT_EQ(criteria->preferredLanguages(), *c.languages);
        EXPECT_EQ(criteria->preferredMediaCharacteristics(), c.characteristics);
    }

    // "lab" matches no rendition: an item of that player keeps the default one.
    vtest::FakeMediaPipeline::Install fakes;
    // The last case of the table left the descriptions setting on, which would add a
    // characteristic to the criteria below.
    facade->setDefaultAudioLanguage(std::nullopt);
    facade->setPreferVideoDescriptions(false);
    ASSERT_TRUE(pf::setSystemLanguage("fr"));
    auto item = PFPlayerItem::playerItemWithAsset(asset);
    auto queue = PFQueuePlayer::queuePlayerWithItems({item});
    // With this on, the queue's criteria choose the rendition for the item; the test makes no
    // selection of its own.
    queue->setAppliesMediaSelectionCriteriaAutomatically(true);
    KRXApplyPreferredAudioSelectionCriteria(queue.get(), false, asset.get());
    EXPECT_EQ(item->selectedMediaOptionInMediaSelectionGroup(audible.get()), audio[1]) << "French, the system language";
    // The item is on French at this point, so the check shows more than criteria without effect:
    // "lab" fits nothing, and the item goes back to the default, audio[0].
    KRXApplyPreferredAudioSelectionCriteria(queue.get(), true, asset.get());
    EXPECT_EQ(item->selectedMediaOptionInMediaSelectionGroup(audible.get()), audio[0]);
}

TEST_F(HNAVPlayerOptionsTest, OnlyAC3AudioIsPassedThrough) {
    vtest::FakeMediaPipeline::Install fakes;
    auto session = pf::AudioSession::sharedInstance();
    for (const char* format : {"mp4a", "ac-3"}) {
        SCOPED_TRACE(format);
        // The session outlives each case, so it is switched off first; what the check sees then
        // comes from the player's answer alone.
        session->setAC3Enabled(false);
        // Each track is given by type, format and language. The video track is the same in both
        // cases, so only the audio format can make the difference.
        fakeReadyItem(fakes, assetWithGroups({}), {{PFMediaTypeAudio, format, "en"}, {PFMediaTypeVideo, "avc1", ""}});
        player->setAC3Enabled(true);
        EXPECT_EQ(session->isAC3Enabled(), std::string(format) == "ac-3");
    }
    // The loop ended with the AC-3 item and pass-through on, so switching it off here is a real
    // change.
    player->setAC3Enabled(false);
    EXPECT_FALSE(session->isAC3Enabled());
}

TEST_F(HNAVPlayerOptionsTest, ADifferentSoundFormatReportWhileAVideoPlaysPausesAndRedoesTheAudioChoice) {
    ASSERT_NE(vtest::TestMedia::mp4(root.path(), "video.mp4", 20), "");
    vtest::MediaFileServer server(root.path());
    auto session = pf::AudioSession::sharedInstance();
    // No report yet: AC-3 is refused before it is enabled.
    session->setOutputAcceptsAC3ForTesting(false);
    session->setAC3Enabled(true);
    cue(pf::make<VideoAsset>(server.url("/video.mp4")));
    pf::Ref<pf::Error> error;
    ASSERT_TRUE(player->setStateWithError(kGXMediaPlayerStatePlaying, &error));
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return player->playerState() == kGXMediaPlayerStatePlaying; }, 20));
    // Picks the two kinds of event this test is about out of everything the player has posted. The
    // pause is matched by its beginning, so one without the format mark is caught too and fails
    // the exact comparison at the end. The route change has to match as a whole.
    auto formatEvents = [&] {
        std::vector<std::string> found;
        for (const auto& event : player->delayed)
            if (event.rfind(E::Pause, 0) == 0 || event == E::ActiveAudioRouteChanged) found.push_back(event);
        return found;
    };

    session->setOutputAcceptsAC3ForTesting(true);  // the first report only records
    drain();
    EXPECT_TRUE(formatEvents().empty());
    speakers.alternate = true;  // the speakers, not the television, play it
    // This report does differ from the first, true to false, but with the alternate speakers
    // playing the sound the video must go on undisturbed.
    session->setOutputAcceptsAC3ForTesting(false);
    drain();
    EXPECT_TRUE(formatEvents().empty());
    // The next report is true, the same as the first. It counts as different only because the
    // false in between was recorded, although the player did not act on it.
    speakers.alternate = false;
    session->setOutputAcceptsAC3ForTesting(true);
    // Posting the route change is not handling it: wait until the paused player has redone its
    // audio choice, so that no change of this player is still on its way when the test ends.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return player->routeChangeUpdates > 0; }, 10));
    drain();
    // The pause has to come before the route change, and each exactly once; the two earlier
    // reports must have added nothing.
    EXPECT_EQ(formatEvents(), (std::vector<std::string>{std::string(E::Pause) + " {FormatsChanged}", E::ActiveAudioRouteChanged}));
    EXPECT_EQ(player->routeChangeUpdates, 1);
    // Redoing the audio choice does not resume the playback: the player is left paused.
    EXPECT_EQ(player->playerState(), kGXMediaPlayerStatePaused);
}

TEST_F(HNAVPlayerOptionsTest, AMasterPlaylistsAudioRenditionsAreListedAndTheDefaultAudioLanguageChoosesOne) {
    ASSERT_NE(vtest::TestMedia::hlsWithAudioRenditions(root.path(), 4), "");
    vtest::MediaFileServer server(root.path());
    // Set before cueing, because the rendition is chosen while the item loads, without any call to
    // setSelectedAudioOption().
    facade->setDefaultAudioLanguage(std::string("fr"));
    cue(pf::make<EngineAsset>(server.url("/master.m3u8"), GXMediaType::movie()));
    EXPECT_EQ(texts(player->audioOptions()), (std::vector<std::string>{"English", "Français"}));
    ASSERT_TRUE(player->selectedAudioOption());
    // English is listed first, so finding Français selected shows that the setting decided and not
    // the order of the list.
    EXPECT_EQ(player->selectedAudioOption()->description(), "Français");
    // The playlist offers no subtitles, but Off alone is enough to end the wait in cue().
    EXPECT_EQ(texts(player->subtitleOptions()), std::vector<std::string>{"Off"});
}
