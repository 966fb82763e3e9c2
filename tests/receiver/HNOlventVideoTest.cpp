#include "media/playback-ui/GXMediaPlayerController.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaAssetDerivesMediaURL.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "platform/services/KRXDataItem.h"
#include "media/model/GXXMLMediaAsset.h"
#include "media/player/GXMediaPlayerManager.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/media/MediaTime.h"
#include "platform/services/KRXDevice.h"
#include "platform/media/PFAssetResourceLoader.h"
#include "platform/media/PFMediaSelectionGroup.h"
#include "platform/media/PFMetadataItem.h"
#include "platform/foundation/Notification.h"
#include "tests/receiver/OlventAgentFixture.h"
#include "tests/support/JumpingClock.h"

#include <thread>
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXControllerStack.h"

using namespace olventagenttest;

namespace {

// The player class the manager hands out for songs and movies: always the test's instance. Like
// the engine's player it hands out its logs and timed metadata.
class SessionPlayer final : public RecordingPlayer, public HNTessivarDataRetrieval {
public:
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return {GXMediaType::song(), GXMediaType::movie()}; }
    pf::Value timedMetadata() const override { return metadataItems; }
    void purgeTrackList() override { ++purges; }
    bool playingVisualContent() const override { return visual; }
    bool cueMediaWithError(pf::Ref<pf::Error>*) override { return ++cues, true; }
    int cues = 0;
    pf::Value metadataItems;
    int purges = 0;
    bool visual = false;
};

// A store item whose media address the store resolves when asked (every streaming asset resolves
// before it plays); the test answers for it.
class ResolvingAsset final : public GXStreamingMediaAsset {
public:
    explicit ResolvingAsset(pf::Ref<KRXDataItem> item) : GXStreamingMediaAsset(std::move(item)) { made.push_back(this); }
    void resolveMediaURL(Completion completion) override { pending = std::move(completion); }
    Completion pending;
    static inline std::vector<ResolvingAsset*> made;
};

// A player with audio and subtitle renditions to choose from.
class ChoicesPlayer final : public RecordingPlayer {
public:
    std::vector<pf::Ref<pf::Object>> audioOptions() const override { return audio; }
    std::vector<pf::Ref<pf::Object>> subtitleOptions() const override { return subtitles; }
    pf::Ref<pf::Object> selectedAudioOption() const override { return chosenAudio; }
    pf::Ref<pf::Object> selectedSubtitleOption() const override { return chosenSubtitle; }
    void setSelectedAudioOption(const pf::Ref<pf::Object>& o) override { chosenAudio = o; }
    void setSelectedSubtitleOption(const pf::Ref<pf::Object>& o) override { chosenSubtitle = o; }
    std::vector<pf::Ref<pf::Object>> audio, subtitles;
    pf::Ref<pf::Object> chosenAudio, chosenSubtitle;
};

pf::Ref<pf::Object> rendition(const char* type, const char* tag, const char* name) {
    return pf::make<PFMediaSelectionOption>(type, tag, name, std::vector<std::string>{}, -1);
}

// The presentation screen as the agent sees it while a video plays over it.
class PresentationScreen final : public GXContentController, public HNOlventSuspendablePresentation {
public:
    void suspend() override { calls.push_back("suspend"); }
    void resume() override { calls.push_back("resume"); }
    std::vector<std::string> calls;
};

}  // namespace

class HNOlventVideo : public OlventAgentTest {
protected:
    void SetUp() override {
        OlventAgentTest::SetUp();
        // No playback screen: it would drive the scripted player itself.
        GXMediaPlayerController::setFactory([](const pf::Ref<GXMediaPlayer>&) { return nullptr; });
        player = pf::make<SessionPlayer>();
        GXMediaPlayerManager::sharedInstance()->registerPlayerClass<SessionPlayer>([this] {
            return pf::Ref<GXMediaPlayer>(player);
        });
    }
    void TearDown() override {
        agent->olventUIStopVideo(pf::Value::dictionary());
        GXMediaPlayerManager::sharedInstance()->_resetForTesting();
        GXMediaPlayerController::setFactory(nullptr);
        OlventAgentTest::TearDown();
    }
    int32_t startAudio(pf::Value extra = pf::Value::dictionary()) {
        pf::Value parameters = pf::Value::dictionary(
            {{"uuid", "a1"}, {"Content-Location", "http://127.0.0.1:1/a.m4a"}, {"audioOnly", true}});
        for (const auto& [key, value] : extra.dictionaryValue()) parameters.setObjectForKey(value, key);
        return call(pf::kOlventStartVideo, {parameters, pf::Value::dictionary()}).status;
    }
    bool heardEvent(const std::string& event) {
        return olventtest::runUntil([&] { return std::find(events.begin(), events.end(), event) != events.end(); });
    }

    pf::Ref<SessionPlayer> player;
};

TEST_F(HNOlventVideo, OptionsFollowTheStartParameters) {
    auto valid = pf::MediaTime::make(12000, 1000).dictionaryRepresentation();
    auto invalid = pf::Value::dictionary({{"value", 5000}, {"timescale", 1000}, {"flags", 0}, {"epoch", 0}});
    pf::Date date(1000), estimate(2000);
    pf::Ref<pf::Error> error;
    auto options = HNOlventAgent::_playbackOptionsForParametersError(
        pf::Value::dictionary({{"rate", 0},
                               {"Start-Position", 0.5},
                               {"Start-Date", pf::Value(date)},
                               {"Start-Estimated-Date", pf::Value(estimate)},
                               {"forwardEndTime", valid},
                               {"reverseEndTime", invalid},
                               {"muted", true}}),
        &error);
    EXPECT_FALSE(error);
    EXPECT_TRUE(options["resumeMenuDisabled"].boolValue());
    EXPECT_EQ(options["shouldBeginPlaybackImmediately"].boolValue(true), false);
    EXPECT_DOUBLE_EQ(options["startPosition"].doubleValue(), 0.5);
    EXPECT_EQ(options["startDate"].dateValue().timeIntervalSinceReferenceDate(), 2000);
    EXPECT_TRUE(options["dateIsEstimate"].boolValue());
    EXPECT_DOUBLE_EQ(options["forwardPlaybackEndTime"].doubleValue(), 12);
    EXPECT_TRUE(options["reversePlaybackEndTime"].isNull()) << "a time without its valid flag sets nothing";
    EXPECT_TRUE(options["muted"].boolValue());
    EXPECT_TRUE(options["parentalControlsDisabled"].isNull());

    auto playing = HNOlventAgent::_playbackOptionsForParametersError(pf::Value::dictionary({{"rate", 1}}), &error);
    EXPECT_TRUE(playing["shouldBeginPlaybackImmediately"].isNull());

    auto partial = HNOlventAgent::_playbackOptionsForParametersError(
        pf::Value::dictionary({{"Start-Position", 3}, {"volume", "loud"}}), &error);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), -6756);
    EXPECT_EQ(partial["startPosition"].intValue(), 3) << "what was built before the fault stays";
}

TEST_F(HNOlventVideo, APurchaseOnScreenDeniesAVideo) {
    mainStack.stack()->pushController(pf::make<KRXMusicStoreAcquisitionController>());
    EXPECT_EQ(startAudio(), 200453);
    EXPECT_TRUE(logHolds("Olvent interruption for video denied: 200453"));
    EXPECT_FALSE(agent->videoPlayer());
    EXPECT_EQ(player->state, kGXMediaPlayerStateStopped);
}

TEST_F(HNOlventVideo, AnAudioItemPlaysWithoutAScreenAndReportsItsStates) {
    EXPECT_EQ(startAudio(pf::Value::dictionary({{"rate", 0}, {"Start-Position", 1.5}})), 0);
    EXPECT_EQ(agent->videoPlayer().get(), player.get());
    EXPECT_EQ(player->state, kGXMediaPlayerStatePaused) << "rate 0 starts paused";
    EXPECT_FLOAT_EQ(player->startPositionSet.value_or(-1), 1.0f);
    EXPECT_EQ(player->playlistEnd, 1);
    EXPECT_TRUE(heardEvent("paused"));

    player->info = pf::Value::dictionary({{"rate", 1}});
    player->setStateWithError(kGXMediaPlayerStateLoading, nullptr);
    EXPECT_TRUE(heardEvent("loading {\"uuid\":\"a1\"}"));
    player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    EXPECT_TRUE(heardEvent("playing {\"rate\":1}"));

    player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    EXPECT_TRUE(heardEvent("stopped"));
    EXPECT_FALSE(agent->videoPlayer());
}

TEST_F(HNOlventVideo, ANegativeStartPositionBecomesTheStart) {
    EXPECT_EQ(startAudio(pf::Value::dictionary({{"Start-Position", -0.2}})), 0);
    EXPECT_FLOAT_EQ(player->startPositionSet.value_or(-1), 0.0f);
    EXPECT_EQ(player->state, kGXMediaPlayerStatePlaying);
}

TEST_F(HNOlventVideo, AnItemWithoutAWebLocationIsRefused) {
    EXPECT_EQ(call(pf::kOlventStartVideo,
                   {pf::Value::dictionary({{"Content-Location", "file:///etc/passwd"}}), pf::Value::dictionary()})
                  .status,
              -6705);
    EXPECT_FALSE(agent->videoPlayer());
}

TEST_F(HNOlventVideo, StoppingEverythingStopsTheSessionPlayerAndDropsTheSession) {
    ASSERT_EQ(startAudio(), 0);
    ASSERT_EQ(player->state, kGXMediaPlayerStatePlaying);
    EXPECT_TRUE(agent->sessionPlaybackMetaData().isDictionary());
    EXPECT_EQ(call(pf::kOlventStopVideo, {pf::Value::dictionary({{"closeAll", true}})}).status, 0);
    EXPECT_EQ(player->state, kGXMediaPlayerStateStopped);
    EXPECT_FALSE(agent->videoPlayer());
    EXPECT_TRUE(agent->sessionPlaybackMetaData().isNull());
    EXPECT_TRUE(agent->sessionStartupMetrics().isNull());
}

TEST_F(HNOlventVideo, RemovingTheFirstItemBeforeItsCueWaitsForTheNext) {
    ASSERT_EQ(startAudio(), 0);
    EXPECT_EQ(perform("playlistRemove", pf::Value::dictionary({{"item", pf::Value::dictionary({{"uuid", "zz"}})}})),
              -6727);
    EXPECT_EQ(perform("playlistRemove", pf::Value::dictionary({{"item", pf::Value::dictionary({{"uuid", "a1"}})}})), 0);
    EXPECT_FALSE(agent->videoPlayer());
    EXPECT_EQ(player->state, kGXMediaPlayerStateStopped);
    events.clear();

    clock.advance(2.4);
    olventtest::runUntil([] { return false; }, 0.05);
    EXPECT_TRUE(std::find(events.begin(), events.end(), "stopped") == events.end()) << "not before 2.5 s";
    clock.advance(0.1);
    EXPECT_TRUE(heardEvent("stopped"));
}

TEST_F(HNOlventVideo, RemovingTheFirstItemBeforeItsCueGoesOnWithTheNextOfTheList) {
    ASSERT_EQ(startAudio(), 0);
    ASSERT_EQ(perform("playlistInsert",
                      pf::Value::dictionary({{"item", pf::Value::dictionary({{"uuid", "b2"},
                                                                              {"audioOnly", true},
                                                                              {"Content-Location", "http://h/b.m4a"}})}})),
              0);
    ASSERT_EQ(player->items.size(), 2u);
    EXPECT_EQ(perform("playlistRemove", pf::Value::dictionary({{"item", pf::Value::dictionary({{"uuid", "a1"}})}})), 0);
    EXPECT_TRUE(heardEvent("currentItemChanged {\"uuid\":\"b2\"}"));
    EXPECT_TRUE(logHolds("Olvent-Playlist RE-START : b2"));
    EXPECT_TRUE(logHolds("Olvent-Playlist CURRENT ASSET CHANGED : b2"));
    EXPECT_EQ(agent->videoPlayer().get(), player.get());
    EXPECT_EQ(player->current->externalID().value_or(""), "b2");
}

TEST_F(HNOlventVideo, AnInsertWhileWaitingRestartsWithIt) {
    ASSERT_EQ(startAudio(), 0);
    ASSERT_EQ(perform("playlistRemove", pf::Value::dictionary({{"item", pf::Value::dictionary({{"uuid", "a1"}})}})), 0);
    clock.advance(1);
    EXPECT_EQ(perform("playlistInsert",
                      pf::Value::dictionary({{"item", pf::Value::dictionary({{"uuid", "b2"},
                                                                              {"audioOnly", true},
                                                                              {"Content-Location", "http://h/b.m4a"}})}})),
              0);
    EXPECT_TRUE(heardEvent("currentItemChanged {\"uuid\":\"b2\"}"));
    EXPECT_EQ(agent->videoPlayer().get(), player.get());
    EXPECT_EQ(player->current->externalID().value_or(""), "b2");
    events.clear();
    clock.advance(2);
    olventtest::runUntil([] { return false; }, 0.05);
    EXPECT_TRUE(std::find(events.begin(), events.end(), "stopped") == events.end()) << "the wait has ended";

    EXPECT_EQ(perform("playlistInsert",
                      pf::Value::dictionary({{"item", pf::Value::dictionary({{"uuid", "c3"},
                                                                              {"audioOnly", true},
                                                                              {"Content-Location", "http://h/c.m4a"}})}})),
              0);
    EXPECT_EQ(player->items.size(), 2u) << "a later insert is appended";
}

TEST_F(HNOlventVideo, ResourceRequestsWaitForTheSendersAnswer) {
    ASSERT_EQ(startAudio(), 0);
    auto makeRequest = [&] {
        auto request = pf::make<PFAssetResourceLoadingRequest>(
            pf::URLRequest(pf::URL::URLWithString("http://127.0.0.1:1/key?token=x")));
        EXPECT_TRUE(agent->handleFailedURLRequest(request.get()));
        EXPECT_TRUE(olventtest::runUntil([&] {
            for (const auto& e : events)
                if (e.rfind("failedURLRequest", 0) == 0 && e.find(request->requestID()) != std::string::npos) return true;
            return false;
        }));
        EXPECT_FALSE(request->isFinished()) << "the player waits";
        return request;
    };
    auto answer = [&](const pf::Ref<PFAssetResourceLoadingRequest>& request, pf::Value fields) {
        fields.setObjectForKey(request->requestID(), "FCUP_Response_RequestID");
        fields.setObjectForKey("http://elsewhere.example/other", "FCUP_Response_URL");
        return perform("failedURLResponse", fields);
    };

    auto notModified = makeRequest();
    EXPECT_EQ(answer(notModified, pf::Value::dictionary({{"FCUP_Response_StatusCode", 304},
                                                         {"FCUP_Response_Data", pf::Value(pf::Bytes{1, 2, 3})}})),
              0);
    ASSERT_TRUE(notModified->isFinished());
    EXPECT_EQ(notModified->data(), (pf::Bytes{1, 2, 3}));
    ASSERT_TRUE(notModified->response());
    EXPECT_EQ(notModified->response()->statusCode(), 304);
    EXPECT_EQ(notModified->response()->url().host(), "127.0.0.1") << "answered under the request's own URL";

    struct Case {
        pf::Value fields;
        int64_t code;
    };
    const Case failures[] = {
        {pf::Value::dictionary({{"FCUP_Response_StatusCode", 302}}), 302},
        {pf::Value::dictionary(), -1},
        {pf::Value::dictionary({{"FCUP_Response_StatusCode", 302},
                                {"FCUP_Response_Headers", pf::Value::dictionary({{"Location", "file:///etc/passwd"}})}}),
         302},
    };
    for (const auto& c : failures) {
        auto request = makeRequest();
        EXPECT_EQ(answer(request, c.fields), 0);
        ASSERT_TRUE(request->isFinished());
        ASSERT_TRUE(request->error()) << c.fields.description();
        EXPECT_EQ(request->error()->code(), c.code);
        EXPECT_FALSE(request->redirect());
    }

    auto moved = makeRequest();
    EXPECT_EQ(answer(moved, pf::Value::dictionary({{"FCUP_Response_StatusCode", 302},
                                                   {"FCUP_Response_Headers",
                                                    pf::Value::dictionary({{"Location", "https://cdn.example/k"}})}})),
              0);
    ASSERT_TRUE(moved->redirect());
    EXPECT_EQ(moved->redirect()->url().absoluteString(), "https://cdn.example/k");

    EXPECT_EQ(perform("failedURLResponse", pf::Value::dictionary()), -6708);
    EXPECT_EQ(perform("failedURLResponse", pf::Value::dictionary({{"FCUP_Response_RequestID", "nobody"}})), -6727);
    auto dropped = makeRequest();
    agent->olventUIStopVideo(pf::Value::dictionary());
    EXPECT_TRUE(dropped->isCancelled()) << "pending requests end with the session";
}

TEST_F(HNOlventVideo, StartUpTimesBecomeDurationsOnceTheBufferSufficesWhateverTheDateDoes) {
    auto jumping = JumpingClock::continuingCurrent();
    jumping->advance(10);
    ASSERT_EQ(startAudio(), 0);
    auto center = pf::NotificationCenter::defaultCenter();
    jumping->advance(2);
    center->postNotificationNameObject(GXMediaPlayerMediaCued, player.get());
    // The box sets its date from the network while the buffer fills.
    jumping->jumpWallDate(-3600);
    jumping->advance(3);
    center->postNotificationNameObject(GXMediaPlayerBufferSufficientToPlay, player.get());
    ASSERT_TRUE(agent->sessionStartupMetricsAvailable());

    KRXDevice::setInternalBuildOverrideForTesting(true);
    auto metrics = get("playbackInfo").value["HXV_StartupMetrics"];
    KRXDevice::setInternalBuildOverrideForTesting(std::nullopt);
    EXPECT_DOUBLE_EQ(metrics["total"].doubleValue(), 5);
    EXPECT_DOUBLE_EQ(metrics["cue"].doubleValue(), 2);
    EXPECT_DOUBLE_EQ(metrics["buffer"].doubleValue(), 3);
    EXPECT_DOUBLE_EQ(metrics["acquisition"].doubleValue(), 0);
}

TEST_F(HNOlventVideo, ThePlayersDoingsReachTheSender) {
    ASSERT_EQ(startAudio(), 0);
    auto other = pf::make<SessionPlayer>();
    struct Case {
        const char* notification;
        pf::Value userInfo;
        const char* heard;  // null: nothing
    };
    const Case cases[] = {
        {kGXMediaPlayerTimeSkipped, {}, "timeJumped {\"uuid\":\"a1\"}"},
        {GXMediaPlayerEventWantsNextRemoteMedia, {}, "userNext"},
        {GXMediaPlayerEventWantsPreviousRemoteMedia, {}, "userPrevious"},
        {HNTessivarAccessLogChanged, {}, "accessLogChanged {\"uuid\":\"a1\"}"},
        {GXMediaPlayerPlaylistAssetPlayedToEndTime, {}, "itemPlayedToEnd {\"uuid\":\"a1\"}"},
        {GXMediaPlayerPlaylistAssetRemoved, pf::Value::dictionary({{"PreviousUUID", "b2"}}), "itemRemoved {\"uuid\":\"b2\"}"},
        {GXMediaPlayerPlaylistAssetRemoved, pf::Value::dictionary(), nullptr},
        {GXMediaPlayerPeriodicMetadataChanged, {}, "metaDataChanged"},
    };
    auto center = pf::NotificationCenter::defaultCenter();
    for (const auto& c : cases) {
        events.clear();
        center->postNotificationNameObjectUserInfo(c.notification, other.get(), c.userInfo);
        center->postNotificationNameObjectUserInfo(c.notification, player.get(), c.userInfo);
        // A sentinel the sender hears after whatever the notification made.
        center->postNotificationNameObject(GXMediaPlayerEventWantsNextRemoteMedia, player.get());
        ASSERT_TRUE(heardEvent("userNext")) << c.notification;
        std::vector<std::string> expected;
        if (c.heard) expected.push_back(c.heard);
        expected.push_back("userNext");
        if (std::string(c.notification) == GXMediaPlayerEventWantsNextRemoteMedia) expected = {"userNext", "userNext"};
        EXPECT_TRUE(olventtest::runUntil([&] { return events.size() >= expected.size(); }));
        EXPECT_EQ(events, expected) << c.notification << ": only the session's player is heard";
    }
    EXPECT_EQ(player->purges, 2) << "a removal purges the player's list";
    EXPECT_EQ(other->purges, 0);
    EXPECT_TRUE(logHolds("!!!Olvent-Playlist REMOVED (no UUID)!!!"));

    player->current = nullptr;
    center->postNotificationNameObject(GXMediaPlayerPlaylistAssetPlayedToEndTime, player.get());
    EXPECT_TRUE(logHolds("!!!Olvent-Playlist HIT END (no UUID)!!!"));
}

TEST_F(HNOlventVideo, AnAudioItemNeverEnds) {
    ASSERT_EQ(startAudio(), 0);
    events.clear();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPPlaybackEnded, player.get());
    player->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
    EXPECT_TRUE(heardEvent("paused")) << "its states are still reported";
    EXPECT_TRUE(logHolds("Will not end playback for infinite playlist"));
    EXPECT_TRUE(std::find(events.begin(), events.end(), "ended {\"uuid\":\"a1\"}") == events.end());
}

TEST_F(HNOlventVideo, AfterAVideosEndOnlyItsStopIsReported) {
    ASSERT_EQ(call(pf::kOlventStartVideo,
                   {pf::Value::dictionary({{"uuid", "v1"}, {"Content-Location", "http://127.0.0.1:1/v.mp4"}}),
                    pf::Value::dictionary()})
                  .status,
              0);
    ASSERT_EQ(agent->videoPlayer().get(), player.get());
    player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    ASSERT_TRUE(heardEvent("playing {}"));
    events.clear();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPPlaybackEnded, player.get());
    player->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
    player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    ASSERT_TRUE(heardEvent("stopped"));
    EXPECT_EQ(events, (std::vector<std::string>{"ended {\"uuid\":\"v1\"}", "stopped"}));
    EXPECT_FALSE(agent->videoPlayer());
}

TEST_F(HNOlventVideo, APresentationWaitsWhileAVideoPlaysOverIt) {
    auto screen = pf::make<PresentationScreen>();
    screen->addLabel("kOlventPresentationControllerLabel");
    mainStack.stack()->pushController(screen);

    ASSERT_EQ(startAudio(), 0);
    EXPECT_EQ(screen->calls, std::vector<std::string>{"suspend"});
    player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    EXPECT_TRUE(heardEvent("stopped"));
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"suspend", "resume"})) << "the player's stop ends the session";

    // A video nobody presents (there is no playback screen here) is no active player; only
    // "closeAll" stops it.
    for (bool closeAll : {false, true}) {
        screen->calls.clear();
        player->visual = true;
        ASSERT_EQ(call(pf::kOlventStartVideo,
                       {pf::Value::dictionary({{"uuid", "v1"}, {"Content-Location", "http://127.0.0.1:1/v.mp4"}}),
                        pf::Value::dictionary()})
                      .status,
                  0);
        player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
        ASSERT_FALSE(GXMediaPlayerManager::sharedInstance()->activePlayer());
        EXPECT_EQ(call(pf::kOlventStopVideo, {pf::Value::dictionary({{"closeAll", closeAll}})}).status, 0);
        EXPECT_EQ(player->state, closeAll ? kGXMediaPlayerStateStopped : kGXMediaPlayerStatePlaying) << closeAll;
        EXPECT_EQ(screen->calls, (std::vector<std::string>{"suspend", "resume"})) << closeAll;
        EXPECT_FALSE(agent->videoPlayer());
        EXPECT_TRUE(agent->sessionPlaybackMetaData().isNull());
        EXPECT_TRUE(agent->sessionXmlPlaybackMetaData().isNull());
        EXPECT_TRUE(agent->sessionStartupMetrics().isNull());
    }
}

TEST_F(HNOlventVideo, TimedMetadataReachesTheSenderAsDictionaries) {
    auto title = pf::make<PFMetadataItem>(pf::Value("TIT2"), PFMetadataKeySpaceID3, pf::Value("Live at noon"));
    title->setTime(pf::MediaTime::make(2500, 1000));
    title->setLocale("en_GB");
    title->setExtraAttributes(pf::Value::dictionary({{"info", "station"}}));
    auto bare = pf::make<PFMetadataItem>(pf::Value(), "", pf::Value());
    pf::Value items = pf::Value::array({pf::Value(title), pf::Value(bare)});

    pf::Value converted = HNOlventAgent::_timedMetadataFromAVTimedMetadata(items);
    ASSERT_EQ(converted.count(), 2u);
    EXPECT_EQ(converted[0]["key"].stringValue(), "TIT2");
    EXPECT_EQ(converted[0]["keyspace"].stringValue(), "org.id3");
    EXPECT_EQ(converted[0]["locale"].stringValue(), "en_GB");
    EXPECT_EQ(converted[0]["value"].stringValue(), "Live at noon");
    EXPECT_EQ(converted[0]["info"].stringValue(), "station");
    EXPECT_DOUBLE_EQ(pf::MediaTime::makeFromDictionary(converted[0]["timestamp"]).seconds(), 2.5);
    EXPECT_EQ(converted[1].count(), 0u) << "only what an item has";

    ASSERT_EQ(startAudio(), 0);
    player->metadataItems = items;
    auto reply = get("timedMetadataArray");
    EXPECT_EQ(reply.status, 0);
    ASSERT_EQ(reply.value.count(), 2u) << "the dictionaries cross the service";
    EXPECT_EQ(reply.value[0]["value"].stringValue(), "Live at noon");
}

TEST_F(HNOlventVideo, TheSenderReadsAndPicksTheRenditions) {
    auto choices = usePlayer<ChoicesPlayer>();
    choices->audio = {rendition("soun", "en", "English"), rendition("soun", "fr", "Français")};
    choices->subtitles = {rendition("sbtl", "de", "Deutsch")};
    EXPECT_EQ(get("selectedMediaArray").status, -6727) << "nothing chosen yet";
    choices->chosenAudio = choices->audio[0];
    EXPECT_EQ(olventtest::json(get("selectedMediaArray").value),
              "[{\"languageTag\":\"en\",\"mediaType\":\"soun\",\"name\":\"English\"}]");

    struct Case {
        pf::Value selection;
        int32_t status;
    };
    const Case refused[] = {
        {pf::Value::array({"fr"}), -6756},
        {pf::Value::array({pf::Value::dictionary({{"mediaType", "soun"}})}), -6756},
        {pf::Value::array({pf::Value::dictionary({{"mediaType", "soun"}, {"languageTag", "fr"}}),
                           pf::Value::dictionary({{"mediaType", "sbtl"}, {"languageTag", "it"}})}),
         -6727},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(set("selectedMediaArray", c.selection), c.status) << c.selection.description();
        EXPECT_EQ(choices->chosenAudio.get(), choices->audio[0].get()) << "a refused list changes nothing";
    }
    EXPECT_EQ(set("selectedMediaArray",
                  pf::Value::array({pf::Value::dictionary({{"mediaType", "soun"}, {"languageTag", "fr"}}),
                                    pf::Value::dictionary({{"mediaType", "sbtl"}, {"languageTag", "de"}})})),
              0);
    EXPECT_EQ(choices->chosenAudio.get(), choices->audio[1].get());
    EXPECT_EQ(choices->chosenSubtitle.get(), choices->subtitles[0].get());
    EXPECT_EQ(get("selectedMediaArray").value.count(), 2u);
}

TEST_F(HNOlventVideo, TheNextItemTakesThePendingMetadata) {
    ASSERT_EQ(startAudio(), 0);
    EXPECT_EQ(set("metaData", pf::Value::dictionary({{"artist", "Band"}})), 0);
    std::vector<bool> displayUpdates;
    auto center = pf::NotificationCenter::defaultCenter();
    auto token = center->addObserverForNameObjectQueueUsingBlock(
        GXMediaPlayerPeriodicMetadataChanged, player.get(), nullptr, [&](pf::Notification* n) {
            displayUpdates.push_back(n->userInfo()[GXMediaPlayerShouldUpdateMetadataDisplayKey].boolValue(true));
        });
    auto next = pf::make<GXXMLMediaAsset>();
    next->setObjectForKey("b2", "id");
    player->current = next;
    events.clear();
    center->postNotificationNameObject(GXMPCurrentAssetChanged, player.get());
    EXPECT_TRUE(heardEvent("currentItemChanged {\"uuid\":\"b2\"}"));
    EXPECT_EQ(next->artist().value_or(""), "Band");
    EXPECT_EQ(displayUpdates, std::vector<bool>{false});

    center->postNotificationNameObject(kRMediaPlayerPlaylistAssetChangedToNil, player.get());
    EXPECT_TRUE(heardEvent("currentItemChanged {}"));
    player->current = pf::make<GXXMLMediaAsset>();
    center->postNotificationNameObject(GXMPCurrentAssetChanged, player.get());
    EXPECT_TRUE(olventtest::runUntil([&] { return logHolds("!!!Olvent-Playlist CURRENT ASSET CHANGED (no UUID)!!!"); }));
    center->removeObserver(token.get());
    EXPECT_EQ(displayUpdates.size(), 1u) << "an item without an ID takes nothing";
}

TEST_F(HNOlventVideo, ASecondStartHearsThePlayerOnce) {
    ASSERT_EQ(startAudio(), 0);
    ASSERT_EQ(startAudio(), 0);
    events.clear();
    auto center = pf::NotificationCenter::defaultCenter();
    center->postNotificationNameObject(kGXMediaPlayerTimeSkipped, player.get());
    center->postNotificationNameObject(GXMediaPlayerEventWantsPreviousRemoteMedia, player.get());
    ASSERT_TRUE(heardEvent("userPrevious"));
    EXPECT_EQ(events, (std::vector<std::string>{"timeJumped {\"uuid\":\"a1\"}", "userPrevious"}));
}

TEST_F(HNOlventVideo, AStoreSongIsCuedOnceTheStoreNamesItsAddress) {
    GXStreamingMediaAsset::setImplementationClass(GXStreamingMediaAsset::implementationClass<ResolvingAsset>());
    pf::Value song = pf::Value::dictionary({{"uuid", "s1"},
                                            {"purchasedMediaKind", "music"},
                                            {"itemType", "purchased"},
                                            {"buyParams", "id=3"},
                                            {"storeSessionToken", pf::Value(pf::Bytes{1, 2})}});
    auto center = pf::NotificationCenter::defaultCenter();
    for (bool fails : {false, true}) {
        ResolvingAsset::made.clear();
        const int cuesBefore = player->cues;
        ASSERT_EQ(call(pf::kOlventStartVideo, {song, pf::Value::dictionary()}).status, 0) << fails;
        ASSERT_EQ(ResolvingAsset::made.size(), 1u);
        ResolvingAsset* asset = ResolvingAsset::made.front();
        ASSERT_TRUE(asset->pending) << "the store is asked for the address";
        EXPECT_EQ(player->state, kGXMediaPlayerStatePlaying);
        EXPECT_EQ(player->cues, cuesBefore) << "nothing is cued before the address is known";
        EXPECT_TRUE(agent->sessionStartupMetrics()["HXStartupBeginAcquisitionKey"].isNumber());
        center->postNotificationNameObject("KRXMusicStoreFennickMediaResolutionComplete", nullptr);
        EXPECT_TRUE(agent->sessionStartupMetrics()["HXStartupEndAcquisitionKey"].isNumber());

        events.clear();
        // Answered on another thread, as the store does.
        std::thread([completion = asset->pending, fails] {
            completion(fails ? pf::Error::errorWithDomainCodeUserInfo("StoreErrors", 7) : nullptr);
        }).join();
        if (fails) {
            // The error names the item it is about.
            EXPECT_TRUE(heardEvent("error {\"code\":7,\"domain\":\"StoreErrors\",\"uuid\":\"s1\"}"))
                << testing::PrintToString(events);
            EXPECT_EQ(player->cues, cuesBefore);
        } else {
            EXPECT_TRUE(olventtest::runUntil([&] { return player->cues == cuesBefore + 1; }));
            EXPECT_TRUE(agent->sessionStartupMetrics()["HXStartupBeginCueMediaKey"].isNumber());
        }
        agent->olventUIStopVideo(pf::Value::dictionary());
    }
    GXStreamingMediaAsset::setImplementationClass(nullptr);
}

TEST_F(HNOlventVideo, ARestartWithoutAPlayerStopsTheSession) {
    ASSERT_EQ(startAudio(), 0);
    ASSERT_EQ(perform("playlistRemove", pf::Value::dictionary({{"item", pf::Value::dictionary({{"uuid", "a1"}})}})), 0);
    GXMediaPlayerManager::sharedInstance()->_resetForTesting();  // no player plays songs now
    events.clear();
    EXPECT_EQ(perform("playlistInsert",
                      pf::Value::dictionary({{"item", pf::Value::dictionary({{"uuid", "b2"},
                                                                              {"audioOnly", true},
                                                                              {"Content-Location", "http://h/b.m4a"}})}})),
              100);
    EXPECT_TRUE(heardEvent("stopped"));
    EXPECT_TRUE(logHolds("### Olvent stop on error"));
    EXPECT_FALSE(logHolds("### Olvent perform action 'playlistInsert' failed")) << "the sender heard it already";
    EXPECT_EQ(perform("playlistInsert", pf::Value::dictionary({{"item", pf::Value::dictionary()}})), -6705);
    EXPECT_TRUE(logHolds("### Olvent perform action 'playlistInsert' failed: -6705"));
}
