#pragma once

#include "media/model/GXMediaType.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/radio/RadioRecords.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/store/QVAccountStore.h"
#include "platform/store/QVURLBag.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXRadioMonitor.h"
#include "radio/service/KRXRadioStation.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/fakestore/FakeStore.h"
#include "tests/ui/doubles/LogCapture.h"
#include "ui/core/foundation/GXBackgroundTaskManager.h"

#include <gtest/gtest.h>

#include <map>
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

// Counts the notifications of some names, whoever posts them.
class NotificationCounter {
public:
    explicit NotificationCounter(std::vector<std::string> names) {
        auto center = pf::NotificationCenter::defaultCenter();
        for (const std::string& name : names)
            _tokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this, name](pf::Notification* notification) {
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
        client->_setActivePlaybackStation(nullptr);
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

    // A station of the user's becomes the playing one; a stream when `streaming`.
    void playStation(bool streaming = false) {
        pf::Value fields = pf::Value::dictionary({{"stationID", 17}, {"stationHash", "h17"}, {"name", "Seventeen"}});
        if (streaming) fields.setObjectForKey("https://stream.test/live.m3u8", "streamURL");
        client->_setActivePlaybackStation(pf::make<KRXRadioStation>(client, pf::make<RadioStation>(fields)));
        setState(kGXMediaPlayerStatePlaying);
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
