#pragma once

#include "Duzuraz/DuzurazNotifications.h"
#include "Duzuraz/DuzurazPlaybackManager.h"
#include "Duzuraz/KRXCarrowMediaAPIHelper.h"
#include "Duzuraz/KRXCarrowMediaAsset.h"
#include "channels/pages/KRXBaseFeedDocumentFactory.h"
#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedDocumentFactory.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/pages/KRXFeedVideoAssetElement.h"
#include "channels/script/KRXFeedMerchant.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/reporting/KRXQualityOfServiceInfo.h"
#include "media/reporting/KRXQualityOfServiceSample.h"
#include "platform/base/Format.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXLog.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/TestRoot.h"
#include "tests/support/net/FakeNetworkServices.h"
#include "tests/ui/doubles/FakeSettingsFacade.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/ui/doubles/LogCapture.h"
#include "tests/ui/doubles/ManualClockScope.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace duzuraztest {

// The facade's media operations as the channel's glue calls them, each written down as one line
// ("play 12", "end 5400 error", "open zide:///… {params}"); the HLS flags are what the test sets.
class RecordingMediaFacade final : public KRXCarrowFacadeCalls {
public:
    void mediaOpenParams(const std::string& url, const pf::Value& params) override {
        record("open " + url);
        std::lock_guard guard(lock);
        openParams.push_back(params);
    }
    void mediaClose() override { record("close"); }
    void mediaPlay(double s) override { record("play " + number(s)); }
    void mediaPause(double s) override { record("pause " + number(s)); }
    void mediaUnpause(double s) override { record("unpause " + number(s)); }
    void mediaStop(double s) override { record("stop " + number(s)); }
    void mediaReposition(double s) override { record("reposition " + number(s)); }
    void mediaEndReason(double s, const std::optional<std::string>& reason) override {
        record("end " + number(s) + (reason ? " " + *reason : ""));
    }
    void mediaBuffering(double s) override { record("buffering " + number(s)); }
    void mediaBufferingComplete(double s) override { record("bufferingComplete " + number(s)); }
    void mediaUpdatePts(double s) override { record("pts " + number(s)); }
    void mediaUpdatePtsAccessLogEvents(double s, const std::vector<DuzurazMovieAccessLogEvent>& events) override {
        std::string line = "pts " + number(s);
        for (const auto& e : events)
            line += pf::format(" [%g %g %d %lld %g %d %g]", e.indicatedBitrate, e.observedBitrate, e.numberOfStalls,
                               static_cast<long long>(e.numberOfBytesTransferred), e.durationWatched,
                               e.numberOfSegmentsDownloaded, e.segmentsDownloadedDuration);
        record(line);
    }
    pf::Value mediaHlsFlags() override { return hlsFlags; }
    void registerDzhlsProtocol(bool on) override { record(on ? "register" : "unregister"); }

    std::vector<std::string> take() {
        std::lock_guard guard(lock);
        return std::exchange(calls, {});
    }
    pf::Value lastOpenParams() {
        std::lock_guard guard(lock);
        return openParams.empty() ? pf::Value() : openParams.back();
    }

    pf::Value hlsFlags;

private:
    static std::string number(double s) { return pf::format("%g", s); }
    void record(std::string call) {
        std::lock_guard guard(lock);
        calls.push_back(std::move(call));
    }
    std::mutex lock;
    std::vector<std::string> calls;
    std::vector<pf::Value> openParams;
};

// The video player as the test plays it: an item, the next one, the access log's samples.
class DuzurazTestPlayer final : public ScriptedPlayer {
public:
    pf::IRef<GXMediaAsset> upNextMedia() const override { return next; }
    pf::Ref<pf::Object> qualityOfServiceInfo() const override { return qos; }

    // Sets the state and the position, and tells the observers as a player does.
    void moveTo(int32_t newState, double position) {
        elapsed = position;
        setStateWithError(newState, nullptr);
    }
    void post(const char* name, pf::Value userInfo = pf::Value()) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(name, this, std::move(userInfo));
    }

    pf::IRef<GXMediaAsset> next;
    pf::Ref<pf::Object> qos;
};

// The player manager with one video player, which is also the active one.
class OnePlayerManager final : public GXMediaPlayerManagerInterface {
public:
    pf::Ref<GXMediaPlayer> activePlayer() override { return player; }
    pf::Ref<GXMediaPlayer> videoPlayer() override { return player; }
    void presentMediaAsset(const pf::IRef<GXMediaAsset>&, const pf::Value&) override {}
    void presentKRXMediaAsset(const pf::Ref<KRXDataItem>&, const pf::Value&) override {}
    pf::Ref<DuzurazTestPlayer> player = pf::make<DuzurazTestPlayer>();
};

// A channel whose generic failure text is known.
class TextMerchant final : public KRXFeedMerchant {
public:
    std::string localizedStringForKey(const std::string& key) override {
        return key == "CarrowUnknownErrorHasOccured" ? "Something went wrong." : KRXFeedMerchant::localizedStringForKey(key);
    }
};

// The video element of a channel's page holding one video of that URL; the page is kept in
// `documents`, which the element needs alive. The schema is read from the source resources.
inline pf::Ref<KRXFeedVideoAssetElement> channelVideoElement(const std::string& url, const pf::Ref<GXMerchant>& merchant,
                                                             std::vector<pf::Ref<KRXFeedDocument>>& documents) {
    pf::Bundle::setMainBundlePath(VIMMERA_SOURCE_RESOURCES);
    const std::string page = "<krx><body><videoPlayer id=\"v\"><httpFileVideoAsset id=\"a\"><mediaURL>" + url +
                             "</mediaURL><title>Title</title></httpFileVideoAsset></videoPlayer></body></krx>";
    pf::Ref<pf::Error> error;
    documents.push_back(
        KRXFeedDocumentFactory::feedDocumentWithXMLDataMerchantSourceURLError(page, merchant, std::nullopt, &error));
    EXPECT_TRUE(documents.back()) << (error ? error->description() : "");
    std::function<pf::Ref<KRXFeedVideoAssetElement>(const pf::Ref<KRXFeedElement>&)> find =
        [&](const pf::Ref<KRXFeedElement>& element) -> pf::Ref<KRXFeedVideoAssetElement> {
        if (!element) return nullptr;
        if (auto found = pf::dynamicCast<KRXFeedVideoAssetElement>(element)) return found;
        for (const auto& child : element->childElements())
            if (auto found = find(child)) return found;
        return nullptr;
    };
    return documents.back() ? find(documents.back()->rootElement()) : nullptr;
}

// A fresh box root on a manual clock, the recording facade and the one-player manager installed,
// the request queue empty, and pages of the channel made through the document factory.
class MediaAssetFixture : public ::testing::Test {
protected:
    MediaAssetFixture() {
        KRXBaseFeedDocumentFactory::resetSchemaForTesting();
        KRXCarrowFacadeCalls::setShared(facade);
        KRXCarrowMediaAPIHelper::sharedInstance()->_resetForTesting();
        KRXCarrowMediaAsset::_resetPlaylistProtocolForTesting();
        previousManager = GXMediaPlayerManagerInterface::shared();
        GXMediaPlayerManagerInterface::setShared(&players);
    }
    ~MediaAssetFixture() override {
        // An asset the player still holds ends here, while the recording facade hears it.
        players.player->item = nullptr;
        players.player->next = nullptr;
        drain();
        KRXCarrowMediaAsset::_resetPlaylistProtocolForTesting();
        KRXCarrowMediaAPIHelper::sharedInstance()->_resetForTesting();
        GXMediaPlayerManagerInterface::setShared(previousManager);
        KRXCarrowFacadeCalls::setShared(nullptr);
        KRXBaseFeedDocumentFactory::resetSchemaForTesting();
        KRXLogResetForTesting();
    }

    pf::Ref<KRXFeedVideoAssetElement> videoElement(const std::string& url) {
        return channelVideoElement(url, merchant, documents);
    }
    pf::Ref<KRXCarrowMediaAsset> asset(const std::string& url = "zide:///play?movieid=1") {
        return pf::make<KRXCarrowMediaAsset>(videoElement(url));
    }

    // Turns the main loop until `done` holds; the limit only stops a broken test.
    template <typename Condition> bool runUntil(Condition done) { return vtest::runMainLoopUntil(done, 30); }
    void drain() {
        for (int pass = 0; pass < 4; ++pass) pf::RunLoop::main()->runOnce(0);
    }

    // What a resolution handed the player.
    struct Outcome {
        bool called = false;
        pf::Ref<pf::Error> error;
    };
    std::shared_ptr<Outcome> resolve(const pf::Ref<KRXCarrowMediaAsset>& item) {
        auto outcome = std::make_shared<Outcome>();
        item->resolveMediaURL([outcome](pf::Ref<pf::Error> error) {
            outcome->called = true;
            outcome->error = error;
        });
        return outcome;
    }
    // Resolves until the open reaches the facade.
    std::shared_ptr<Outcome> resolveToOpen(const pf::Ref<KRXCarrowMediaAsset>& item) {
        auto outcome = resolve(item);
        EXPECT_TRUE(runUntil([&] { return item->resolutionState() == KRXCarrowMediaAsset::kOpening || outcome->called; }));
        return outcome;
    }
    // The facade's answer to the open, as it posts it on the main thread.
    static void postOpenResult(const pf::Value& userInfo, bool failed = false) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
            failed ? DuzurazDidFailMediaOpenNotification : DuzurazDidMediaOpenNotification, nullptr, userInfo);
    }
    static void postCloseResult(bool failed = false) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
            failed ? DuzurazDidFailMediaCloseNotification : DuzurazDidMediaCloseNotification, nullptr);
    }
    static pf::Value opened(pf::Value duration = 5400, pf::Value url = "dzhls://127.0.0.1/index.m3u8") {
        pf::Value info = pf::Value::dictionary();
        if (!duration.isNull()) info.setObjectForKey(duration, DuzurazNotificationUserInfoDuration);
        if (!url.isNull()) info.setObjectForKey(url, DuzurazNotificationUserInfoUrl);
        return info;
    }
    // An asset resolved to the playlist and played by the player, with the calls so far taken.
    pf::Ref<KRXCarrowMediaAsset> playingAsset(pf::Value duration = 5400) {
        auto item = asset();
        auto outcome = resolveToOpen(item);
        postOpenResult(opened(duration));
        EXPECT_TRUE(outcome->called && !outcome->error);
        players.player->item = item;
        facade->take();
        return item;
    }

    vtest::TestRoot root;
    ManualClockScope clock;
    FakeSettingsFacade settings;
    vtest::FakeNetworkServices net;
    LogCapture logs{kKRXSystemLog};
    std::shared_ptr<RecordingMediaFacade> facade = std::make_shared<RecordingMediaFacade>();
    OnePlayerManager players;
    pf::Ref<TextMerchant> merchant = pf::make<TextMerchant>();
    std::vector<pf::Ref<KRXFeedDocument>> documents;

private:
    GXMediaPlayerManagerInterface* previousManager = nullptr;
};

}  // namespace duzuraztest
