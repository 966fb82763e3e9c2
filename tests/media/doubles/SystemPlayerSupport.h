/*
 * Provides what tests of the system player need around it: assets with settable values, a delegate
 * that can refuse, records of events and notifications, and playable items. A typical path makes a
 * clip with patternClip(), wraps it with fileItem() and hands it to openItem(), which runs the
 * main loop until the item's status is known. postedEvents() and NotificationRecorder then show
 * what the player did, the first from captured log lines and the second from the default
 * notification centre.
 */
#pragma once

#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXPlayerDelegate.h"
#include "media/player/HNAVPlayerStateMachineTypes.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/media/PFURLAsset.h"

#include "tests/support/media/TestMedia.h"
#include "tests/ui/doubles/LogCapture.h"

#include <optional>
#include <string>
#include <vector>

namespace vtest {

// An asset with the values the system player reads.
class PlayerAsset final : public GXBaseMediaAsset {
public:
    // The base is built without a backing object; the overrides below answer from the public
    // fields, which a test can change at any time.
    PlayerAsset(std::string id, pf::Ref<GXMediaType> mediaType) : GXBaseMediaAsset(nullptr), identifier(std::move(id)), type(std::move(mediaType)) {}

    std::optional<std::string> assetID() const override { return identifier; }
    // Empty until a test sets it, whereas assetID() has a value from construction.
    std::optional<std::string> externalID() const override { return external; }
    pf::Ref<GXMediaType> mediaType() const override { return type; }
    bool hasVideoContent() const override { return video; }
    double sceneStartTime() const override { return sceneStart; }
    double sceneEndTime() const override { return sceneEnd; }
    pf::Value playbackMetadata() const override { return metadata; }
    uint32_t startTimeInSeconds() const override { return startSeconds; }
    int32_t duration() const override { return seconds; }

    std::string identifier;
    pf::Ref<GXMediaType> type;
    std::optional<std::string> external;
    bool video = false;
    double sceneStart = 0, sceneEnd = 0;
    pf::Value metadata;
    uint32_t startSeconds = 0;
    int32_t seconds = 0;

private:
    ~PlayerAsset() override = default;
};

inline pf::Ref<PlayerAsset> movieAsset(const std::string& id) {
    auto asset = pf::make<PlayerAsset>(id, GXMediaType::movie());
    // The media type does not imply video here: hasVideoContent() reads this flag, which
    // songAsset() leaves false.
    asset->video = true;
    return asset;
}
inline pf::Ref<PlayerAsset> songAsset(const std::string& id) { return pf::make<PlayerAsset>(id, GXMediaType::song()); }

// A delegate that answers every user action as told and remembers what it was asked.
class VetoingDelegate final : public pf::Object, public GXPlayerDelegate {
public:
    bool playerShouldHandleEvent(const pf::Ref<pf::Object>&, const std::string& event, double) override {
        // Noted before answering, so refused events are listed too. `allow` starts false: the
        // delegate refuses until a test changes it.
        asked.push_back(event);
        return allow;
    }
    bool allow = false;
    std::vector<std::string> asked;

private:
    ~VetoingDelegate() override = default;
};

// The events the player's main machine was handed, from its level-5 lines.
inline std::vector<std::string> postedEvents(const LogCapture& log) {
    const std::string prefix = std::string("State machine [") + kHNAVPlayerStateMachineName + "] calling handler on event [";
    std::vector<std::string> events;
    for (const std::string& line : log.linesOf("GXStateMachine"))
        if (line.rfind(prefix, 0) == 0) events.push_back(line.substr(prefix.size(), line.size() - prefix.size() - 1));
    return events;
}

// Keeps the notifications of one name that reach the default centre.
class NotificationRecorder {
public:
    explicit NotificationRecorder(const char* name) {
        // Must run before the observer is added, otherwise those leftovers would be counted.
        pf::RunLoop::main()->runOnce(0);  // what earlier code left queued is not ours
        // A null sender means posts from any object are kept. The block writes through `this`,
        // which is why the destructor removes the observer.
        _token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            name, nullptr, nullptr, [this](pf::Notification* n) {
                // Both lists grow together, so entry i of `onMainThread` tells on which kind of
                // thread notification i arrived.
                received.push_back(pf::Ref<pf::Notification>(n));
                onMainThread.push_back(pf::Thread::isMainThread());
            });
    }
    ~NotificationRecorder() { pf::NotificationCenter::defaultCenter()->removeObserver(_token.get()); }
    std::vector<pf::Ref<pf::Notification>> received;
    std::vector<bool> onMainThread;

private:
    pf::Ref<pf::Object> _token;
};

inline pf::Ref<PFPlayerItem> fileItem(const std::string& path) {
    return PFPlayerItem::playerItemWithAsset(PFURLAsset::URLAssetWithURLOptions(pf::URL::fileURLWithPath(path)));
}

// A queue player holding `item`, paused, run until the item is ready or failed.
inline pf::Ref<PFQueuePlayer> openItem(const pf::Ref<PFPlayerItem>& item) {
    // The result of the wait below is dropped, so the caller checks item->status() to tell ready
    // from failed.
    auto player = PFQueuePlayer::queuePlayerWithItems({item});
    (void)runMainLoopUntil([&] { return item->status() != PFPlayerItemStatusUnknown; });
    return player;
}

// A 2 s 320 x 240 test pattern with sine sound.
inline std::string patternClip(const std::string& folder) {
    std::string path = folder + "/pattern.mp4";
    std::string out;
    // -y replaces a clip left by an earlier run instead of stopping at it. At 25 frames a second,
    // the 2 s give 50 frames.
    bool ok = TestMedia::run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=2 "
                             "-f lavfi -i sine=frequency=440:duration=2 -c:v libx264 -pix_fmt yuv420p -c:a aac -shortest '" +
                                 path + "'",
                             &out);
    // An empty path tells the caller that the clip could not be made.
    return ok ? path : "";
}

}  // namespace vtest
