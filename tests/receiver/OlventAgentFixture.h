/*
 * Runs the shared agent against a receiver service in the same process, with one connected sender
 * standing for the remote device. A call goes from the sender through the service to the agent,
 * which acts on a recording player whose fields a test can read or preset. Replies, events,
 * notices and log lines come back through handlers into the fixture's containers while the test
 * waits on a condition. Setup must install the service before it fetches the agent, and teardown
 * detaches the agent again because it outlives the test.
 */
#pragma once

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/HNTessivarDataRetrieval.h"
#include "platform/base/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/receiver/OlventCalls.h"
#include "platform/receiver/OlventReceiverService.h"
#include "platform/receiver/OlventReceiverUIXPCServer.h"
#include "platform/receiver/OlventSender.h"
#include "platform/services/KRXLog.h"
#include "platform/services/NetworkUtilities.h"
#include "receiver/HNOlventAgent.h"
#include "tests/platform/receiver/OlventTestSupport.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/MainStackScope.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "ui/controllers/GXContentController.h"
#include "ui/controllers/GXController.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// The store's purchase screen, as the agent recognises it: by the name of its class.
class KRXMusicStoreAcquisitionController final : public GXContentController {};

namespace olventagenttest {

// A player that keeps what the agent tells it.
class RecordingPlayer : public GXMediaPlayer {
public:
    // The state is stored before the notification goes out, so an observer that asks for
    // playerState() already gets the new one. Setting the same state again still posts.
    bool setStateWithError(int32_t s, pf::Ref<pf::Error>*) override {
        state = s;
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXMPStateChanged, this);
        return true;
    }
    int32_t playerState() const override { return state; }
    double duration() const override { return length; }
    double elapsedTime() const override { return elapsed; }
    void setElapsedTime(double t) override { elapsed = t; }
    pf::Value playbackInfo() const override { return info; }
    bool isTrackEnabled(int32_t track) const override { return track == enabledTrack; }
    // There is one slot for the enabled track, so enabling track 4 while 3 is on turns 3 off.
    void setTrackEnabledForTrackID(bool enabled, int32_t track) override { enabledTrack = enabled ? track : -1; }
    void setMuted(bool m) override { isMuted = m; }
    void setVolume(float v) override { playerVolume = v; }
    void setMediaAssetEndAction(int32_t action) override { endAction = action; }
    void setForwardPlaybackEndTime(double t) override { forwardEnd = t; }
    void setReversePlaybackEndTime(double t) override { reverseEnd = t; }
    void setPlaybackDate(std::optional<pf::Date> d) override { date = d; }
    void setTextStyleRules(const pf::Value& rules) override { textRules = rules; }
    // The list is replaced whatever the index, but the current item changes only for an index
    // inside it. With two items, index 1 selects the second, while -1 or 2 keeps the previous one.
    bool setMediaAtIndexInTrackList(int64_t index, const AssetList& list, pf::Ref<pf::Error>*) override {
        items = list;
        if (index >= 0 && size_t(index) < list.size()) current = list[size_t(index)];
        return true;
    }
    AssetList trackList() const override { return items; }
    void appendMediaList(const AssetList& more) override { items.insert(items.end(), more.begin(), more.end()); }
    // Removal goes by object identity and takes out repeated entries of the same asset. The
    // current item is not touched.
    void removeMedia(const pf::IRef<GXMediaAsset>& asset) override {
        std::erase_if(items, [&](const auto& a) { return a.get() == asset.get(); });
    }
    // Cueing is the test's to announce.
    bool cueMediaWithError(pf::Ref<pf::Error>*) override { return true; }
    pf::IRef<GXMediaAsset> media() const override { return current; }
    void setStartPosition(float p) override { startPositionSet = p; }
    void setPlaylistEndAction(int32_t a) override { playlistEnd = a; }

    int32_t state = kGXMediaPlayerStateStopped;
    double length = 100, elapsed = 0;
    // Like the length, this has no setter among the overrides: a test assigns it directly to
    // decide what the agent will read.
    pf::Value info;
    int32_t enabledTrack = -1;
    bool isMuted = false;
    float playerVolume = 1;
    // Here, in the end times and in playlistEnd, -1 means not set yet, as an empty optional does
    // for the date and start position. A test can so tell an untouched value from one the agent
    // wrote.
    int32_t endAction = -1;
    double forwardEnd = -1, reverseEnd = -1;
    std::optional<pf::Date> date;
    pf::Value textRules;
    pf::IRef<GXMediaAsset> current;
    AssetList items;
    std::optional<float> startPositionSet;
    int32_t playlistEnd = -1;
};

// A player of the engine's kind, with logs to hand out.
class LoggingPlayer final : public RecordingPlayer, public HNTessivarDataRetrieval {
public:
    pf::Value timedMetadata() const override { return {}; }
    pf::Value accessLogArray() const override { return pf::Value::array({"entry"}); }
};

// The agent against the receiver core in this process, with one sender let in. Replies and
// events the sender hears are kept; log lines of the receiver's component too. `Base` is the
// test's own fixture: a plain one, or the headless harness for tests of screens.
template <typename Base> class OlventAgentTestOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        // Kept so that teardown can put back the level, which is shared by the whole process.
        previousLevel = KRXLogLevel();
        KRXLogSetLevel(6);
        KRXLogEnableComponent("Olvent", [this](const std::string& line) { log.push_back(line); });
        pf::NetworkUtilities::setAvailabilityForTesting(true, true);
        service = pf::make<pf::OlventReceiverService>();
        // Must come before the agent is fetched: if this is the first use in the process, the
        // agent registers while being made and has to find this service.
        OlventReceiverUIXPCServer_UseServiceForTesting(service);
        agent = HNOlventAgent::sharedInstance();
        // The agent registers once, when it is made; a later test of the process registers again.
        OlventReceiverUIXPCServer_SetDelegate(pf::IWeak<OlventReceiverUIDelegate>(agent));
        // The sender is made only once the service reports a delegate, so its first call already
        // has an agent to go to.
        ASSERT_TRUE(olventtest::runUntil([&] { return service->status()["delegate"].boolValue(); }));
        pf::OlventSender::Handlers handlers;
        handlers.welcomed = [this](const pf::OlventSender::Welcome&) { welcomed = true; };
        handlers.reply = [this](int64_t id, int32_t status, const pf::Value& value, const pf::Value&) {
            replies[id] = {status, value};
        };
        handlers.event = [this](const std::string& name, const pf::Value& payload) {
            // Events are kept as one string: the name alone for a null payload, otherwise the
            // name, a space and the payload as JSON.
            events.push_back(name + (payload.isNull() ? "" : " " + olventtest::json(payload)));
        };
        handlers.notice = [this](const std::string& name, uint64_t state) {
            notices.push_back(name + " " + std::to_string(state));
        };
        sender = pf::OlventSender::senderForService(*service, handlers);
        sender->hello("Phone");
        // Calls wait for the welcome. A failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(olventtest::runUntil([&] { return welcomed; }));
    }

    void TearDown() override {
        // The agent is shared by the whole process, so a player or metrics left on it would carry
        // over into the next test.
        agent->setVideoPlayer(nullptr);
        agent->setSessionStartupMetrics({});
        agent->setSessionStartupMetricsAvailable(false);
        // The delegate is cleared while the test's service is still the one in use; only then is
        // the service replaced and shut down.
        OlventReceiverUIXPCServer_SetDelegate(nullptr);
        OlventReceiverUIXPCServer_UseServiceForTesting(nullptr);
        service->invalidate();
        pf::NetworkUtilities::setAvailabilityForTesting(std::nullopt, std::nullopt);
        // The handler from SetUp captures this fixture, so an empty one takes its place before the
        // fixture is destroyed.
        KRXLogEnableComponent("Olvent", [](const std::string&) {});
        KRXLogSetLevel(previousLevel);
        Base::TearDown();
    }

    struct Reply {
        int32_t status = 0;
        pf::Value value;
    };

    // One call by the sender, answered through the service.
    Reply call(const char* selector, const pf::Value::Array& arguments) {
        // The id ties the answer to this call, so replies to other calls can arrive in between. If
        // none comes, the expectation fails and the lookup below adds a blank Reply with status 0.
        int64_t id = sender->call(selector, arguments);
        EXPECT_TRUE(olventtest::runUntil([&] { return replies.count(id) > 0; })) << selector;
        return replies[id];
    }
    Reply get(const std::string& name, const pf::Value& qualifier = {}) {
        return call(pf::kOlventGetProperty, {name, qualifier});
    }
    // The value travels last, after the qualifier, although it comes second in this helper's own
    // parameters.
    int32_t set(const std::string& name, const pf::Value& value, const pf::Value& qualifier = {}) {
        return call(pf::kOlventSetProperty, {name, qualifier, value}).status;
    }
    int32_t perform(const std::string& request, const pf::Value& input = pf::Value::dictionary()) {
        return call(pf::kOlventPerform, {request, input}).status;
    }

    // The player is returned as its own type, so a test can read the recorded fields or ask for a
    // LoggingPlayer instead.
    template <typename P = RecordingPlayer> pf::Ref<P> usePlayer() {
        auto player = pf::make<P>();
        agent->setVideoPlayer(player);
        return player;
    }

    bool logHolds(const std::string& text) const {
        for (const auto& line : log)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    // Compares the whole text, name, space and state number, as the notice handler builds it,
    // whereas logHolds accepts any fragment of a line.
    bool heard(const std::string& notice) const {
        for (const auto& n : notices)
            if (n == notice) return true;
        return false;
    }

    int previousLevel = 0;
    std::vector<std::string> log;
    pf::Ref<pf::OlventReceiverService> service;
    pf::Ref<HNOlventAgent> agent;
    pf::Ref<pf::OlventSender> sender;
    bool welcomed = false;
    std::map<int64_t, Reply> replies;
    std::vector<std::string> events;
    std::vector<std::string> notices;
};

class OlventAgentTest : public OlventAgentTestOn<::testing::Test> {
protected:
    // As members, these three are in place before SetUp runs and go away only after TearDown, so
    // they cover both.
    vtest::TestRoot root;
    ManualClockScope clock;
    MainStackScope mainStack;
};

}  // namespace olventagenttest
