// By hand: plays URL as a streaming video with its progress monitor and prints the event of each
// beacon the monitor sends; the report file lands in R/var/mobile/Library/Caches/Vimmera/PlaybackLogs.
//
//   build/tests/media/vimmera_monitor --root R URL [SECONDS]
//
// Every playback beacons (ratio 1000) to a printing reporting agent; after SECONDS (30 unless
// given) or the end of the media the playback stops and the final beacon and the report go out.

#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMerchantInterface.h"
#include "media/reporting/KRXPlaybackProgressMonitor.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/RTCReportingAgent.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Carries just the URL that main plays. It gives no asset ID, so the URL is what it offers to
// identify the media.
class StreamAsset final : public GXBaseMediaAsset {
public:
    explicit StreamAsset(std::string url) : GXBaseMediaAsset(nullptr), _url(std::move(url)) {}
    pf::Ref<GXMediaType> mediaType() const override { return GXMediaType::streamingVideo(); }
    std::optional<std::string> mediaURL() const override { return _url; }
    std::optional<std::string> assetID() const override { return std::nullopt; }

private:
    // Private, so an instance can't sit on the stack; it is made with pf::make and held through
    // references.
    ~StreamAsset() override = default;
    std::string _url;
};

// The store's beacon lists: every event to the reporting agent.
class AllEventsStore final : public pf::Object, public GXMerchantInterface {
public:
    std::optional<std::string> identifier() const override { return std::string("lmrs"); }
    GXAccountType* accountType() const override { return nullptr; }
    pf::Value infoMetadataValue(const std::string& key) const override {
        // Every other key gets an empty value.
        return key == "krx-rtc-beacon-events" ? pf::Value::array({"ALL_EVENTS"}) : pf::Value();
    }

private:
    ~AllEventsStore() override = default;
};

// Unlike the two classes above, this one lives on main's stack and is shared by raw pointer, so
// main must unset it before returning.
class PrintingAgent final : public pf::RTCReportingAgent {
public:
    void startConfiguration(pf::RTCReportingSession&, std::function<void(bool)> done) override {
        // Reports success from inside the call, so the caller must be ready for done to run before
        // startConfiguration returns. An empty done is allowed.
        if (done) done(true);
    }
    bool sendMessage(pf::RTCReportingSession&, int, int, const pf::Value& payload) override {
        std::printf("%s  bandwidth %s  timecode %s\n", payload["event"].stringValue().c_str(),
                    payload["bandwidth"].stringValue().c_str(), payload["timecode"].stringValue().c_str());
        // A piped stdout is block buffered; flushing makes each beacon appear as it is sent.
        std::fflush(stdout);
        return true;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Four arguments are the least: program, --root, R and URL. A fifth gives the seconds.
    if (argc < 4 || std::string(argv[1]) != "--root") {
        std::fprintf(stderr, "usage: %s --root R URL [SECONDS]\n", argv[0]);
        return 2;
    }
    // Set before the preferences and the monitor are touched, so that what they read and write
    // lies under R.
    pf::setBoxRoot(argv[2]);
    const std::string url = argv[3];
    // atof gives 0 for text that is not a number; the loop below then never runs and playback
    // stops at once.
    const double seconds = argc > 4 ? std::atof(argv[4]) : 30;

    auto store = pf::make<AllEventsStore>();
    // Handed over as a raw pointer: the local reference keeps the store alive until
    // setLmrs(nullptr) below.
    GXMerchantInterface::setLmrs(store.get());
    PrintingAgent agent;
    pf::RTCReportingAgent::setShared(&agent);
    // Written before the monitor service is installed and the monitor made, so both find the ratio
    // in place.
    sharedDorvanePreferences()->setObjectForKey(1000, "DefaultBeaconingPuntRatio");
    KRXPlaybackProgressMonitor::installStartupService();

    auto asset = pf::make<StreamAsset>(url);
    auto item = PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(pf::URL::URLWithString(url)));
    bool ended = false;
    // Listens to this item alone. The block writes to a local by reference, so the observer is
    // removed before main returns.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        PFPlayerItemDidPlayToEndTimeNotification, item.get(), nullptr, [&](pf::Notification*) { ended = true; });
    auto player = PFQueuePlayer::queuePlayerWithItems({item});
    player->setActionAtItemEnd(PFPlayerActionAtItemEndPause);
    auto monitor = KRXPlaybackProgressMonitor::progressMonitorForPlayerItemAndMediaAssetCreateIfNecessary(
        item.get(), pf::IRef<GXMediaAsset>(asset), true);
    player->play();
    monitor->playerActivated(pf::IRef<GXMediaAsset>(asset));

    const double until = pf::Clock::currentUptime() + seconds;
    // Ends on the first of three: end of media, failure or deadline. Each turn may wait 0.1 s, so
    // the deadline can be overrun by about that much.
    while (!ended && item->status() != PFPlayerItemStatusFailed && pf::Clock::currentUptime() < until)
        pf::RunLoop::main()->runOnce(0.1);
    if (item->status() == PFPlayerItemStatusFailed) std::fprintf(stderr, "the item failed to play\n");
    player->pause();
    // Must come before the agent is unset, since the final beacon still goes through it.
    monitor->playerDeactivated();
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    pf::RTCReportingAgent::setShared(nullptr);
    GXMerchantInterface::setLmrs(nullptr);
    // Running out of time counts as success, just as reaching the end does; only a failed item
    // gives 1.
    return item->status() == PFPlayerItemStatusFailed ? 1 : 0;
}
