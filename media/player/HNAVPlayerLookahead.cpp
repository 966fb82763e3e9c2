// The look-ahead machine: while an audio item plays, the next one is resolved, given its player
// item, has its asset's keys loaded and is queued behind the current one, so that the queue
// player moves on without a gap. Late completions after a cancel find the machine idle and are
// ignored there.
#include "media/player/HNAVPlayer.h"

#include "media/engine/KRXPlayerMediaTime.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaAssetDerivesMediaURL.h"
#include "media/model/GXMerchantInterface.h"
#include "media/player/HNAVPlaylist.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/PFAsset.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "platform/services/KRXLog.h"
#include "ui/core/foundation/GXStateMachine.h"

namespace {

constexpr const char* kIdle = kHNAVPlayerLookaheadIdleState;
constexpr const char* kWaitingForMediaResolution = "Waiting for media resolution state";
constexpr const char* kLoadingKeys = "Loading PFAsset keys state";

constexpr const char* kAddEvent = "Add lookahead item event";
constexpr const char* kMediaResolutionCompleteEvent = "Media resolution complete event";
constexpr const char* kKeysLoadedEvent = "PFAsset keys loaded event";
constexpr const char* kCancelEvent = "Cancel event";

}  // namespace

void HNAVPlayer::_initializeLookaheadStateMachine(const pf::Ref<GXStateMachine>& machine) {
    // A handler's own calls (a cancel from the removal of a queued item) must not re-enter it.
    machine->setIgnoreRecursiveEvents(true);
    pf::Weak<HNAVPlayer> weakSelf(this);
    // Each handler runs with the player alive; once it is gone the machine stays where it is.
    auto handler = [weakSelf](std::string (*body)(HNAVPlayer&)) -> GXStateMachine::EventHandler {
        return [weakSelf, body](GXStateMachine& m, const std::string&, const pf::Value&,
                                const pf::Value&) -> std::optional<std::string> {
            pf::Ref<HNAVPlayer> player = weakSelf.strongRef();
            if (!player) return m.currentState();
            return body(*player);
        };
    };

    machine->registerDefaultHandlerForEventWithBlock(kCancelEvent, handler([](HNAVPlayer& p) -> std::string {
        p._deleteDownloadKeyCookieForAsset(p._playlistRef ? p._playlistRef->nextMedia() : nullptr);
        p._lookaheadPlayerItemBeingLoaded = nullptr;
        return kIdle;
    }));
    machine->registerHandlerForEventOnStateWithBlock(kAddEvent, kIdle, handler([](HNAVPlayer& p) -> std::string {
        HNAVPlaylist::Asset next = p._playlistRef ? p._playlistRef->nextMedia() : nullptr;
        if (!next) return kIdle;
        auto* resolving = dynamic_cast<GXMediaAssetDerivesMediaURL*>(next.get());
        if (!resolving) return p._loadLookaheadAVAssetKeysForAsset(next);
        // The completion holds the machine, not the player, while it is pending.
        pf::Ref<GXStateMachine> lookahead = p._lookaheadStateMachine;
        resolving->resolveMediaURL([lookahead](pf::Ref<pf::Error>) {
            pf::DispatchQueue::main()->async([lookahead] { lookahead->postEvent(kMediaResolutionCompleteEvent); });
        });
        return kWaitingForMediaResolution;
    }));
    machine->registerHandlerForEventOnStateWithBlock(
        kMediaResolutionCompleteEvent, kWaitingForMediaResolution, handler([](HNAVPlayer& p) -> std::string {
            // The list may have changed while the address was resolving.
            HNAVPlaylist::Asset next = p._playlistRef ? p._playlistRef->nextMedia() : nullptr;
            if (!next) return kIdle;
            return p._loadLookaheadAVAssetKeysForAsset(next);
        }));
    machine->registerHandlerForEventOnStateWithBlock(kKeysLoadedEvent, kLoadingKeys, handler([](HNAVPlayer& p) -> std::string {
        pf::Ref<PFPlayerItem> item = p._lookaheadPlayerItemBeingLoaded;
        if (!item) return kIdle;
        HNAVPlaylist::Asset next = p._playlistRef ? p._playlistRef->nextMedia() : nullptr;
        PFAsset* asset = item->asset().get();
        for (const std::string& key : KRXPlayerAssetKeysToLoad()) {
            int status = asset ? asset->statusOfValueForKeyError(key) : PFKeyValueStatusFailed;
            if (status == PFKeyValueStatusFailed || status == PFKeyValueStatusCancelled) {
                p._deleteDownloadKeyCookieForAsset(next);
                p._lookaheadPlayerItemBeingLoaded = nullptr;
                return kIdle;
            }
            if (status != PFKeyValueStatusLoaded) return kLoadingKeys;
        }
        p._applyLoudnessInfoForAssetPlayerItemPriorToEnqueueing(next, item.get(), true);
        // A queue that no longer holds just the current item (it ended, or another item was
        // queued meanwhile) drops the prepared one.
        if (p._playerRef && p._playerRef->items().size() == 1) p._playerRef->insertItemAfterItem(item, nullptr);
        p._lookaheadPlayerItemBeingLoaded = nullptr;
        return kIdle;
    }));
    GXStateMachine::registerStateMachine(machine);
}

std::string HNAVPlayer::_loadLookaheadAVAssetKeysForAsset(const pf::IRef<GXMediaAsset>& asset) {
    pf::Ref<PFPlayerItem> item = _playerItemForAssetIsLookaheadItem(asset, true);
    if (!item || !item->asset()) return kIdle;
    if (_playerItemBeingLoaded)
        _KRXLog(3, kKRXSystemLog, "Player item being loaded non nil.  State: %@  Lookahead: %@", currentState(),
                _lookaheadStateMachine->currentState().value_or(""));
    _lookaheadPlayerItemBeingLoaded = item;
    pf::Ref<GXStateMachine> lookahead = _lookaheadStateMachine;
    item->asset()->loadValuesAsynchronouslyForKeysCompletionHandler(KRXPlayerAssetKeysToLoad(), [lookahead] {
        pf::RunLoop::performOnMainThread([lookahead] { lookahead->postEvent(kKeysLoadedEvent); });
    });
    return kLoadingKeys;
}

bool HNAVPlayer::_currentMediaAssetIsDuzurazAsset() const {
    pf::IRef<GXMediaAsset> current = media();
    if (!current) return false;
    pf::IRef<GXMerchantInterface> merchant = current->merchant();
    return merchant && merchant->identifier() == std::optional<std::string>("duzuraz");
}
