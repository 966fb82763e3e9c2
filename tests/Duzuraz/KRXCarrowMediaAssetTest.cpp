/*
 * Puts a media asset between a scripted player and a facade that records its commands, and checks
 * the traffic both ways. Resolving a zide URL sends an open; its posted result comes back to the
 * player as a playlist URL or an error. From then on the player's notifications about that item
 * become commands such as play, pause, pts, end and close. The request queue and the playlist
 * protocol's registration are shared between assets, so tests that loop over cases reset the queue
 * before each round. Expectations depend on order, because reading the facade's record empties it.
 */
#include "Duzuraz/DuzurazError.h"
#include "channels/pages/KRXCarrowMediaAssetInterface.h"
#include "media/model/GXMediaAssetMetadataKeys.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/store/GXAudioDeviceManagerInterface.h"
#include "tests/Duzuraz/support/MediaAssetFixture.h"
#include "tests/support/JumpingClock.h"
#include "tests/ui/doubles/MainStackScope.h"

#include <thread>

namespace duzuraztest {
namespace {

using Calls = std::vector<std::string>;

// The audio output's preferred format as the test sets it.
class AudioOutput final : public GXAudioDeviceManagerInterface {
public:
    // Takes the shared place for the object's lifetime and gives it back on destruction. Nested
    // instances must therefore end in reverse order, or a stale pointer would be put back.
    AudioOutput() : _previous(shared()) { setShared(this); }
    ~AudioOutput() override { setShared(_previous); }
    void initializeAudio() override {}
    void setPreferredAudioFormat(int64_t) override {}
    void setAudioOutputQuality(int64_t) override {}
    int32_t preferredAudioFormat() override { return format; }
    // Only the test writes this; the setter above ignores its argument, so code under test cannot
    // change the format a case has chosen.
    int32_t format = 0;

private:
    // Not owned: whatever was shared before must outlive this object.
    GXAudioDeviceManagerInterface* _previous;
};

class KRXCarrowMediaAssetTest : public MediaAssetFixture {
protected:
    // The wired interface's link, as the configuration store reports it.
    void setWired(bool active) {
        // The Ethernet service exists in both cases and only its link differs, so a "wifi" answer
        // comes from the inactive link and not from a missing interface.
        pf::NetworkServiceRecord wired;
        wired.type = pf::NetworkServiceType::Ethernet;
        wired.systemName = "en0";
        wired.identifier = "service-en0";
        wired.setupUsesDHCP = true;
        wired.linkActive = active;
        net.store.setServices({wired});
    }
    void writeDeviceFile(bool supports1080p) {
        const std::string path = pf::boxPath(KRXDevice::kKRXDevicePath);
        // Everything before the last slash is the folder: "/a/b/c" gives "/a/b". A failed ASSERT
        // leaves only this helper, and the calling test carries on.
        ASSERT_TRUE(pf::createDirectory(path.substr(0, path.rfind('/')), true));
        ASSERT_TRUE(pf::writePropertyListToFile(
            pf::Value::dictionary({{KRXDevice::kKRXDeviceSupports1080pKey, supports1080p}}), path,
            pf::PropertyListFormat::XML));
    }
    // The underlying error is stored only when one is given, so a case can tell an error without a
    // cause from one that has it.
    static pf::Ref<pf::Error> playerError(int64_t code, pf::Ref<pf::Error> underlying = nullptr,
                                          const std::string& domain = "GexloErrors") {
        pf::Value info = pf::Value::dictionary();
        if (underlying) info.setObjectForKey(pf::Ref<pf::Object>(underlying), pf::PFUnderlyingErrorKey);
        return pf::Error::errorWithDomainCodeUserInfo(domain, code, info);
    }
    // The arguments stand in the order in which the facade's record prints them, so a sample can
    // be read straight against its bracketed group, such as "[1.75e+06 2.5e+06 1 1048576 30.5 6
    // 36]".
    static pf::Ref<KRXQualityOfServiceSample> sample(double indicated, double observed, int stalls, int64_t bytes,
                                                      double watched, int segments, double segmentsDuration) {
        auto made = pf::make<KRXQualityOfServiceSample>();
        made->setIndicatedBitrate(indicated);
        made->setObservedBitrate(observed);
        made->setNumberOfStalls(stalls);
        made->setNumberOfBytesTransferred(bytes);
        made->setDurationWatched(watched);
        made->setNumberOfSegmentsDownloaded(segments);
        made->setSegmentsDownloadedDuration(segmentsDuration);
        // Figures the facade is not told of.
        made->setNumberOfDroppedVideoFrames(99);
        // Like the dropped frames above, this is set to a real value so that it would show in the
        // recorded line if it were passed on.
        made->setServerAddress("127.0.0.1");
        return made;
    }
};

TEST_F(KRXCarrowMediaAssetTest, ZideVideosOfPagesMakeTheAssetAndNothingElseDoes) {
    // The interface builds assets through the installed maker. It is taken out again below so that
    // it does not stay in place for later tests.
    KRXCarrowMediaAsset::installAssetMaker();
    auto zide = videoElement("zide:///play?movieid=1");
    auto capitals = videoElement("ZIDE:///play?movieid=1");
    auto web = videoElement("https://127.0.0.1/clip.mp4");
    EXPECT_TRUE(KRXCarrowMediaAsset::shouldUseCarrowMediaAsset(*zide));
    EXPECT_FALSE(KRXCarrowMediaAsset::shouldUseCarrowMediaAsset(*capitals)) << "the scheme is compared exactly";
    EXPECT_FALSE(KRXCarrowMediaAsset::shouldUseCarrowMediaAsset(*web));
    pf::IRef<GXMediaAsset> made = KRXCarrowMediaAssetInterface::assetWithFeedElement(zide);
    auto asset = pf::dynamicCast<KRXCarrowMediaAsset>(made.object());
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->mediaURL(), std::optional<std::string>("zide:///play?movieid=1"));
    EXPECT_EQ(asset->resolutionState(), KRXCarrowMediaAsset::kIdle);
    // The maker applies the same exact scheme test, and an element it turns down yields null, not
    // an asset of another kind.
    EXPECT_FALSE(KRXCarrowMediaAssetInterface::assetWithFeedElement(capitals));
    KRXCarrowMediaAssetInterface::setMaker(nullptr);

    try {
        // The call has to throw. Getting past it records a failure, and an exception of another
        // type is not caught here and fails the test as well.
        KRXCarrowMediaAsset::initWithDictionary(pf::Value::dictionary());
        ADD_FAILURE() << "a dictionary made an asset";
    } catch (const KRXCarrowMediaAssetException& raised) {
        EXPECT_EQ(raised.name(), "Not Implemented");
        EXPECT_STREQ(raised.what(), "Only initWithFeedElement is implemented on KRXCarrowMediaAsset");
    }

    // 90500 ms is 90.5 s and reads back as 90: the position is kept in whole seconds and the half
    // is not rounded up.
    asset->setBookmarkTimeInMS(90500);
    EXPECT_EQ(asset->lastNotedPlaybackPosition(), 90);

    // The facade's HLS flags go to the player with the asset's metadata.
    EXPECT_FALSE(asset->playbackMetadata().containsKey(GXMediaAssetAlternativeConfigurationOptionsKey));
    // The same asset lacks the key before this line and has it after, so the flags are fetched on
    // each call and not stored when the asset is made.
    facade->hlsFlags = pf::Value::dictionary({{"iframes", true}});
    EXPECT_EQ(asset->playbackMetadata()[GXMediaAssetAlternativeConfigurationOptionsKey], facade->hlsFlags);
}

TEST_F(KRXCarrowMediaAssetTest, TheOpenSaysWhatTheBoxCanPlayAndWhichNetworkItUses) {
    // dolbySetting has three states: true, false, and not set at all. The params are compared as a
    // whole dictionary, so an extra key fails a case just as a missing one does.
    struct Case {
        int32_t preferredFormat;
        std::optional<bool> dolbySetting;
        bool wired;
        bool supports1080p;
        pf::Value params;
    };
    // The value 65536 needs preferred format 1 and a setting that is not false: unset and true
    // both allow it, while false gives 1 even with format 1. A box without 1080p leaves the key
    // out; it does not send false.
    const Case cases[] = {
        {1, std::nullopt, true, true,
         pf::Value::dictionary({{"audioEncoding", 65536}, {"network", "wired"}, {"1080p", true}})},
        {0, std::nullopt, false, true, pf::Value::dictionary({{"audioEncoding", 1}, {"network", "wifi"}, {"1080p", true}})},
        {1, false, false, false, pf::Value::dictionary({{"audioEncoding", 1}, {"network", "wifi"}})},
        {1, true, true, false, pf::Value::dictionary({{"audioEncoding", 65536}, {"network", "wired"}})},
    };
    AudioOutput audio;
    for (const Case& c : cases) {
        // No result is posted in this loop, so the previous round's open is still being served.
        // Without the reset the next open would wait behind it and never reach the facade.
        KRXCarrowMediaAPIHelper::sharedInstance()->_resetForTesting();
        audio.format = c.preferredFormat;
        // An empty value stands for the unset state. The same is stored after the loop so that the
        // last case's true does not outlast the test.
        sharedDorvanePreferences()->setObjectForKey(c.dolbySetting ? pf::Value(*c.dolbySetting) : pf::Value(),
                                                    "carrow-dd-support");
        setWired(c.wired);
        writeDeviceFile(c.supports1080p);
        auto item = asset();
        resolveToOpen(item);
        EXPECT_EQ(facade->lastOpenParams(), c.params) << c.params.description();
    }
    sharedDorvanePreferences()->setObjectForKey(pf::Value(), "carrow-dd-support");
}

TEST_F(KRXCarrowMediaAssetTest, TheOpensResultBecomesThePlaylistURLOrThePlayersError) {
    // Success: the playlist and the duration.
    auto item = asset();
    auto first = resolveToOpen(item);
    // The second attempt is turned away with -1 and must leave the first alone: the first stays
    // unanswered, and the facade sees one register and one open.
    auto second = resolve(item);
    ASSERT_TRUE(runUntil([&] { return second->called; }));
    EXPECT_EQ(second->error->domain(), "DuzurazMediaResolution");
    EXPECT_EQ(second->error->code(), -1) << "a second resolution while one waits";
    EXPECT_FALSE(first->called);
    EXPECT_EQ(facade->take(), (Calls{"register", "open zide:///play?movieid=1"}));
    postOpenResult(opened());
    ASSERT_TRUE(first->called);
    EXPECT_FALSE(first->error);
    // The result replaces the zide URL with the playlist's, so what mediaURL() returns depends on
    // whether the open has succeeded.
    EXPECT_EQ(item->mediaURL(), std::optional<std::string>("dzhls://127.0.0.1/index.m3u8"));
    EXPECT_EQ(item->durationFromDuzurazLibrary(), std::optional<double>(5400));
    EXPECT_EQ(item->resolutionState(), KRXCarrowMediaAsset::kOpened);
    // An asset resolves once. After success a further attempt gets the same -1 as one made during
    // the wait, and the stored playlist is not touched.
    auto again = resolve(item);
    ASSERT_TRUE(runUntil([&] { return again->called; }));
    EXPECT_EQ(again->error->code(), -1) << "a used asset answers at once";
    EXPECT_EQ(item->mediaURL(), std::optional<std::string>("dzhls://127.0.0.1/index.m3u8")) << "and keeps its playlist";

    // Refused while that title is open: the channel's generic text.
    auto refused = asset();
    auto outcome = resolveToOpen(refused);
    ASSERT_TRUE(runUntil([&] { return outcome->called; }));
    EXPECT_EQ(outcome->error->domain(), "CarrowErrorDomain");
    EXPECT_EQ(outcome->error->code(), 145);
    EXPECT_EQ(outcome->error->userInfo()[pf::PFLocalizedFailureReasonErrorKey], pf::Value("Something went wrong."));
    EXPECT_EQ(facade->take(), Calls{}) << "the protocol stays registered and the facade hears nothing";

    // A failure from the facade: its own text; an open without a playlist fails too.
    struct Case {
        pf::Value userInfo;
        bool failed;
        int64_t code;
        std::string domain;
        pf::Value reason;
    };
    // Code 2000 brings its own description, which is passed on. Code 147 has none to pass on and
    // falls back to the generic text. The last result is posted as a success but without a
    // playlist, which the asset itself turns into -2 in its own domain.
    const Case cases[] = {
        {pf::Value::dictionary({{DuzurazNotificationUserInfoError,
                                 pf::Ref<pf::Object>(pf::Error::withDescription(DuzurazErrorDomain, 2000,
                                                                                "Service says no"))}}),
         true, 2000, "CarrowErrorDomain", "Service says no"},
        {pf::Value::dictionary({{DuzurazNotificationUserInfoError,
                                 pf::Ref<pf::Object>(DuzurazError::duzurazErrorWithCodeUnderlyingError(147, nullptr))}}),
         true, 147, "CarrowErrorDomain", "Something went wrong."},
        {opened(5400, pf::Value()), false, -2, "DuzurazMediaResolution", pf::Value()},
    };
    for (const Case& c : cases) {
        // The item opened above, and after it each failed open, still counts as an open title.
        // Without the reset these opens would be refused with 145 and the posted results would not
        // be tested.
        KRXCarrowMediaAPIHelper::sharedInstance()->_resetForTesting();
        auto failing = asset();
        auto result = resolveToOpen(failing);
        postOpenResult(c.userInfo, c.failed);
        ASSERT_TRUE(result->called) << c.code;
        ASSERT_TRUE(result->error) << c.code;
        EXPECT_EQ(result->error->domain(), c.domain);
        EXPECT_EQ(result->error->code(), c.code);
        EXPECT_EQ(result->error->userInfo()[pf::PFLocalizedFailureReasonErrorKey], c.reason) << c.code;
        EXPECT_FALSE(failing->playlistURLDetermined());
        EXPECT_EQ(failing->mediaURL(), std::optional<std::string>("zide:///play?movieid=1"));
    }
    const auto lines = logs.linesOf(kKRXSystemLog);
    // Searching backwards from position 0 can match only at the very start of a line, so this is a
    // prefix test. The text after the prefix, such as the error's description, is left open.
    auto logged = [&](const std::string& start) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    };
    EXPECT_TRUE(logged("DZX: Playlist preparation failed for URL zide:///play?movieid=1 with error:"));
    EXPECT_TRUE(logged("DZX: No asset URL for: zide:///play?movieid=1"));
}

TEST_F(KRXCarrowMediaAssetTest, ThePlayersStatesAndProgressBecomeTheFacadesCommands) {
    auto item = playingAsset();
    auto& player = *players.player;
    // Each step lists the facade calls made since the step before it. The steps build on one
    // another's state and positions, so they can't be reordered or run alone.
    struct Step {
        std::function<void()> act;
        Calls calls;
    };
    // Pausing and loading before the first play send nothing. After a pause, playing is "unpause";
    // after fast forward or rewind, which send "stop", it is "play" again. After a stall it is
    // "bufferingComplete" alone, since the title was never stopped.
    const Step steps[] = {
        {[&] { player.moveTo(kGXMediaPlayerStatePaused, 0); }, {}},
        {[&] { player.moveTo(kGXMediaPlayerStateLoading, 0); }, {}},
        {[&] { player.moveTo(kGXMediaPlayerStatePlaying, 1); }, {"bufferingComplete 1", "play 1"}},
        {[&] { player.moveTo(kGXMediaPlayerStatePaused, 12); }, {"pause 12"}},
        {[&] { player.moveTo(kGXMediaPlayerStatePlaying, 12); }, {"unpause 12"}},
        {[&] { player.moveTo(kGXMediaPlayerStateFastForwardLevel2, 13); }, {"stop 13"}},
        {[&] { player.moveTo(kGXMediaPlayerStatePlaying, 40); }, {"play 40"}},
        {[&] { player.moveTo(kGXMediaPlayerStateSlowRewindLevel3, 41); }, {"stop 41"}},
        {[&] { player.moveTo(kGXMediaPlayerStatePlaying, 41); }, {"play 41"}},
        {[&] {
             // The stall is posted with the asset as its object, unlike the other steps, which go
             // through the player. The 41 is the position of the player's last move.
             pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
                 GXMediaAssetStalledDuringPlaybackNotification, item.get());
         },
         {"buffering 41"}},
        {[&] { player.moveTo(kGXMediaPlayerStatePlaying, 42); }, {"bufferingComplete 42"}},
        {[&] {
             // The position has to be set before the notification goes out, because the asset
             // reads it from the player while handling it.
             player.elapsed = 100;
             player.post(kGXMediaPlayerTimeSkipped);
         },
         {"reposition 100"}},
        // Position updates at most every 3 s, quality of service every 300 s.
        {[&] {
             // Two seconds are too few for a position report. The next step adds one, which makes
             // 3, and "pts 103" goes out.
             clock.advance(2);
             player.elapsed = 102;
             player.post(GXMPPlaybackProgressChanged);
         },
         {}},
        {[&] {
             clock.advance(1);
             player.elapsed = 103;
             player.post(GXMPPlaybackProgressChanged);
         },
         {"pts 103"}},
        {[&] {
             // 2 + 1 + 297 makes 300 s, so this report carries the quality samples as well, one
             // bracketed group for each. 2500000.5 shows as 2.5e+06 because the record keeps few
             // digits.
             clock.advance(297);
             player.elapsed = 400;
             player.qos = pf::make<KRXQualityOfServiceInfo>(KRXQualityOfServiceInfo::Samples{
                 sample(1750000, 2500000.5, 1, 1048576, 30.5, 6, 36), sample(3000000, 4000000, 0, 2097152, 60, 10, 60)});
             player.post(GXMPPlaybackProgressChanged);
         },
         {"pts 400 [1.75e+06 2.5e+06 1 1048576 30.5 6 36] [3e+06 4e+06 0 2097152 60 10 60]"}},
        {[&] {
             // The samples are still available, but only 3 s of the next 300 have passed, so the
             // position goes out alone.
             clock.advance(3);
             player.elapsed = 403;
             player.post(GXMPPlaybackProgressChanged);
         },
         {"pts 403"}},
        {[&] {
             // The clock stands still in this step, so "pts 410" comes from the stream switch
             // itself and does not wait for the 3 s to pass. Without quality information only the
             // position is sent.
             player.qos = nullptr;
             player.elapsed = 410;
             player.post(GXMediaPlayerStreamSwitched);
         },
         {"pts 410"}},
    };
    int number = 0;
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(facade->take(), step.calls) << "step " << number;
        ++number;
    }

    // Another player's item is not this asset's business.
    player.item = asset();
    // The notifications come from the same player as before. Only its current item differs, so the
    // asset has to compare the item and not just the sender.
    player.moveTo(kGXMediaPlayerStatePaused, 500);
    player.post(kGXMediaPlayerTimeSkipped);
    EXPECT_EQ(facade->take(), Calls{});
    player.item = item;
}

// The position every 3 s and the quality of service every 300 s count playing time, whatever
// the wall date does meanwhile.
TEST_F(KRXCarrowMediaAssetTest, ASteppedWallDateNeitherHoldsBackNorHastensTheReports) {
    auto item = playingAsset();
    auto& player = *players.player;
    // This clock can move the wall date and the running time apart: jumpWallDate() shifts the date
    // alone, while advance() lets time pass.
    auto jumping = JumpingClock::continuingCurrent();
    player.qos = pf::make<KRXQualityOfServiceInfo>(
        KRXQualityOfServiceInfo::Samples{sample(1750000, 2500000, 0, 1048576, 30, 6, 36)});
    struct Step {
        const char* what;
        std::function<void()> move;
        double elapsed;
        Calls calls;
    };
    // Reports timed by the date would fire at the first step, where no time has passed, and be
    // held back at the second. By running time the pauses are 3 s, then 2 + 1 = 3 s, and the last
    // step reaches 3 + 2 + 1 + 294 = 300 s, when the samples are due.
    const Step steps[] = {
        {"the date an hour on", [&] { jumping->jumpWallDate(3600); }, 10, {}},
        {"the date two hours back, 3 s played", [&] {
             jumping->jumpWallDate(-7200);
             jumping->advance(3);
         },
         13, {"pts 13"}},
        {"2 s played", [&] { jumping->advance(2); }, 15, {}},
        {"3 s since the last", [&] { jumping->advance(1); }, 16, {"pts 16"}},
        {"300 s since the start", [&] { jumping->advance(294); }, 310, {"pts 310 [1.75e+06 2.5e+06 0 1048576 30 6 36]"}},
    };
    for (const Step& step : steps) {
        // The clock and the position must both be moved before the post, since the asset decides
        // during the notification whether a report is due.
        step.move();
        player.elapsed = step.elapsed;
        player.post(GXMPPlaybackProgressChanged);
        EXPECT_EQ(facade->take(), step.calls) << step.what;
    }
}

TEST_F(KRXCarrowMediaAssetTest, PlayerErrorsEndTheTitleWithTheirReason) {
    struct Case {
        pf::Ref<pf::Error> error;
        std::string reason;
    };
    // Codes 503 and 300 have fixed texts. Codes 303 and 361 show the underlying error's code, as
    // in "error -1004", and 361 without one falls back to plain "error". So do an unlisted code,
    // an error from another domain, whose 12 is not shown, and a notification without an error.
    const Case cases[] = {
        {playerError(503), "error HDCP not available"},
        {playerError(300), "error media URL is empty"},
        {playerError(303, pf::Error::errorWithDomainCodeUserInfo("PFURLErrorDomain", 12)), "error 12"},
        {playerError(361, pf::Error::errorWithDomainCodeUserInfo("PFURLErrorDomain", -1004)), "error -1004"},
        {playerError(361), "error"},
        {playerError(504), "error"},
        {playerError(12, nullptr, "PFURLErrorDomain"), "error"},
        {nullptr, "error"},
    };
    for (const Case& c : cases) {
        KRXCarrowMediaAPIHelper::sharedInstance()->_resetForTesting();
        auto item = playingAsset();
        players.player->moveTo(kGXMediaPlayerStatePlaying, 30);
        facade->take();
        pf::Value info = pf::Value::dictionary();
        // For the null case the key is left out altogether, so the asset gets a dictionary with no
        // error in it.
        if (c.error) info.setObjectForKey(pf::Ref<pf::Object>(c.error), GXMediaPlayerPlaybackErrorErrorKey);
        players.player->post(GXMediaPlayerPlaybackError, info);
        // The end goes out first, with the position and the reason, while the title is still open.
        // The close follows, and the playlist protocol is unregistered last.
        EXPECT_EQ(facade->take(), (Calls{"end 30 " + c.reason, "close", "unregister"})) << c.reason;
        EXPECT_EQ(item->resolutionState(), KRXCarrowMediaAsset::kFinished);
        EXPECT_FALSE(KRXCarrowMediaAsset::playlistProtocolRegistered());
        // A repeated error must not send a second end or close. The pause after it shows that
        // ordinary state changes are ignored as well once the asset is finished.
        players.player->post(GXMediaPlayerPlaybackError, info);
        players.player->moveTo(kGXMediaPlayerStatePaused, 31);
        EXPECT_EQ(facade->take(), Calls{}) << "a finished asset hears nothing";
        players.player->item = nullptr;
    }
}

TEST_F(KRXCarrowMediaAssetTest, ATitleEndsWhenThePlayerStopsOrMovesOnToTheNextItem) {
    // The leaving calls are due when the player announces the stop or change, the done calls once
    // it has happened.
    struct Case {
        const char* name;
        bool nextItem;
        pf::Value duration;
        int64_t reason;
        Calls leaving, done;
        bool registeredAfter;
    };
    // Reason 2 reports the title's duration as the end position, 5400, or 0 if the duration is
    // unknown. Reason 0 reports where the player was, 30. The protocol stays registered only when
    // another item follows.
    const Case cases[] = {
        {"stopped at the end", false, 5400, 2, {"pts 30"}, {"end 5400", "close", "unregister"}, false},
        {"stopped at the end without a duration", false, pf::Value(), 2, {"pts 30"}, {"end 0", "close", "unregister"},
         false},
        {"stopped by the user", false, 5400, 0, {"pts 30"}, {"end 30", "close", "unregister"}, false},
        {"on to the next item", true, 5400, 2, {"pts 30"}, {"end 5400", "close"}, true},
    };
    for (const Case& c : cases) {
        KRXCarrowMediaAPIHelper::sharedInstance()->_resetForTesting();
        auto item = playingAsset(c.duration);
        auto& player = *players.player;
        player.moveTo(kGXMediaPlayerStatePlaying, 30);
        facade->take();
        const pf::Value info = pf::Value::dictionary({{GXMediaAssetChangeReasonKey, c.reason}});
        if (c.nextItem) {
            // The next item must be in place before the announcement. Without one the same
            // notification is ignored, as the other branch checks.
            player.next = asset("zide:///play?movieid=2");
            player.post(GXMPCurrentAssetWillChange, info);
            EXPECT_EQ(facade->take(), c.leaving) << c.name;
            // The player has already gone back to 0 for the new item, yet the old title must still
            // end at 5400, so neither this pause nor its position may count.
            player.moveTo(kGXMediaPlayerStatePaused, 0);
            EXPECT_EQ(facade->take(), Calls{}) << c.name << ": only the change is heard now";
            player.post(GXMPCurrentAssetChanged);
        } else {
            player.post(GXMPCurrentAssetWillChange, info);
            EXPECT_EQ(facade->take(), Calls{}) << c.name << ": no next item, no change";
            player.post(GXMPWillStop, info);
            EXPECT_EQ(facade->take(), c.leaving) << c.name;
            // The player moves on to 31 after the announcement, but "end 30" is expected when the
            // user stops: the position is taken at the announcement and not at the final stop.
            player.moveTo(kGXMediaPlayerStatePaused, 31);
            EXPECT_EQ(facade->take(), Calls{}) << c.name << ": only the final stop is heard now";
            player.moveTo(kGXMediaPlayerStateStopped, 31);
        }
        EXPECT_EQ(facade->take(), c.done) << c.name;
        EXPECT_EQ(KRXCarrowMediaAsset::playlistProtocolRegistered(), c.registeredAfter) << c.name;
        EXPECT_EQ(item->resolutionState(), KRXCarrowMediaAsset::kFinished) << c.name;
        player.item = nullptr;
        player.next = nullptr;
        // The case with a next item leaves the protocol registered. Clearing it gives each round
        // the same start, so that "unregister" and the registered check mean the same in every
        // case.
        KRXCarrowMediaAsset::_resetPlaylistProtocolForTesting();
    }
}

TEST_F(KRXCarrowMediaAssetTest, AnAssetThatEndsWhileItsOpenWaitsAnswersThePlayerAndClosesAfter) {
    auto item = asset();
    auto outcome = resolveToOpen(item);
    // The asset only reacts to errors of a player that holds it, so it has to be the current item
    // although its open is not finished.
    players.player->item = item;
    players.player->post(GXMediaPlayerPlaybackError);
    ASSERT_TRUE(outcome->called);
    EXPECT_EQ(outcome->error->domain(), "DuzurazMediaResolution");
    // The waiting resolution is answered with -3 at once, so the player is not left until the
    // facade's result or a time-out arrives.
    EXPECT_EQ(outcome->error->code(), -3);
    EXPECT_EQ(facade->take(), (Calls{"register", "open zide:///play?movieid=1", "unregister"}))
        << "no end before the title played; the close waits for the open's result";
    // The asset is finished, but the facade has now opened the title. The close queued behind the
    // open goes out on this result, so the title does not stay open.
    postOpenResult(opened());
    EXPECT_EQ(facade->take(), Calls{"close"});
    EXPECT_EQ(item->mediaURL(), std::optional<std::string>("zide:///play?movieid=1")) << "a late result changes nothing";

    // An asset let go while its title is open ends it and closes it.
    postCloseResult();
    players.player->item = nullptr;
    item = nullptr;
    auto dropped = playingAsset();
    players.player->moveTo(kGXMediaPlayerStatePlaying, 8);
    facade->take();
    // The player and the test each hold a reference, and both must go before the asset is
    // destroyed. Destruction then sends the end with the last position, 8, and no reason.
    players.player->item = nullptr;
    dropped = nullptr;
    EXPECT_EQ(facade->take(), (Calls{"end 8", "close", "unregister"}));

    // A player's error posted on another thread: the close still goes through the main thread.
    postCloseResult();
    auto elsewhere = playingAsset();
    players.player->moveTo(kGXMediaPlayerStatePlaying, 9);
    facade->take();
    // Joining first means that the other thread's calls are all recorded before they are read. The
    // end and the unregister are sent on that thread, so here they come before the close, which
    // appears only once the main loop has been drained.
    std::thread([&] { players.player->post(GXMediaPlayerPlaybackError); }).join();
    EXPECT_EQ(facade->take(), (Calls{"end 9 error", "unregister"}));
    drain();
    EXPECT_EQ(facade->take(), Calls{"close"});
}

TEST_F(KRXCarrowMediaAssetTest, OutOfDateSoftwareEndsThePresentationOfItsTitleOnly) {
    MainStackScope stack;
    ManagerScope presentation;
    // The manager made here took the shared place; the test's player manager answers again.
    GXMediaPlayerManagerInterface::setShared(&players);
    auto item = playingAsset();
    players.player->moveTo(kGXMediaPlayerStatePlaying, 20);
    presentation.manager->presentPlayer(players.player);
    // The later check that no player is presented would prove nothing if presenting had failed, so
    // the test stops here in that case.
    ASSERT_EQ(presentation.manager->presentedPlayer(), players.player);

    // The presented player stays the same and only its item changes. The notification names no
    // title, so the asset must check for itself whether it is the one playing.
    players.player->item = asset("zide:///play?movieid=2");
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(DuzurazUnsupportedSWVersionNotification, nullptr);
    EXPECT_EQ(presentation.manager->presentedPlayer(), players.player) << "another item plays";

    // With the asset's own item back in the player, the same notification now ends the
    // presentation.
    players.player->item = item;
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(DuzurazUnsupportedSWVersionNotification, nullptr);
    drain();
    EXPECT_FALSE(presentation.manager->presentedPlayer());
}

}  // namespace
}  // namespace duzuraztest
