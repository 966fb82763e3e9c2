/*
 * Checks the object that stands between a media player and a channel's script. A channel is
 * started with a script that notes each call in arrays; a test then calls the delegate or posts a
 * player notification, and reads the arrays back as JSON. Seeks and events are questions the
 * caller waits on, while times, dates and picked tracks are sent without waiting, so the context
 * has to be drained before they are read. A delegate asks the script nothing until the list of
 * callbacks it defines has arrived, and most tests wait for that list first. The transport test
 * goes the other way and reads the active player through a manager double, with ad breaks taken
 * out of the times.
 */
#include "channels/script/KRXFeedMerchantPlayerDelegate.h"

#include "channels/pages/KRXInterstitial.h"
#include "channels/script/KRXFeedMerchant.h"
#include "channels/script/KRXJSContext.h"
#include "media/model/GXChapter.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/KRXInterstitialGroupProvider.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/PFAssetTrack.h"
#include "platform/media/PFMediaSelectionGroup.h"
#include "platform/services/KRXAudioOption.h"
#include "platform/services/KRXSubtitleOption.h"
#include "tests/media/doubles/OnePlayerManager.h"
#include "tests/channels/script/ScriptTestSupport.h"
#include "tests/media/doubles/PlayableAssets.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/media/doubles/ScriptedHNAVPlayer.h"
#include "tests/media/doubles/SystemPlayerSupport.h"
#include "tests/support/media/FakeMediaPipeline.h"
#include "tests/ui/doubles/MainStackScope.h"

#include <chrono>
#include <future>

using namespace vtest;

namespace {

// The script of the channel: every watched callback, answering what the test puts in `answer`
// and `eventAnswer`, spinning for a second while `slow` is set, and keeping what it was told.
const char* kScript = R"JS(
if (!krx.player) krx.player = {};
var seen = [], times = [], dates = [], audio = [], subtitles = [];
var answer = 42, eventAnswer = 'default', slow = false;
function spin() { var end = Date.now() + 1000; while (Date.now() < end) {} }
function give(value) { if (value === 'throw') throw new Error('refused'); return value; }
krx.player.playerWillSeekToTime = function(t) { seen.push('seek ' + t); if (slow) spin(); return give(answer); };
krx.player.playerShouldHandleEvent = function(e, t) {
  seen.push(e + ' ' + t); if (slow) spin();
  return eventAnswer === 'default' ? e !== 'SkipFwd' : give(eventAnswer);
};
krx.player.playerTimeDidChange = function(t) { times.push(t); };
krx.player.playerDateDidChange = function(d) { dates.push(d.getTime() / 1000); };
krx.player.didSelectAudioTrack = function(code, title) { audio.push([code, title]); };
krx.player.didSelectSubtitleTrack = function(o) { subtitles.push(o); };
)JS";

// A player with tracks, a date and chapters of the test's choosing.
class TrackPlayer final : public ScriptedPlayer {
public:
    // The getters hand out the public fields below, so a test changes what the delegate sees by
    // assigning a field between two notifications.
    pf::Ref<pf::Object> selectedAudioOption() const override { return audio; }
    pf::Ref<pf::Object> selectedSubtitleOption() const override { return subtitle; }
    std::optional<pf::Date> playbackDate() const override { return date; }
    std::vector<pf::Ref<GXChapter>> chapters() const override { return chapterList; }
    // An index outside the list gives null instead of reading past the vector: with two chapters,
    // both 2 and -1 give null.
    pf::Ref<GXChapter> chapterAtIndex(int64_t index) const override {
        return index >= 0 && size_t(index) < chapterList.size() ? chapterList[size_t(index)] : nullptr;
    }
    int64_t currentChapterIndex() const override { return chapterIndex; }
    // Starts at 5 and lasts 50. The transport test expects the 50 to come through unchanged when
    // the video has no breaks.
    GXTimeRange bufferedRange() const override { return {5, 50}; }

    // Null until a test assigns them. A null audio option is still told to the script, as two
    // empty strings.
    pf::Ref<pf::Object> audio, subtitle;
    // Without a value, a progress notification tells the script no date.
    std::optional<pf::Date> date;
    std::vector<pf::Ref<GXChapter>> chapterList;
    int64_t chapterIndex = 0;
};

// A video with ad breaks, answering through the channel's own break list.
class BreakAsset final : public PlayableAsset, public KRXInterstitialGroupProvider {
public:
    // The breaks are wrapped under the key `interstitials`, the form the break list is built from.
    // The chapters are already in net time, that is, with the breaks taken out.
    BreakAsset(const pf::Value& breaks, std::vector<pf::Ref<GXChapter>> chapters)
        : PlayableAsset(GXMediaType::movie()),
          group(pf::make<KRXInterstitialGroup>(pf::Value::dictionary({{"interstitials", breaks}}))),
          netChapters(std::move(chapters)) {}
    // Lists each break by itself, even when two touch: 100-110, 110-130 and 300-330 give three
    // starts here but two ranges in `collapsedInterstitials`.
    std::vector<double> interstitials() const override {
        std::vector<double> starts;
        for (const auto& interstitial : group->interstitials()) starts.push_back(interstitial->startTime());
        return starts;
    }
    // Both conversions go through the same group as the break lists, so times and marks cannot
    // disagree. With one break from 0 to 30, gross 100 is net 70, and gross 10, inside the break,
    // is net 0.
    double grossTimeForNetTime(double t) const override { return group->grossTimeForNetTime(t); }
    double netTimeForGrossTime(double t) const override { return group->netTimeForGrossTime(t); }
    // Breaks that touch are merged, so 100-110 and 110-130 come out as the one range 100-130. The
    // ranges stay in gross time.
    std::vector<KRXInterstitialRange> collapsedInterstitials() const override {
        std::vector<KRXInterstitialRange> ranges;
        for (const auto& interstitial : group->collapsedInterstitials())
            ranges.push_back({interstitial->startTime(), interstitial->endTime()});
        return ranges;
    }
    // Boxes the chapters into a script-style array. An empty list gives an empty array, not a null
    // value.
    pf::Value netTimeChapters() const override {
        pf::Value chapters = pf::Value::array();
        for (const auto& chapter : netChapters) chapters.append(pf::Value(chapter));
        return chapters;
    }

    pf::Ref<KRXInterstitialGroup> group;
    std::vector<pf::Ref<GXChapter>> netChapters;
};

// The player manager as the delegate sees it: one active player, or none.
using ActivePlayerManager = OnePlayerManager<GXMediaPlayer>;

// The asset identifier is the same for each chapter, because the tests tell chapters apart by
// their times alone.
pf::Ref<GXChapter> chapter(double start, double end) {
    return GXChapter::chapterWithAssetIDStartTimeEndTime(std::string("a"), start, end);
}

// Starts channels with a given script and reads back what the script saw. Channels made through
// `channel` are kept until the fixture goes, so a delegate can be used for the whole test.
class KRXFeedMerchantPlayerDelegateTest : public ScriptContextTest {
protected:
    // The destructor's body runs before the members are destroyed, so the applications go down
    // while the script servers are still there.
    ~KRXFeedMerchantPlayerDelegateTest() override {
        for (const auto& m : channels) m->_tearDownApp();
    }

    // A channel whose application runs `script`.
    pf::Ref<ScriptTestMerchant> channel(const std::string& script) {
        // The path and the merchant's name are numbered by the channels made so far. The first
        // gets `/app0.js` and `delegate0`, the second `/app1.js` and `delegate1`, so two channels
        // in one test do not share a script.
        const std::string path = "/app" + std::to_string(channels.size()) + ".js";
        servers.serve(path, 200, script);
        auto m = makeScriptMerchant("delegate" + std::to_string(channels.size()),
                                    pf::Value::dictionary({{"javascript-url", servers.https(path)}}));
        // Kept before the script is installed, so that the application is torn down even when the
        // install does not succeed.
        channels.push_back(m);
        // The completion writes to these locals by reference, so the method must not return before
        // it has run. `done` is set last, after the result it announces.
        bool done = false, loaded = false;
        m->_installJavascriptWithConfigurationCompletionHandler(KRXJSContext::kKRXJSContextConfigurationApplication,
                                                                [&](bool success, bool) { loaded = success, done = true; });
        EXPECT_TRUE(runMainUntil([&] { return done; }));
        EXPECT_TRUE(loaded);
        return m;
    }
    // The merchant's delegate once the script has said which callbacks it defines.
    pf::Ref<KRXFeedMerchantPlayerDelegate> answeredDelegate(const pf::Ref<ScriptTestMerchant>& m) {
        // Each call of `playerDelegate` makes a new delegate with its own list of functions.
        // Callers therefore have to go on using the one returned here; asking the merchant again
        // would give one that is still waiting.
        auto delegate = pf::dynamicCast<KRXFeedMerchantPlayerDelegate>(m->playerDelegate().object());
        EXPECT_TRUE(delegate);
        // Only for scripts that define at least one watched callback: for the others the list
        // stays empty and this wait fails.
        EXPECT_TRUE(runMainUntil([&] { return !delegate->functions().empty(); }));
        return delegate;
    }
    std::string js(const pf::Ref<ScriptTestMerchant>& m, const std::string& expression) {
        return json(m->javaScriptContext(), expression);
    }
    // The player travels as the notification's object, which is where the delegate reads the time,
    // date or track from. A null reference posts a notification without a sender.
    void post(const char* name, const pf::Ref<GXMediaPlayer>& sender) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, sender.get());
    }
    // Runs the main loop until everything queued on the context before has run.
    void drain(const pf::Ref<ScriptTestMerchant>& m) { EXPECT_TRUE(run(m->javaScriptContext(), "0")); }

    // Declared before `channels`, so it is destroyed after them.
    ScriptServers servers{root};
    std::vector<pf::Ref<ScriptTestMerchant>> channels;
};

}  // namespace

TEST_F(KRXFeedMerchantPlayerDelegateTest, EachCallMakesADelegateThatWaitsForTheScriptsDefinitions) {
    auto m = channel(kScript);
    pf::IRef<GXPlayerDelegate> first = m->playerDelegate();
    pf::IRef<GXPlayerDelegate> second = m->playerDelegate();
    ASSERT_TRUE(first && second);
    // Distinct objects, not one delegate shared by the merchant's players.
    EXPECT_NE(first.get(), second.get());
    EXPECT_TRUE(dynamic_cast<GXTransportDataProvider*>(first.get())) << "the transport bar reads it first";

    // Until the definitions are in, seeks keep their target and every event is handled.
    auto delegate = pf::dynamicCast<KRXFeedMerchantPlayerDelegate>(first.object());
    ASSERT_TRUE(delegate);
    EXPECT_TRUE(delegate->functions().empty());
    // The target comes back as it went in, although this script would answer 42 once it is asked.
    EXPECT_EQ(delegate->playerWillSeekToTime(nullptr, 10), 10);
    // `SkipFwd` is the event the script refuses, so a true here can only be the default.
    EXPECT_TRUE(delegate->playerShouldHandleEvent(nullptr, "SkipFwd", 10));
    ASSERT_TRUE(runMainUntil([&] { return !delegate->functions().empty(); }));
    // The script defines each of the watched callbacks, so the list that arrives equals the whole
    // watched list.
    EXPECT_EQ(delegate->functions(), KRXFeedMerchantPlayerDelegate::watchedFunctions());
    // The two calls made before the list arrived were answered without the script, and they are
    // not replayed to it afterwards.
    EXPECT_EQ(js(m, "seen"), "[]");

    // A script that defines none of them is never asked.
    auto none = channel("var asked = 0;");
    auto quiet = pf::dynamicCast<KRXFeedMerchantPlayerDelegate>(none->playerDelegate().object());
    // There is no condition to wait for, since the list is empty before and after the script's
    // answer. A round trip through the context followed by one turn of the main loop gives that
    // answer time to arrive.
    ASSERT_TRUE(run(none->javaScriptContext(), "0"));
    pf::RunLoop::main()->runOnce(0);
    EXPECT_TRUE(quiet->functions().empty());
    EXPECT_EQ(quiet->playerWillSeekToTime(nullptr, 7), 7);
    EXPECT_TRUE(quiet->playerShouldHandleEvent(nullptr, "Pause", 7));
}

TEST_F(KRXFeedMerchantPlayerDelegateTest, TheScriptsAnswersDecideSeeksAndEvents) {
    auto m = channel(kScript);
    auto delegate = answeredDelegate(m);
    EXPECT_EQ(delegate->playerWillSeekToTime(nullptr, 10), 42);
    // The time reaches the script with its fraction, and is noted as `SkipFwd 12.5`.
    EXPECT_FALSE(delegate->playerShouldHandleEvent(nullptr, "SkipFwd", 12.5)) << "the script stops the skip";
    EXPECT_TRUE(delegate->playerShouldHandleEvent(nullptr, "Play", 3));
    // The script would have answered true as well, so the result alone proves nothing; the missing
    // entry in `seen` shows that it was not asked.
    EXPECT_TRUE(delegate->playerShouldHandleEvent(nullptr, "SkipNext", 3)) << "not one of the six";
    EXPECT_EQ(js(m, "seen"), R"(["seek 10","SkipFwd 12.5","Play 3"])") << "the script was not asked of SkipNext";

    // A seek follows numbers only, so 0 moves it to 0 while `'17'`, a string, leaves it at 10. An
    // event is stopped by false and by 0; undefined, null, a string and a thrown error count as no
    // answer and let it pass.
    struct Case {
        const char* answer;
        double seek;
        bool handled;
    } cases[] = {
        {"42", 42, true},        {"0", 0, false},           {"false", 10, false},    {"true", 10, true},
        {"'17'", 10, true},      {"undefined", 10, true},   {"null", 10, true},      {"'throw'", 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // One assignment sets the answer for both callbacks, so each row of the table is put to
        // the seek and to the event.
        ASSERT_TRUE(run(m->javaScriptContext(), std::string("answer = eventAnswer = ") + c.answer));
        EXPECT_EQ(delegate->playerWillSeekToTime(nullptr, 10), c.seek);
        EXPECT_EQ(delegate->playerShouldHandleEvent(nullptr, "Pause", 10), c.handled);
    }
}

TEST_F(KRXFeedMerchantPlayerDelegateTest, ASlowScriptLeavesTheDefaultsAndGivesTheMainThreadBack) {
    auto m = channel(kScript);
    auto delegate = answeredDelegate(m);
    ASSERT_TRUE(run(m->javaScriptContext(), "slow = true"));
    // Each question has a default that differs from the script's own answer: 10 instead of 42 for
    // the seek, and handled instead of refused for `SkipFwd`. A late answer that got through would
    // show.
    for (const char* call : {"seek", "event"}) {
        SCOPED_TRACE(call);
        // A steady clock, so that a change of the system time cannot spoil the measurement.
        const auto start = std::chrono::steady_clock::now();
        if (std::string(call) == "seek")
            EXPECT_EQ(delegate->playerWillSeekToTime(nullptr, 10), 10);
        else
            EXPECT_TRUE(delegate->playerShouldHandleEvent(nullptr, "SkipFwd", 10));
        // The script spins for a full second, so returning within 0.6 seconds shows that the
        // delegate gave up waiting.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.6);
    }
    // The late answer is dropped: the next call gets its own.
    ASSERT_TRUE(run(m->javaScriptContext(), "slow = false"));
    // The assignment above ran behind the spinning calls, so their answers are already out by now.
    // 42 shows that this call was not paired with one of them.
    EXPECT_EQ(delegate->playerWillSeekToTime(nullptr, 10), 42);
}

TEST_F(KRXFeedMerchantPlayerDelegateTest, TimesAndDatesReachTheScriptWithOneTimeCallWaitingAtMost) {
    auto m = channel(kScript);
    auto delegate = answeredDelegate(m);
    auto player = pf::make<TrackPlayer>();

    // While the script is busy, newer times replace the one waiting.
    auto release = std::make_shared<std::promise<void>>();
    // A shared future can be copied along with the lambda, where a plain one could only be moved.
    std::shared_future<void> released = release->get_future().share();
    // Holds the context until `release` is set, so the hundred posts below all find the script
    // busy.
    m->javaScriptContext()->evaluate([released](JSContextRef) { released.wait(); });
    // Only the last time, 100, reaches the script; the 99 before it are overtaken while they wait.
    for (int i = 1; i <= 100; ++i) {
        player->elapsed = i;
        post(GXMediaPlayerHighFrequencyPlaybackProgressChanged, player);
    }
    post(GXMediaPlayerHighFrequencyPlaybackProgressChanged, nullptr);  // no sender: no time
    // Has to come before the drain, whose own evaluation would otherwise queue behind the blocked
    // one and not finish.
    release->set_value();
    drain(m);
    EXPECT_EQ(js(m, "times"), "[100]");
    // With the waiting call delivered, the next time gets a call of its own and is added after the
    // 100.
    player->elapsed = 150.5;
    post(GXMediaPlayerHighFrequencyPlaybackProgressChanged, player);
    drain(m);
    EXPECT_EQ(js(m, "times"), "[100,150.5]");

    // Progress carries the date only when the player has one.
    post(GXMPPlaybackProgressChanged, player);
    player->date = pf::Date::dateWithTimeIntervalSince1970(1700000000);
    post(GXMPPlaybackProgressChanged, player);
    drain(m);
    // The script divides `getTime()`, which is in milliseconds, by 1000, so the number matches the
    // seconds given above.
    EXPECT_EQ(js(m, "dates"), "[1700000000]");
}

TEST_F(KRXFeedMerchantPlayerDelegateTest, PickedTracksAreToldToTheScript) {
    auto m = channel(kScript);
    auto delegate = answeredDelegate(m);
    auto player = pf::make<TrackPlayer>();
    player->audio = pf::make<PFMediaSelectionOption>(PFMediaTypeAudio, "fr-CA", "Français", std::vector<std::string>{}, 1);
    post(GXMediaPlayerSelectedAudioOptionChanged, player);
    // Clearing the choice is told too, as an empty code and an empty title, so the script does not
    // keep believing in the old track.
    player->audio = nullptr;
    post(GXMediaPlayerSelectedAudioOptionChanged, player);

    // With both accessibility characteristics present, the script is told `sdh` 1.
    player->subtitle = pf::make<PFMediaSelectionOption>(
        PFMediaTypeSubtitle, "en-US", "English SDH",
        std::vector<std::string>{PFMediaCharacteristicTranscribesSpokenDialogForAccessibility,
                                 PFMediaCharacteristicDescribesMusicAndSoundForAccessibility},
        2);
    post(GXMediaPlayerSelectedSubtitleOptionChanged, player);
    // A forced-only track without a language keeps its title and is marked forced, which sets it
    // apart from the off option below.
    player->subtitle = pf::make<PFMediaSelectionOption>(PFMediaTypeSubtitle, "", "Forced",
                                                        std::vector<std::string>{PFMediaCharacteristicContainsOnlyForcedSubtitles}, 3);
    post(GXMediaPlayerSelectedSubtitleOptionChanged, player);
    // Turning subtitles off is told as an entry with no language and no name, and with `forced`
    // false.
    player->subtitle = KRXSubtitleOption::offSubtitleOption();
    post(GXMediaPlayerSelectedSubtitleOptionChanged, player);
    drain(m);

    EXPECT_EQ(js(m, "audio"), R"([["fr-CA","Français"],["",""]])");
    EXPECT_EQ(js(m, "subtitles"),
              R"([{"bcp47":"en-US","forced":false,"name":"English SDH","sdh":1},)"
              R"({"bcp47":"","forced":true,"name":"Forced","sdh":0},)"
              R"({"bcp47":"","forced":false,"name":"","sdh":0}])");
}

// The player hands out its own options, which wrap the renditions they play.
TEST_F(KRXFeedMerchantPlayerDelegateTest, ThePlayersOwnOptionsAreToldWithTheirWholeLanguageTag) {
    auto m = channel(kScript);
    auto delegate = answeredDelegate(m);
    auto player = pf::make<TrackPlayer>();
    // The wrapped rendition supplies both values: its tag with the region, `pt-BR`, and its title.
    auto audio = pf::make<KRXAudioOption>(
        pf::make<PFMediaSelectionOption>(PFMediaTypeAudio, "pt-BR", "Brasileiro", std::vector<std::string>{}, 1));
    player->audio = audio;
    post(GXMediaPlayerSelectedAudioOptionChanged, player);
    // No rendition inside this time. From `fr_CA` the script is told `fr` for audio, while the
    // subtitle option built from the same code further down is told as `fr-CA`.
    player->audio = pf::make<KRXAudioOption>("Français", "fr_CA", false);
    post(GXMediaPlayerSelectedAudioOptionChanged, player);

    player->subtitle = pf::make<KRXSubtitleOption>(pf::make<PFMediaSelectionOption>(
        PFMediaTypeSubtitle, "pt-BR", "Brasileiro SDH",
        std::vector<std::string>{PFMediaCharacteristicTranscribesSpokenDialogForAccessibility,
                                 PFMediaCharacteristicDescribesMusicAndSoundForAccessibility},
        2));
    post(GXMediaPlayerSelectedSubtitleOptionChanged, player);
    player->subtitle = pf::make<KRXSubtitleOption>("Français", "fr_CA");
    post(GXMediaPlayerSelectedSubtitleOptionChanged, player);
    // Subtitles are off here, but a forced rendition goes along. The script gets that rendition's
    // language with `forced` false and no name.
    player->subtitle = KRXSubtitleOption::offSubtitleOptionWithForcedOption(pf::make<PFMediaSelectionOption>(
        PFMediaTypeSubtitle, "pt-BR", "Forçadas", std::vector<std::string>{PFMediaCharacteristicContainsOnlyForcedSubtitles}, 3));
    post(GXMediaPlayerSelectedSubtitleOptionChanged, player);
    drain(m);

    EXPECT_EQ(js(m, "audio"), R"([["pt-BR","Brasileiro"],["fr","Français"]])");
    // What the script is told is what it can hand its subtitle filter: the Brazilian track's "pt-BR".
    EXPECT_EQ(js(m, "subtitles"),
              R"([{"bcp47":"pt-BR","forced":false,"name":"Brasileiro SDH","sdh":1},)"
              R"({"bcp47":"fr-CA","forced":false,"name":"","sdh":0},)"
              R"({"bcp47":"pt-BR","forced":false,"name":"","sdh":0}])");
}

TEST_F(KRXFeedMerchantPlayerDelegateTest, TheTransportReadsTheActivePlayerInNetTime) {
    auto m = channel(kScript);
    auto delegate = answeredDelegate(m);
    // The delegate is not handed this manager, it finds it by itself, so the double has to exist
    // while the transport values are read.
    ActivePlayerManager manager;

    // No player: nothing plays, nothing is buffered.
    EXPECT_EQ(delegate->playerState(), kGXMediaPlayerStateStopped);
    EXPECT_EQ(delegate->bufferedRange().start, 0);
    EXPECT_EQ(delegate->bufferedRange().duration, 0);
    EXPECT_EQ(delegate->currentInterstitialIndex(), -1);
    EXPECT_TRUE(delegate->interstitialTimes().empty());

    // Without breaks the player's values stand.
    auto player = pf::make<TrackPlayer>();
    manager.player = player;
    player->state = kGXMediaPlayerStatePlaying;
    player->item = pf::make<PlayableAsset>(GXMediaType::movie());
    player->elapsed = 100;
    player->chapterList = {chapter(0, 60), chapter(60, 600)};
    player->chapterIndex = 1;
    EXPECT_EQ(delegate->playerState(), kGXMediaPlayerStatePlaying);
    EXPECT_EQ(delegate->elapsedTime(), 100);
    EXPECT_EQ(delegate->duration(), 600);
    EXPECT_EQ(delegate->bufferedRange().duration, 50);
    EXPECT_EQ(delegate->chapters().size(), 2u);
    EXPECT_EQ(delegate->currentChapterIndex(), 1);
    EXPECT_EQ(delegate->currentInterstitialIndex(), -1);

    // One break from 0 s to 30 s: times come out net, the break's index is found in gross time.
    const pf::Value breaks = pf::Value::array({pf::Value::dictionary({{"start", 0}, {"end", 30}})});
    // The asset's chapters differ from those set on the player, so the checks below can tell which
    // list was used.
    player->item = pf::make<BreakAsset>(breaks, std::vector<pf::Ref<GXChapter>>{chapter(0, 50), chapter(50, 570)});
    EXPECT_EQ(delegate->interstitialTimes(), std::vector<double>{0});
    // The 600 seconds less the break of 30.
    EXPECT_EQ(delegate->duration(), 570);
    // Gross 100 is net 70, past the 50 where the second net chapter starts. Gross 10 lies in the
    // break, so net time stands at 0 and the break's index is 0. Gross 45 is net 15, in the first
    // chapter, although the player's own chapter index is still 1.
    struct Case {
        double gross, net;
        int64_t interstitial, chapter;
    } cases[] = {{100, 70, -1, 1}, {10, 0, 0, 0}, {45, 15, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gross);
        player->elapsed = c.gross;
        EXPECT_EQ(delegate->elapsedTime(), c.net);
        EXPECT_EQ(delegate->currentInterstitialIndex(), c.interstitial);
        EXPECT_EQ(delegate->currentChapterIndex(), c.chapter);
    }
    // Asserted, because the next line reads the second element.
    ASSERT_EQ(delegate->chapters().size(), 2u);
    EXPECT_EQ(delegate->chapters()[1]->startTime(), 50) << "the net chapters, not the player's";
    EXPECT_EQ(delegate->chapterAtIndex(1)->endTime(), 570);
    EXPECT_FALSE(delegate->chapterAtIndex(2));
    EXPECT_FALSE(delegate->chapterAtIndex(-1));

    // Two breaks back to back are one mark.
    player->item = pf::make<BreakAsset>(
        pf::Value::array({pf::Value::dictionary({{"start", 100}, {"end", 110}}), pf::Value::dictionary({{"start", 110}, {"end", 130}}),
                          pf::Value::dictionary({{"start", 300}, {"end", 330}})}),
        std::vector<pf::Ref<GXChapter>>{});
    // The first two breaks merge into 100-130. The last starts at gross 300, which is 270 net once
    // those 30 seconds are taken out.
    EXPECT_EQ(delegate->interstitialTimes(), (std::vector<double>{100, 270}));
    player->elapsed = 120;
    // 120 falls in the second break as listed, but in the first merged one, and the index has to
    // match the marks in `interstitialTimes`.
    EXPECT_EQ(delegate->currentInterstitialIndex(), 0);
}

TEST_F(KRXFeedMerchantPlayerDelegateTest, APresentedPlayerOfTheChannelGetsItsDelegate) {
    auto m = channel(kScript);
    MainStackScope stackScope;
    ManagerScope players;
    auto player = pf::make<ScriptedPlayer>();
    auto item = pf::make<PlayableAsset>(GXMediaType::movie());
    // This link is the only tie between the player and the channel; the test never sets a delegate
    // itself.
    item->channel = pf::IRef<GXMerchantInterface>(m);
    player->item = item;
    players.manager->presentPlayer(player);
    pf::IRef<GXPlayerDelegate> delegate = player->playerDelegate();
    ASSERT_TRUE(dynamic_cast<KRXFeedMerchantPlayerDelegate*>(delegate.get()));
    auto channelDelegate = pf::dynamicCast<KRXFeedMerchantPlayerDelegate>(delegate.object());
    // The delegate was made during the presentation and waits for its own list, so a seek right
    // away would keep its target of 5.
    ASSERT_TRUE(runMainUntil([&] { return !channelDelegate->functions().empty(); }));
    EXPECT_EQ(delegate->playerWillSeekToTime(player, 5), 42);
}

TEST_F(KRXFeedMerchantPlayerDelegateTest, TheScriptStopsASkipOfThePlayer) {
    auto m = channel(kScript);
    auto delegate = answeredDelegate(m);
    // Installed before the player is made, so that the player is built on the fake pipeline.
    vtest::FakeMediaPipeline::Install fakes;
    auto player = HNAVPlayer::make<ScriptedHNAVPlayer>();
    player->setPlayerDelegate(pf::IRef<GXPlayerDelegate>(delegate));
    player->_setPlaylist(HNAVPlaylist::initWithIndexInMediaList(0, {vtest::songAsset("s")}));
    // The marks lie on either side of the elapsed 30 seconds, so a skip has somewhere to go in
    // both directions.
    player->nextChapterMark = 60;
    player->previousChapterMark = 0;
    player->setElapsedTime(30);
    std::vector<std::string> seeks;
    // Catches the seek in the state the machine is in now, counts it and returns the same state,
    // so nothing moves and the handler still applies to the second skip. It is registered after
    // the elapsed time was set, which keeps that step out of the count.
    player->stateMachine()->registerHandlerForEventOnStateWithBlock(
        HNAVEvent::SetElapsedTime, player->stateMachine()->currentState().value_or(""),
        [&](GXStateMachine& machine, const std::string&, const pf::Value&, const pf::Value&) {
            seeks.push_back("seek");
            return machine.currentState();
        });
    player->nextChapter();
    EXPECT_TRUE(seeks.empty()) << "the script refused the skip forward";
    player->previousChapter();
    EXPECT_EQ(seeks.size(), 1u) << "and let the skip back pass";
    // Entries read `name time`; keeping only the part before the space leaves the times out of the
    // comparison. Each skip was put to the script once.
    EXPECT_EQ(js(m, "seen.map(function(s) { return s.split(' ')[0]; })"), R"(["SkipFwd","SkipBack"])");
}
