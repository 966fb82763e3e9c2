/*
 * Checks both directions of the script's krx.player object against a player double. For calls into
 * the script, a test sets the double's item, time and states or posts notifications, and the
 * recorder script gathers the resulting calls in an array that json() reads back. For calls out of
 * the script, a statement runs and the test looks for its effect on the double or on the presented
 * controller, turning the main loop where the effect comes later. The recorder must run before the
 * first state change. The timed metadata tests add a value loader that blocks until it is
 * released.
 */
#include "channels/pages/KRXFeedEventGroupElement.h"
#include "channels/pages/KRXInterstitial.h"
#include "channels/pages/KRXVideoAsset.h"
#include "channels/script/KRXJSPlayer.h"
#include "media/model/GXChapterGroup.h"
#include "media/model/GXChapterGroupProvider.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "media/model/KRXInterstitialGroupProvider.h"
#include "media/playback-ui/GXTransportControl.h"
#include "platform/base/Error.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/media/PFAssetTrack.h"
#include "platform/media/PFMediaSelectionGroup.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/media/PFURLAsset.h"
#include "platform/services/KRXSubtitleOption.h"
#include "tests/channels/script/KRXJSPlayerTestSupport.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/support/media/MediaFileServer.h"
#include "tests/support/media/TestMedia.h"
#include "ui/core/foundation/ErrorGXAdditions.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

using namespace vtest;

namespace {

// A channel video whose breaks and event groups the test gives: one ad break over the first 30 s.
class BreakAsset final : public GXXMLMediaAsset, public GXChapterGroupProvider, public KRXInterstitialGroupProvider {
public:
    // The group's only break runs from 0 to 30, so gross time 100 becomes net time 70 and net 70
    // becomes gross 100.
    BreakAsset(const pf::Ref<pf::Object>& merchant, const pf::Ref<KRXFeedEventGroupElement>& pageGroup)
        : _group(pf::make<KRXInterstitialGroup>(pf::Value::dictionary(
              {{"interstitials", pf::Value::array({pf::Value::dictionary({{"start", 0}, {"end", 30}})})}}))) {
        // Without a merchant the asset would count as no channel's media, and the script would
        // hear nothing of its playback.
        setObjectForKey(pf::Value(merchant), "merchant");
        // The page's group first: the script still gets the dictionaries first.
        if (pageGroup) _chapterGroups.push_back(pf::make<GXChapterGroup>(pf::IRef<KRXFeedEventGroupElementInterface>(pageGroup)));
        _chapterGroups.push_back(pf::make<GXChapterGroup>(pf::Value::dictionary({{"title", "game"}})));
    }
    int32_t chapterGroupCount() const override { return int32_t(_chapterGroups.size()); }
    bool hasChapterGroupAtIndex(int32_t index) const override { return index >= 0 && index < chapterGroupCount(); }
    // An index below zero or past the end gives null instead of reading outside the vector.
    pf::Ref<GXChapterGroup> chapterGroupAtIndex(int32_t index) const override {
        return hasChapterGroupAtIndex(index) ? _chapterGroups[size_t(index)] : nullptr;
    }
    std::vector<pf::Ref<GXChapterGroup>> chapterGroups() const override { return _chapterGroups; }
    // Repeats the start of the break given to _group in the constructor; this list,
    // collapsedInterstitials() and that dictionary have to be changed together.
    std::vector<double> interstitials() const override { return {0}; }
    // Both conversions are left to _group, so they follow the dictionary from the constructor and
    // not the literal ranges returned here.
    double grossTimeForNetTime(double netTime) const override { return _group->grossTimeForNetTime(netTime); }
    double netTimeForGrossTime(double grossTime) const override { return _group->netTimeForGrossTime(grossTime); }
    std::vector<KRXInterstitialRange> collapsedInterstitials() const override { return {{0, 30}}; }
    pf::Value netTimeChapters() const override { return {}; }
    // Drops its argument, so netTimeChapters() stays a null value whatever is set.
    void setNetTimeChapters(pf::Value) override {}

private:
    pf::Ref<KRXInterstitialGroup> _group;
    std::vector<pf::Ref<GXChapterGroup>> _chapterGroups;
};

// The script records every call of the player's functions in `calls`.
constexpr const char* kRecorder = R"(
var calls = [];
['willStartPlaying', 'playerStateChanged', 'didStopPlaying', 'playerWillStop', 'currentAssetChanged',
 'onStartBuffering', 'onBufferSufficientToPlay', 'onPlaybackError', 'onTimedMetadataChanged',
 'onTransportControlsDisplayed', 'onTransportControlsHidden', 'onQualityOfServiceReport', 'onStallDuringPlayback'].forEach(function (name) {
    krx.player[name] = function () { calls.push([name].concat(Array.prototype.slice.call(arguments))); };
});
)";

// Sets up one registered player, one script context with the recorder already running, and the
// native object behind krx.player. The tests share these through the protected members.
class KRXJSPlayerTest : public ScriptContextTest {
protected:
    // The order matters: the script player is installed before the context is made, and the player
    // class is registered before the manager is asked for its video player, which is then cast to
    // that class.
    KRXJSPlayerTest() {
        KRXInstallScriptPlayer();
        scope.manager->registerPlayerClass<ChannelVideoPlayer>();
        player = pf::dynamicCast<ChannelVideoPlayer>(scope.manager->videoPlayer());
        context = make(KRXJSContext::kKRXJSContextConfigurationApplication);
        // EXPECT is used here because GoogleTest's ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(run(context, kRecorder));
        native = nativePlayer(context);
        // The state machine need not be there as soon as the context is, so the main loop runs
        // until it is. The check of native makes a missing player fail the wait instead of being
        // dereferenced.
        EXPECT_TRUE(runMainUntil([&] { return native && native->playlistStateMachine(); }));
        ownVideo = videoOf(merchant);
    }

    // A script's video of the channel `owner` (the asset keeps its channel under "merchant").
    static pf::Ref<KRXVideoAsset> videoWith(const pf::Value& entries) {
        // The minimal description of a file video. It names no merchant, so an asset made with an
        // empty dictionary belongs to no channel.
        auto asset = pf::make<KRXVideoAsset>(pf::Value::dictionary(
            {{"media-asset", pf::Value::dictionary({{"type", "http-file"}, {"title", "clip"}})}}));
        // The caller's entries are set on the finished asset, beside "media-asset" and not inside
        // it.
        for (const auto& [key, value] : entries.dictionaryValue()) asset->setObjectForKey(value, key);
        return asset;
    }
    pf::IRef<GXMediaAsset> videoOf(const pf::Ref<pf::Object>& owner) {
        return videoWith(pf::Value::dictionary({{"merchant", pf::Value(owner)}}));
    }
    // Sets the item and list before the first state, because the state changes lead to the
    // script's calls and the current asset decides whether the script hears them.
    void playing(const pf::IRef<GXMediaAsset>& asset, std::initializer_list<int32_t> states) {
        player->item = asset;
        player->list = {asset};
        for (int32_t state : states) player->setStateWithError(state, nullptr);
    }

    // Declared first and so destroyed last, after the player, the context and the native object
    // that were made while it was in force.
    ManagerScope scope;
    pf::Ref<ChannelVideoPlayer> player;
    pf::Ref<KRXJSContext> context;
    pf::Ref<KRXJSPlayer> native;
    // Carries the fixture's own merchant, so playing it counts as playback of the script's
    // channel.
    pf::IRef<GXMediaAsset> ownVideo;
};

TEST_F(KRXJSPlayerTest, PlaybackOfTheChannelsMediaReachesTheScriptInOrder) {
    // The elapsed time comes back as the last argument of each playerStateChanged call, hence the
    // 4 throughout the expected text.
    player->elapsed = 4;
    playing(ownVideo, {kGXMediaPlayerStateLoading, kGXMediaPlayerStatePlaying, kGXMediaPlayerStatePaused,
                       kGXMediaPlayerStatePlaying});
    EXPECT_EQ(native->activePlayer(), player);
    // The second and third speeds of each direction are not reported; the first ones are.
    for (int32_t silent : {kGXMediaPlayerStateFastForwardLevel2, kGXMediaPlayerStateRewindLevel2,
                           kGXMediaPlayerStateSlowForwardLevel2})
        player->setStateWithError(silent, nullptr);
    // FastForwarding directly follows the second Playing in the expected calls, which shows that
    // the three silent states left no entry between them.
    player->setStateWithError(kGXMediaPlayerStateFastForwardLevel1, nullptr);
    player->setStateWithError(kGXMediaPlayerStateRewindLevel1, nullptr);
    player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    // Playing is entered twice but willStartPlaying appears once, ahead of Loading. didStopPlaying
    // comes after the Stopped state and carries no arguments.
    EXPECT_EQ(json(context, "calls"),
              "[[\"willStartPlaying\"],[\"playerStateChanged\",\"Loading\",4],[\"playerStateChanged\",\"Playing\",4],"
              "[\"playerStateChanged\",\"Paused\",4],[\"playerStateChanged\",\"Playing\",4],"
              "[\"playerStateChanged\",\"FastForwarding\",4],[\"playerStateChanged\",\"Rewinding\",4],"
              "[\"playerStateChanged\",\"Stopped\",4],[\"didStopPlaying\"]]");
    // Stopping also lets go of the active player and returns the state machine to its resting
    // state, ready for another playback.
    EXPECT_FALSE(native->activePlayer());
    EXPECT_EQ(*native->playlistStateMachine()->currentState(), "notPlaying");
}

TEST_F(KRXJSPlayerTest, AnotherChannelsMediaClearsThePlayerWithoutACall) {
    playing(ownVideo, {kGXMediaPlayerStatePlaying});
    // The same player object goes on with an asset of a different merchant, so it is the asset and
    // not the player that ends the channel's hold.
    playing(videoOf(makeScriptMerchant("other")), {kGXMediaPlayerStatePlaying});
    EXPECT_FALSE(native->activePlayer());
    // Had the player still been active, this would have added a Stopped state and a didStopPlaying
    // call.
    player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    // Media without a merchant is no channel's either.
    playing(videoWith(pf::Value::dictionary()), {kGXMediaPlayerStatePlaying});
    // Joins each call's name with its first argument, if there is one. Both entries stem from the
    // first playing() call; the foreign and the merchantless asset add none.
    EXPECT_EQ(json(context, "calls.map(function (c) { return c[0] + (c[1] || ''); })"),
              "[\"willStartPlaying\",\"playerStateChangedPlaying\"]");
}

TEST_F(KRXJSPlayerTest, WillStopNamesTheReason) {
    playing(ownVideo, {kGXMediaPlayerStatePlaying});
    player->elapsed = 12;
    // The number 9 and the missing reason both end as "other", so an unknown reason still reaches
    // the script.
    const std::pair<pf::Value, const char*> reasons[] = {
        {1, "error"}, {2, "playedToEnd"}, {3, "FFToEnd"}, {7, "stopped"}, {9, "other"}, {pf::Value(), "other"},
    };
    // The recorder's functions look up the global `calls` each time they run, so a new array drops
    // the start calls and collects what follows.
    ASSERT_TRUE(run(context, "calls = [];"));
    std::string expected = "[";
    for (const auto& [reason, name] : reasons) {
        pf::Value info = pf::Value::dictionary();
        // A null reason is left out altogether, so the last case posts a dictionary without the
        // key.
        if (!reason.isNull()) info.setObjectForKey(reason, GXMediaAssetChangeReasonKey);
        // Posting does not end the playback by itself: the player stays active, and six posts give
        // six calls.
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(GXMPWillStop, player.get(), info);
        // The comma is added once the text is longer than the opening bracket. The first round
        // yields [\"playerWillStop\",12,\"error\"] after it, without a comma.
        expected += std::string(expected.size() > 1 ? "," : "") + "[\"playerWillStop\",12,\"" + name + "\"]";
    }
    EXPECT_EQ(json(context, "calls"), expected + "]");
}

TEST_F(KRXJSPlayerTest, OtherNotificationsOfTheChannelsPlayback) {
    playing(ownVideo, {kGXMediaPlayerStatePlaying});
    ASSERT_TRUE(run(context, "calls = [];"));
    auto* center = pf::NotificationCenter::defaultCenter().get();
    // Of the user info, only the playhead location is handed on, as the number 33.
    center->postNotificationNameObjectUserInfo(GXMediaPlayerStartedBuffering, player.get(),
                                               pf::Value::dictionary({{GXMediaPlayerBufferingPlayheadLocationKey, 33}}));
    center->postNotificationNameObject(GXMediaPlayerBufferSufficientToPlay, player.get());
    center->postNotificationNameObjectUserInfo(
        GXMediaPlayerPlaybackError, player.get(),
        pf::Value::dictionary({{GXMediaPlayerPlaybackErrorErrorKey,
                                pf::Value(errorWithGXErrorWithDescriptionWithReasonAndSuggestion(1, std::nullopt, "gone", std::nullopt))}}));
    // An error notification without user info still calls the script, with null in place of the
    // reason.
    center->postNotificationNameObject(GXMediaPlayerPlaybackError, player.get());
    // Posted without a sender, so the player object cannot be what ties these two notifications to
    // the channel.
    center->postNotificationNameObjectUserInfo(TransportControlDisplayed, nullptr,
                                               pf::Value::dictionary({{"TransportControlAnimationDuration", 0.5}}));
    center->postNotificationNameObjectUserInfo(TransportControlHidden, nullptr,
                                               pf::Value::dictionary({{"TransportControlAnimationDuration", 0.25}}));
    // A report without its dictionary, and a stall while the video player is not the one shown, say nothing.
    center->postNotificationNameObject(GXMediaPlayerQualityOfServiceReport, player.get());
    // The inner dictionary reaches the script as a plain object; the outer key does not appear
    // there.
    center->postNotificationNameObjectUserInfo(GXMediaPlayerQualityOfServiceReport, player.get(),
                                               pf::Value::dictionary({{GXMediaQualityOfServiceReportKey,
                                                                       pf::Value::dictionary({{"bitrate", 800}})}}));
    center->postNotificationNameObject(GXMediaAssetStalledDuringPlaybackNotification, player.get());
    // The stall posted just before this had no presented player and is dropped. The time changes
    // to 7 before the next one, so the recorded 7 belongs to the second stall.
    scope.manager->presentPlayer(player);
    player->elapsed = 7;
    center->postNotificationNameObject(GXMediaAssetStalledDuringPlaybackNotification, player.get());
    EXPECT_EQ(json(context, "calls"),
              "[[\"onStartBuffering\",33],[\"onBufferSufficientToPlay\"],[\"onPlaybackError\",\"gone\"],"
              "[\"onPlaybackError\",null],[\"onTransportControlsDisplayed\",0.5],[\"onTransportControlsHidden\",0.25],"
              "[\"onQualityOfServiceReport\",{\"bitrate\":800}],[\"onStallDuringPlayback\",7]]");
}

TEST_F(KRXJSPlayerTest, ScriptArgumentsAreChecked) {
    // Each statement is paired with the exact message it raises, or "none" if it raises nothing. A
    // missing or null asset gets the short text, while a value of the wrong kind is also named.
    // playerSeekToTime checks the number of arguments but lets a string through.
    const std::pair<const char*, const char*> cases[] = {
        {"krx.player.stopWithReason('a')", "stopWithReason: at least 2 arguments required. 1 arguments passed"},
        {"krx.player.stopWithReason(1, 'b')", "stopWithReason: expected argument 1 to be string but got Number"},
        {"krx.player.stopWithReason('a', {})", "stopWithReason: expected argument 2 to be string but got Object"},
        {"krx.player.playerSeekToTime()", "playerSeekToTime: 1 argument required, 0 arguments passed"},
        {"krx.player.convertGrossToNetTime(1, 2)", "convertGrossToNetTime: 1 argument required, 2 arguments passed"},
        {"krx.player.convertNetToGrossTime()", "convertNetToGrossTime: 1 argument required, 0 arguments passed"},
        {"krx.player.changeToAsset()", "changeToAsset parameter expects a video asset Element"},
        {"krx.player.changeToAsset(null)", "changeToAsset parameter expects a video asset Element"},
        {"krx.player.changeToAsset({})", "changeToAsset parameter expects a video asset Element instead got (null)"},
        {"krx.player.changeToAsset(5)", "changeToAsset parameter expects a video asset Element instead got 5"},
        {"krx.player.subtitleTrackFilters = 5", "subtitleTrackFilters: expected argument 1 to be a dictionary but got Number"},
        {"krx.player.playerSeekToTime('soon')", "none"},
        {"krx.player.observeTimedMetadataKeys()", "none"},
    };
    // raisedBy returns its text as JSON, so the expected message is put in quotes.
    for (const auto& [statement, message] : cases) EXPECT_EQ(raisedBy(context, statement), std::string("\"") + message + "\"") << statement;
    // The trailing false is the result of delete: the events table cannot be removed from
    // krx.player.
    EXPECT_EQ(json(context, "[krx.player.events.SkipFwd, krx.player.states.FastForwarding, delete krx.player.events]"),
              "[\"SkipFwd\",\"FastForwarding\",false]");
    // Assigning to an entry throws nothing and changes nothing, so the script still reads the old
    // name.
    EXPECT_EQ(json(context, "(function(){ krx.player.events.Play = 'x'; return krx.player.events.Play; })()"), "\"Play\"");
}

TEST_F(KRXJSPlayerTest, StopWithReasonEndsThePresentationWithTheScriptsTexts) {
    playing(ownVideo, {kGXMediaPlayerStatePlaying});
    // The stop is delivered to the controller that presents the player, so there has to be one
    // before the script asks.
    scope.manager->presentPlayer(player);
    ASSERT_TRUE(scope.lastController());
    ASSERT_TRUE(run(context, "krx.player.stopWithReason('a', 'b')"));
    // The script call returns before the controller is told, so the main loop has to run until the
    // error is there.
    ASSERT_TRUE(runMainUntil([&] { return bool(scope.lastController()->stoppedWith); }));
    const pf::Ref<pf::Error>& error = scope.lastController()->stoppedWith;
    EXPECT_EQ(error->code(), 326);
    // The script's first text becomes the failure reason and its second the recovery suggestion.
    EXPECT_EQ(error->userInfo()[pf::PFLocalizedFailureReasonErrorKey].stringValue(), "a");
    EXPECT_EQ(error->userInfo()[PFLocalizedRecoverySuggestionErrorKey].stringValue(), "b");
}

TEST_F(KRXJSPlayerTest, SeeksAndTheOverlayReachThePresentedPlayer) {
    playing(ownVideo, {kGXMediaPlayerStatePlaying});
    scope.manager->presentPlayer(player);
    ASSERT_TRUE(scope.lastController());
    ASSERT_TRUE(run(context, "krx.player.playerSeekToTime(42);"));
    // The seek takes effect after the script statement has returned, so its result is awaited and
    // not read at once.
    ASSERT_TRUE(runMainUntil([&] { return player->elapsed == 42; }));
    // Without the script views' maker, only null acts.
    KRXJSPlayer::setOverlayViewMaker(nullptr);
    ASSERT_TRUE(run(context, "krx.player.overlay = {};"));
    EXPECT_FALSE(scope.lastController()->overlay.has_value());
    auto control = pf::make<GXControl>();
    // The maker returns a function that yields the control. Capturing by value holds a reference,
    // so the control lives as long as the maker or its result does.
    KRXJSPlayer::setOverlayViewMaker([control](JSContextRef, JSValueRef, JSValueRef*) -> KRXJSPlayer::OverlayControl {
        return [control] { return control; };
    });
    ASSERT_TRUE(run(context, "krx.player.overlay = {};"));
    ASSERT_TRUE(scope.lastController()->overlay.has_value());
    // The single control given for the overlay arrives as a list of one.
    EXPECT_EQ(scope.lastController()->overlay->size(), 1u);
    // Null clears the overlay even though a maker is set, and the maker is not needed for it.
    ASSERT_TRUE(run(context, "krx.player.overlay = null;"));
    EXPECT_FALSE(scope.lastController()->overlay.has_value());
    // The maker is static and would otherwise carry over into tests that run later in the same
    // process.
    KRXJSPlayer::setOverlayViewMaker(nullptr);
}

TEST_F(KRXJSPlayerTest, TimesConvertThroughTheCurrentAssetsBreaks) {
    // With no asset playing there are no breaks, so 100 comes back unchanged. JSON writes both NaN
    // and undefined as null inside an array, so this line cannot tell them apart; the check with
    // === further down can.
    EXPECT_EQ(json(context, "[krx.player.convertGrossToNetTime(100), krx.player.convertGrossToNetTime(NaN)]"), "[100,null]");
    pf::Ref<KRXXMLDocument> document;
    auto pageGroup = pf::dynamicCast<KRXFeedEventGroupElement>(
        pageElement("<eventGroup id=\"second\"><title>Second half</title></eventGroup>", merchant, document));
    ASSERT_TRUE(pageGroup);
    auto breaks = pf::make<BreakAsset>(merchant, pageGroup);
    playing(pf::IRef<GXMediaAsset>(breaks), {kGXMediaPlayerStatePlaying});
    // The break covers the first 30 s, so gross 100 gives 100 - 30 = 70 and net 70 gives 70 + 30 =
    // 100.
    EXPECT_EQ(json(context, "[krx.player.convertGrossToNetTime(100), krx.player.convertNetToGrossTime(70),"
                            " krx.player.convertGrossToNetTime(NaN) === undefined]"),
              "[70,100,true]");
    // The dictionary group comes first although it was added second, and the page's group is
    // handed over as its element, with attributes to read.
    EXPECT_EQ(json(context, "[krx.player.eventGroups.length, krx.player.eventGroups[0].title,"
                            " krx.player.eventGroups[1].getAttribute('id')]"),
              "[2,\"game\",\"second\"]");
    // A change of groups counts only from a video asset; from anything else it leaves none.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject("EventMediaAssetChapterGroupsChanged", breaks.get());
    // The conversion loses its breaks together with the groups: 100 now stays 100 where it gave 70
    // before.
    EXPECT_EQ(json(context, "[krx.player.eventGroups, krx.player.convertGrossToNetTime(100)]"), "[[],100]");
}

TEST_F(KRXJSPlayerTest, TheAssetPropertyIsThePageElementOfTheMedia) {
    pf::Ref<KRXXMLDocument> document;
    auto element = pf::dynamicCast<KRXFeedAudioAssetElement>(pageElement(
        "<httpFileAudioAsset id=\"song\"><mediaURL>http://127.0.0.1/a.mp3</mediaURL><title>A</title></httpFileAudioAsset>",
        merchant, document));
    ASSERT_TRUE(element);
    // The asset needs the merchant as well as the element, since only the channel's own media is
    // shown to the script.
    playing(pf::IRef<GXMediaAsset>(pf::make<ChannelAudioAsset>(element, merchant)), {kGXMediaPlayerStatePlaying});
    EXPECT_EQ(json(context, "[krx.player.asset.tagName, krx.player.asset.getAttribute('id')]"), "[\"httpFileAudioAsset\",\"song\"]");
}

TEST_F(KRXJSPlayerTest, SubtitleFiltersActOnTheActivePlayer) {
    playing(ownVideo, {kGXMediaPlayerStatePlaying});
    auto french = pf::make<KRXSubtitleOption>("Français", std::string("fr"));
    auto german = pf::make<KRXSubtitleOption>("Deutsch", std::string("de"));
    ASSERT_TRUE(run(context, "krx.player.subtitleTrackFilters = {};"));
    // filterSets counts how often a filter was set on the double. Waiting for the exact count
    // shows that this statement's filter has arrived and not an earlier one.
    ASSERT_TRUE(runMainUntil([&] { return player->filterSets == 1; }));
    ASSERT_TRUE(player->subtitleFilter);
    // An empty dictionary still allows the off option, but neither the automatic option nor a
    // language.
    EXPECT_TRUE(player->subtitleFilter(KRXSubtitleOption::offSubtitleOption()));
    EXPECT_FALSE(player->subtitleFilter(KRXSubtitleOption::autoSubtitleOption()));
    EXPECT_FALSE(player->subtitleFilter(french));
    // The number 3 among the languages raises no error, and 'fr' beside it still works.
    ASSERT_TRUE(run(context, "krx.player.subtitleTrackFilters = {languages: ['fr', 3], allowsOffOption: false};"));
    ASSERT_TRUE(runMainUntil([&] { return player->filterSets == 2; }));
    EXPECT_TRUE(player->subtitleFilter(french));
    EXPECT_FALSE(player->subtitleFilter(german));
    EXPECT_FALSE(player->subtitleFilter(KRXSubtitleOption::offSubtitleOption()));
    ASSERT_TRUE(run(context, "delete krx.player.subtitleTrackFilters;"));
    // Deleting the property counts as a third setting, this time with an empty function, which
    // lifts the filter.
    ASSERT_TRUE(runMainUntil([&] { return player->filterSets == 3; }));
    EXPECT_FALSE(player->subtitleFilter);
}

// The subtitle options of a master playlist as the platform reads them: three Portuguese tags,
// English, a rendition that names no language, and captions carried in the video stream, with
// and without a language.
TEST_F(KRXJSPlayerTest, SubtitleFiltersMatchWholeLanguageTagsAndLetUntaggedCaptionsThrough) {
    // The master playlist written below replaces only the top level; it points to media.m3u8 and
    // en/subs.m3u8, which this test does not write itself.
    ASSERT_FALSE(TestMedia::hlsWithSubtitleRenditions(root.path(), 4).empty());
    std::string master = "#EXTM3U\n";
    // An empty language leaves out the LANGUAGE attribute altogether. All five renditions share
    // one URI, because only their names and tags matter here.
    for (const auto& [language, name] : std::initializer_list<std::pair<const char*, const char*>>{
             {"pt-BR", "pt-BR"}, {"pt-PT", "pt-PT"}, {"pt", "pt"}, {"en", "en"}, {"", "untagged"}})
        master += std::string("#EXT-X-MEDIA:TYPE=SUBTITLES,GROUP-ID=\"subs\",NAME=\"") + name + "\"" +
                  (*language ? std::string(",LANGUAGE=\"") + language + "\"" : std::string()) + ",URI=\"en/subs.m3u8\"\n";
    master += "#EXT-X-MEDIA:TYPE=CLOSED-CAPTIONS,GROUP-ID=\"cc\",NAME=\"captions\",INSTREAM-ID=\"CC1\"\n"
              "#EXT-X-MEDIA:TYPE=CLOSED-CAPTIONS,GROUP-ID=\"cc\",NAME=\"es captions\",LANGUAGE=\"es\",INSTREAM-ID=\"CC3\"\n"
              "#EXT-X-STREAM-INF:BANDWIDTH=300000,CODECS=\"avc1.42e00a,mp4a.40.2\",SUBTITLES=\"subs\",CLOSED-CAPTIONS=\"cc\"\n"
              "media.m3u8\n";
    ASSERT_TRUE(pf::writeFileAtomically(root.path() + "/master.m3u8", master));
    MediaFileServer server(root.path());
    auto asset = PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString(server.url("/master.m3u8")));
    bool loaded = false;
    // The handler sets a local flag by reference, so the test must not go on to use the asset
    // until the wait below has seen it.
    asset->loadValuesAsynchronouslyForKeysCompletionHandler({"availableMediaCharacteristicsWithMediaSelectionOptions"},
                                                            [&] { loaded = true; });
    ASSERT_TRUE(runMainLoopUntil([&] { return loaded; }, 30));
    // The reading also looks at each rendition; the server must outlive those requests.
    ASSERT_TRUE(PFURLAsset::waitUntilNoLoadsRunForTesting(std::chrono::seconds(30)));
    pf::Ref<PFMediaSelectionGroup> legible = asset->mediaSelectionGroupForMediaCharacteristic(PFMediaCharacteristicLegible);
    ASSERT_TRUE(legible);
    // The options the player offers its pickers and hands the filter, by name.
    std::map<std::string, pf::Ref<KRXSubtitleOption>> options;
    for (const auto& rendition : KRXSubtitleOption::sortedMediaSelectionOptions(*legible, false))
        options[rendition->displayName()] = pf::make<KRXSubtitleOption>(rendition);
    // Five subtitle renditions and two caption entries make seven. The map is keyed by name, so
    // two options with the same name would show up here as a smaller count.
    ASSERT_EQ(options.size(), 7u);

    playing(ownVideo, {kGXMediaPlayerStatePlaying});
    // Tags match whole and without regard to case: 'pt' passes neither pt-BR nor pt-PT, while
    // 'PT-pt' passes pt-PT. The captions without a language pass every list, even the empty one,
    // but the untagged subtitle rendition passes none.
    struct Case {
        const char* languages;
        std::set<std::string> passing;
    } cases[] = {
        {"['pt-BR']", {"pt-BR", "captions"}},
        {"['pt']", {"pt", "captions"}},
        {"['PT-pt', 'en', 'es']", {"pt-PT", "en", "captions", "es captions"}},
        {"[]", {"captions"}},
    };
    int sets = player->filterSets;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.languages);
        ASSERT_TRUE(run(context, std::string("krx.player.subtitleTrackFilters = {languages: ") + c.languages + "};"));
        // Each case has to see one more setting than the last, or it could test the filter of the
        // case before it.
        ASSERT_TRUE(runMainUntil([&] { return player->filterSets == sets + 1; }));
        sets = player->filterSets;
        ASSERT_TRUE(player->subtitleFilter);
        std::set<std::string> passing;
        // Puts every option through the filter, so an option that passes wrongly fails the
        // comparison just as a missing one does.
        for (const auto& [name, option] : options)
            if (player->subtitleFilter(option)) passing.insert(name);
        EXPECT_EQ(passing, c.passing);
    }
}

TEST_F(KRXJSPlayerTest, CurrentItemReadsThePlaybackMetadata) {
    // Without a current item the property can still be read and gives null instead of raising an
    // error.
    EXPECT_EQ(json(context, "krx.player.currentItem.metricsData"), "null");
    pf::Value metadata = pf::Value::dictionary({{GXMediaAssetWatchedTime, 40}, {GXMediaAssetRatingTag, "PG"}});
    // The item is set without a state change or a merchant, so currentItem reads the player
    // directly and does not depend on the channel's active playback.
    player->item = videoWith(pf::Value::dictionary({{"playbackMetadata", metadata}}));
    player->length = 90;
    // The metadata is split up: the watched time goes to metricsData and the rating tag to
    // ratingsInfo. With no advisory entry, advisoryInfo is null.
    EXPECT_EQ(json(context, "[krx.player.currentItem.metricsData, krx.player.currentItem.duration,"
                            " krx.player.currentItem.ratingsInfo.ratingTag, krx.player.currentItem.advisoryInfo]"),
              "[{\"watchedTime\":40},90,\"PG\",null]");
}

// Timed metadata values, one of which never loads until the test lets it go.
class KRXJSPlayerTimedMetadataTest : public KRXJSPlayerTest {
protected:
    // Releases the loader first, so that a thread still waiting in it can finish; it uses this
    // object's mutex and condition. The clock is then reset for tests that installed a manual one.
    ~KRXJSPlayerTimedMetadataTest() override {
        release();
        pf::Clock::setCurrent(nullptr);
    }
    pf::Ref<PFMetadataItem> loaded(const char* key, const char* value) {
        return pf::make<PFMetadataItem>(pf::Value(key), "", pf::Value(value));
    }
    // The loader reports that it has been asked and then blocks its thread. Waiting on the
    // condition gives up the mutex, which lets waitUntilAsked() and release() take it meanwhile.
    pf::Ref<PFMetadataItem> stuck(const char* key) {
        return PFMetadataItem::metadataItemWithKeyKeySpaceValueLoader(pf::Value(key), "", [this]() -> pf::Value {
            std::unique_lock lock(mutex);
            asked = true;
            changed.notify_all();
            changed.wait(lock, [this] { return released; });
            return pf::Value("late");
        });
    }
    // Uses real time and not the manual clock, so a loader that is never called makes this return
    // false after ten seconds instead of hanging.
    bool waitUntilAsked() {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [this] { return asked; });
    }
    // The flag is never set back, so any stuck() value loaded after this returns "late" at once.
    void release() {
        std::lock_guard guard(mutex);
        released = true;
        changed.notify_all();
    }
    void post() {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMediaPlayerPeriodicMetadataChanged, player.get());
    }
    // Every job queued so far has run.
    void drain() { native->timedMetadataQueue()->sync([] {}); }

    // Guards asked and released, which the loader's thread and the test's thread both use.
    std::mutex mutex;
    std::condition_variable changed;
    bool asked = false, released = false;
};

TEST_F(KRXJSPlayerTimedMetadataTest, AValueThatNeverLoadsIsLeftOutAfterTenSeconds) {
    playing(ownVideo, {kGXMediaPlayerStatePlaying});
    ASSERT_TRUE(run(context, "calls = []; krx.player.observeTimedMetadataKeys('a');"));
    // Installed before post(), so the time limit of the load is measured on the clock that the
    // test moves.
    auto clock = pf::ManualClock::install();
    // Two loaded values of the observed key stand on either side of the stuck one, and the one
    // with key b is there to be filtered out.
    player->metadata = pf::Value::array({pf::Value(loaded("a", "one")), pf::Value(loaded("b", "skip")),
                                         pf::Value(stuck("a")), pf::Value(loaded("a", "three"))});
    post();
    // The clock may move only once the load is under way; moving it earlier could use up the time
    // before the wait begins.
    ASSERT_TRUE(waitUntilAsked());
    clock->advance(9.9);
    // At 9.9 s even "one", which was ready from the start, has not been delivered: the values are
    // sent together in one call.
    EXPECT_EQ(json(context, "calls"), "[]");
    // Brings the total to 10.1 s, just past the limit.
    clock->advance(0.2);
    drain();
    EXPECT_EQ(json(context, "calls"),
              "[[\"onTimedMetadataChanged\",{\"key\":\"a\",\"stringValue\":\"one\"},{\"key\":\"a\",\"stringValue\":\"three\"}]]");
}

TEST_F(KRXJSPlayerTimedMetadataTest, WillStopEndsObservationAndItsKeys) {
    playing(ownVideo, {kGXMediaPlayerStatePlaying});
    player->metadata = pf::Value::array({pf::Value(loaded("a", "one")), pf::Value(loaded("b", "two"))});
    // No key is observed yet, so this post must leave no trace in the calls compared at the end.
    post();
    drain();
    // The second call names no key and does not widen the first: the next post delivers only b.
    ASSERT_TRUE(run(context, "krx.player.observeTimedMetadataKeys('b'); krx.player.observeTimedMetadataKeys();"));
    post();
    drain();
    // A waiting job of a playback that stops calls nothing.
    player->metadata = pf::Value::array({pf::Value(stuck("b"))});
    post();
    // Makes sure the job is waiting inside the loader when the stop is posted, and not still in
    // the queue.
    ASSERT_TRUE(waitUntilAsked());
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPWillStop, player.get());
    drain();
    EXPECT_FALSE(native->shouldObserveTimedMetadata());
    // The stop has also forgotten key b, so observing without keys now lets both values through.
    ASSERT_TRUE(run(context, "krx.player.observeTimedMetadataKeys();"));
    player->metadata = pf::Value::array({pf::Value(loaded("a", "one")), pf::Value(loaded("b", "two"))});
    post();
    drain();
    // Keeps only the string values of each metadata call: ["two"] from before the stop and
    // ["one","two"] from after it. The first post and the interrupted job have no entry.
    EXPECT_EQ(json(context, "calls.filter(function (c) { return c[0] == 'onTimedMetadataChanged'; })"
                            ".map(function (c) { return c.slice(1).map(function (d) { return d.stringValue; }); })"),
              "[[\"two\"],[\"one\",\"two\"]]");
}

}  // namespace
