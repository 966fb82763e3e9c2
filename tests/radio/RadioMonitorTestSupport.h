#pragma once

#include "media/model/GXMediaType.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/radio/RadioRecords.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVURLBag.h"
#include "platform/foundation/RunLoop.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioItem.h"
#include "radio/service/KRXRadioMonitor.h"
#include "radio/service/KRXRadioStation.h"
#include "radio/service/KRXRadioStreamingItem.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/radio/RadioTestSupport.h"
#include "tests/support/fakestore/FakeStore.h"
#include "tests/ui/doubles/LogCapture.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace radiotest {

// The shared song player as the monitor sees it: states the test sets, and the end-of-asset
// actions the monitor asks for.
class MonitoredPlayer final : public ScriptedPlayer {
public:
    static std::vector<pf::Ref<GXMediaType>> contentTypesOfClass() { return {GXMediaType::song()}; }
    static bool allowMultiplePlayers() { return false; }
    void setMediaAssetEndAction(int32_t action) override { endActions.push_back(action); }
    std::vector<int32_t> endActions;
};

// Counts the notifications of some names, whoever posts them, or only those `counts` accepts
// (others, such as the player manager presenting a player, post some of the same names).
class NotificationCounter {
public:
    using Filter = std::function<bool(pf::Notification*)>;
    explicit NotificationCounter(std::vector<std::string> names, Filter counts = nullptr) {
        auto center = pf::NotificationCenter::defaultCenter();
        for (const std::string& name : names)
            _tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this, name, counts](pf::Notification* notification) {
                    if (counts && !counts(notification)) return;
                    ++_counts[name];
                    _last[name] = notification->userInfo();
                }));
    }
    ~NotificationCounter() {
        for (const auto& token : _tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    }
    int count(const std::string& name) const {
        auto found = _counts.find(name);
        return found == _counts.end() ? 0 : found->second;
    }
    pf::Value lastUserInfo(const std::string& name) const {
        auto found = _last.find(name);
        return found == _last.end() ? pf::Value() : found->second;
    }

private:
    std::vector<pf::Ref<pf::Object>> _tokens;
    std::map<std::string, int> _counts;
    std::map<std::string, pf::Value> _last;
};

// What a monitor watches: the fake store's bag with the radio's times, the player manager with
// the song player, a radio data client and the monitor over them. Made after the test's box root.
class MonitorRig {
public:
    MonitorRig() : verifier(store.caPath()) {
        QVURLBag::setVerifier(&verifier);
        players.manager->registerPlayerClass<MonitoredPlayer>();
        player = pf::dynamicCast<MonitoredPlayer>(players.manager->audioPlayer());
        client = pf::make<KRXRadioDataClient>();
    }
    ~MonitorRig() {
        monitor = nullptr;
        client->_shutDownPlayback();
        expectClientFreed(client);
        QVURLBag::setVerifier(nullptr);
        QVAccountStore::defaultStore()->resetForTesting();
    }
    MonitorRig(const MonitorRig&) = delete;
    MonitorRig& operator=(const MonitorRig&) = delete;

    // The bag's "radio" settings and a connected client, then a new monitor.
    void start(pf::Value radio = pf::Value::dictionary()) {
        radio.setObjectForKey("https://r.test/", "base-url");
        store.setScript(pf::Value::dictionary({{"bag", pf::Value::dictionary({{"radio", radio}})}}));
        QVURLBag::URLBagForContext()->invalidate();
        ASSERT_TRUE(QVURLBag::URLBagForContext()->loadSynchronously());
        // The client switches its advertising engine only while connected.
        if (client->status() != kKRXDataClientStatusConnected)
            client->connectionCompletedWithStatus(kKRXDataClientStatusConnected);
        monitor = pf::make<KRXRadioMonitor>(client, pf::Ref<GXMediaPlayer>(player));
    }

    // A station of the user's is started as the screens start one, and plays once the client
    // has put its first track on the player; a stream when `streaming`.
    void playStation(bool streaming = false) {
        pf::Value fields = pf::Value::dictionary({{"stationID", 17}, {"stationHash", "h17"}, {"name", "Seventeen"}});
        if (streaming) fields.setObjectForKey("https://stream.test/live.m3u8", "streamURL");
        auto station = pf::make<KRXRadioStation>(client, pf::make<RadioStation>(fields));
        pf::Ref<KRXDataItem> first;
        if (streaming) {
            pf::Value stream = pf::Value::dictionary({{"kind", "stream"}, {"storeID", 3001}, {"title", "On air"},
                                                      {"contentURL", "https://stream.test/live.m3u8"}});
            first = pf::make<KRXRadioStreamingItem>(client, station->radioStation(),
                                                    pf::dynamicCast<RadioStreamTrack>(RadioTrack::trackWithDictionary(stream)));
        } else {
            first = pf::make<KRXRadioItem>(
                client, RadioTrack::trackWithDictionary(pf::Value::dictionary(
                            {{"storeID", 1701}, {"title", "First"}, {"duration", 600}, {"trackInfo", pf::Value::dictionary({{"t", 1701}})}})));
        }
        // Shared with the completion: a start that never reports keeps it past this call.
        auto started = std::make_shared<std::optional<int64_t>>();
        client->startPlaybackWithStationStartupTracksCompletionHandler(
            station, KRXRadioDataClient::Items{first}, [started](int64_t status, const pf::Ref<pf::Error>&) { *started = status; });
        for (int i = 0; i < 50 && !*started; ++i) pf::RunLoop::main()->runOnce(0);
        ASSERT_EQ(*started, std::optional<int64_t>(1)) << "the station did not start";
        ASSERT_EQ(client->currentPlayingStation(), pf::Ref<KRXDataCollection>(station));
        setState(kGXMediaPlayerStatePlaying);
    }
    // The station's playback ends as a stop from the screens ends it.
    void stopStation() {
        client->_shutDownPlayback();
        setState(kGXMediaPlayerStateStopped);
    }
    void setState(int32_t state) { player->setStateWithError(state, nullptr); }
    void post(const char* name) { pf::NotificationCenter::defaultCenter()->postNotificationNameObject(name, player.get()); }
    void userAction() {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXUserActionNotification, nullptr);
    }
    bool engineEnabled() const { return client->admoraEngineEnabled(); }

    vtest::FakeStore store;
    vtest::TestBagVerifier verifier;
    ManagerScope players;
    pf::Ref<MonitoredPlayer> player;
    pf::Ref<KRXRadioDataClient> client;
    pf::Ref<KRXRadioMonitor> monitor;
};

}  // namespace radiotest
