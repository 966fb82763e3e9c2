// Remote apps hold "playstatusupdate" and "lintrosourcesupdate" until the sharing server's
// revision moves on. Player and queue changes move the play-status revision, coalesced: each
// change restarts a 0.1 s wait, so a burst answers the held requests once.

#include "media/images/GXImageNotifications.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXTransportDataProvider.h"
#include "mediacore/runtime/LMServerInterface.h"
#include "music/KRXPlayQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/KRXDMAPBuffer.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLNSDataServerID.h"
#include "platform/services/KRXMainThread.h"
#include "sharing/library/KRXLNSManagerInterface.h"
#include "sharing/library/VQLumoraContext.h"
#include "sharing/server/KRXServerDACPRequestHandler.h"
#include "sharing/server/KRXServerUtilites.h"
#include "sharing/server/KRXTapdeckManagerInterface.h"

#include <atomic>

namespace {

// Compared with the client type of the object a data-item notification carries, so changes from
// clients of other types end at the first test in _dataItemUpdated.
constexpr uint32_t kRadioClientType = 64;
constexpr const char* kLumoraPlaybackMetadataChanged = "HNLumoraPlaybackMetadataChanged";

// The advertising break the transport last reported; progress only matters when it changes.
std::atomic<int64_t> gLastInterstitialIndex{-1};

// Looks the context up without creating one. While no VQLumoraContext exists the result is null,
// and that null goes straight to the LMServer calls below.
AppContext* libraryContext() {
    VQLumoraContext* handle = VQLumoraContext::existingInstance();
    return handle ? handle->context() : nullptr;
}

}  // namespace

KRXServerDACPRequestHandler::KRXServerDACPRequestHandler() {
    auto center = pf::NotificationCenter::defaultCenter();
    // The blocks hold a weak reference, so being registered doesn't keep the handler alive, and a
    // notification that arrives after its end finds nothing to call.
    pf::Weak<KRXServerDACPRequestHandler> weakThis(this);
    auto observe = [&](const char* name, void (KRXServerDACPRequestHandler::*handler)(pf::Notification*)) {
        _observerTokens.push_back(center->addObserverForNameObjectQueueUsingBlock(
            name, nullptr, nullptr, [weakThis, handler](pf::Notification* notification) {
                // The timer and the player are the main thread's.
                if (KRXIsMainThread()) {
                    if (auto strong = weakThis.strongRef()) (strong.get()->*handler)(notification);
                    return;
                }
                // The block runs after this call may have returned, so it needs its own reference
                // to keep the notification and its user info alive until then.
                pf::Ref<pf::Notification> held(notification);
                KRXPerformBlockOnMainThread([weakThis, handler, held] {
                    // The weak reference is resolved when the block runs, not when it is queued,
                    // since the handler can be destroyed in between.
                    if (auto strong = weakThis.strongRef()) (strong.get()->*handler)(held.get());
                });
            }));
    };
    // Progress and state get handlers of their own because they use the remembered break index:
    // progress to filter, state to reset it. The names in the loop further down share a handler
    // that schedules an update without reading the notification.
    observe(GXMPPlaybackProgressChanged, &KRXServerDACPRequestHandler::_playerTimeChanged);
    observe(GXMPStateChanged, &KRXServerDACPRequestHandler::_playerStateChanged);
    for (const char* name : {GXMPCurrentAssetChanged, GXMediaPlayerMediaCued, kGXMediaPlayerTimeSkipped,
                             GXMPVolumeChanged, kLumoraPlaybackMetadataChanged, GXMPCurrentPlaylistChanged})
        observe(name, &KRXServerDACPRequestHandler::_nowPlayingUpdated);
    observe(kKRXDataItemUpdatedNotification, &KRXServerDACPRequestHandler::_dataItemUpdated);
    observe(GXImageUpdated, &KRXServerDACPRequestHandler::_coverArtChanged);
}

KRXServerDACPRequestHandler::~KRXServerDACPRequestHandler() {
    // Observers go first, so no notification can start a new timer once the pending one has been
    // cleared.
    for (const auto& token : _observerTokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    _clearUpdateTimer();
}

void KRXServerDACPRequestHandler::_nowPlayingUpdated(pf::Notification*) { _scheduleUpdate(); }

void KRXServerDACPRequestHandler::_coverArtChanged(pf::Notification* notification) {
    _updateNowPlayingArtworkWithInfo(notification->userInfo());
}

// Playback progress by itself schedules nothing; a changed break index does. With -1 remembered, a
// report of 0 schedules an update, further reports of 0 do nothing, and the return to -1 schedules
// another.
void KRXServerDACPRequestHandler::_playerTimeChanged(pf::Notification*) {
    pf::IRef<GXTransportDataProvider> provider = KRXServerUtilites::transportDataProvider();
    // With no provider the remembered index stays as it was, so the comparison resumes from the
    // last value really reported.
    if (!provider) return;
    const int64_t index = provider->currentInterstitialIndex();
    // exchange stores the new index and returns the old one in a single step, so a change is
    // noticed once even if two callers overlap.
    if (gLastInterstitialIndex.exchange(index) != index) _scheduleUpdate();
}

void KRXServerDACPRequestHandler::_playerStateChanged(pf::Notification*) {
    pf::Ref<GXMediaPlayer> player = KRXTapdeckManagerInterface::sharedTouchablePlayer();
    // State 0 is stopped. Forgetting the break here means that if playback stopped in break 0 and
    // the next item opens in its own break 0, that still counts as a change.
    if (player && player->playerState() == 0) gLastInterstitialIndex = -1;
    _scheduleUpdate();
}

// Lets through one case: the liked property of the radio item now playing has changed. The tests
// run from cheap to specific, and a failed one leaves the play-status revision alone.
void KRXServerDACPRequestHandler::_dataItemUpdated(pf::Notification* notification) {
    // The cast yields null both for a notification without an object and for an object of another
    // type, so the one test below covers both.
    auto* client = dynamic_cast<const KRXDataClient*>(notification->object());
    if (!client || client->clientType() != kRadioClientType) return;
    pf::Ref<KRXDataItem> item = notification->userInfo()[kKRXDataItemKey].objectValueAs<KRXDataItem>();
    pf::Ref<KRXDataItem> playing = KRXServerUtilites::nowPlayingRadioDataItem();
    // The pointer comparison settles the common case; isEqual covers a separate object that stands
    // for the same item.
    if (!item || !playing || !(item.get() == playing.get() || item->isEqual(*playing))) return;
    if (notification->userInfo()[kKRXPropertiesUpdated].containsKey(kKRXDataPropertyLiked)) _scheduleUpdate();
}

// Replaces a pending timer instead of adding a second one. With a delay of 0.1 s, changes at 0,
// 0.05 and 0.09 s lead to one firing at about 0.19 s; a steady stream of closer changes keeps
// pushing it back.
void KRXServerDACPRequestHandler::_updateTapdecksWithDelay(double seconds) {
    _clearUpdateTimer();
    pf::Weak<KRXServerDACPRequestHandler> weakThis(this);
    // One-shot, and weak for the same reason as the observers: a pending timer must not prolong
    // the handler's life.
    _updateTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(seconds, false, [weakThis](pf::Timer*) {
        if (auto strong = weakThis.strongRef()) strong->_updateTapdecks();
    });
}

void KRXServerDACPRequestHandler::_clearUpdateTimer() {
    // Invalidated before the reference is dropped, so a timer that is still scheduled elsewhere
    // can't fire later. With no timer pending the method does nothing harmful.
    if (_updateTimer) _updateTimer->invalidate();
    _updateTimer = nullptr;
}

void KRXServerDACPRequestHandler::_updateTapdecks() {
    // Drops the timer that has just fired, so _updateTimer is non-null only while an update is
    // pending.
    _clearUpdateTimer();
    LMServerNotifyPlayStatusChanged(libraryContext());
}

namespace {

// Answers 200 with one container: "mstt" 200, then what `fill` adds.
void respondWithStatusContainer(KRXServerRequest* request, const char* code, void (*fill)(KRXDMAPBuffer*)) {
    auto buffer = pf::make<KRXDMAPBuffer>();
    // The container's length isn't known until its contents are written, so addHeader returns an
    // offset and the header is completed there after `fill` has run. Anything added after that
    // step would fall outside the container.
    size_t container = buffer->addHeader(code);
    buffer->addInt32DataToAdd("mstt", 200);
    fill(buffer.get());
    (void)buffer->updateHeaderAtOffset(container);
    KRXServerDACPRequestHandler::respond(request, 200, pf::Value(buffer->bufferData()));
}

}  // namespace

void KRXServerDACPRequestHandler::handlePlayStatusUpdateRequest(KRXServerRequest* request) {
    respondWithStatusContainer(request, "cmst", &_addPlayStatusUpdateInfoToBuffer);
}

// Writes the revision, then stops if there is no presentable player. A remote therefore gets
// either a short reply with status and revision, or the full set of player fields.
void KRXServerDACPRequestHandler::_addPlayStatusUpdateInfoToBuffer(KRXDMAPBuffer* buffer) {
    // Written before the player is looked at, so that a reply with nothing playing still tells the
    // remote which revision it describes.
    buffer->addInt32DataToAdd("cmsr", int32_t(LMServerGetPlayStatusRevision(libraryContext())));
    pf::Ref<GXMediaPlayer> player = KRXTapdeckManagerInterface::sharedTouchablePlayer();
    if (!player || !player->isPresentable()) return;
    buffer->addInt8DataToAdd("caps", int8_t(playerState()));
    buffer->addInt8DataToAdd("cash", int8_t(shuffleState()));
    buffer->addInt8DataToAdd("carp", int8_t(repeatState()));
    buffer->addInt8DataToAdd("cafs", 0);
    buffer->addInt8DataToAdd("cavs", 0);
    buffer->addInt8DataToAdd("cavc", volumeControllable() ? 1 : 0);
    buffer->addInt32DataToAdd("caas", int32_t(availableShuffleStates()));
    buffer->addInt32DataToAdd("caar", int32_t(availableRepeatStates()));
    buffer->addInt8DataToAdd("cafe", 0);
    buffer->addInt8DataToAdd("cave", 0);
    // Asked once and kept, so the flag sent as "ceQA" and the presence of the three queue fields
    // below agree within one reply.
    const bool queueable = _nowPlayingAssetSupportsPlayQueue();
    buffer->addInt8DataToAdd("ceQA", queueable ? 1 : 0);
    if (queueable) {
        // upNext is called for the count it writes here; its return value is dropped. Starting at
        // 0 gives a defined count if nothing is written. Three queued items give "ceMQ" 1 and
        // "ceNQ" 3.
        uint32_t queued = 0;
        (void)KRXPlayQueue::upNext(&queued);
        buffer->addInt8DataToAdd("ceQu", KRXPlayQueue::isQueueingEnabled() ? 1 : 0);
        buffer->addInt8DataToAdd("ceMQ", queued != 0 ? 1 : 0);
        buffer->addInt32DataToAdd("ceNQ", int32_t(queued));
    }
    addNowPlayingSpecToBuffer(buffer);
    // A zero time is left out, not sent as 0. During an advertising break nowPlayingDuration
    // returns 0, so "cast" is missing, while "cant" can still appear because the remaining time
    // doesn't test for a break.
    if (uint32_t remaining = KRXServerUtilites::nowPlayingRemainingTime())
        buffer->addInt32DataToAdd("cant", int32_t(remaining));
    if (uint32_t duration = KRXServerUtilites::nowPlayingDuration()) buffer->addInt32DataToAdd("cast", int32_t(duration));
    buffer->addInt8DataToAdd("casu", 0);
}

void KRXServerDACPRequestHandler::handleLintroSourcesUpdateRequest(KRXServerRequest* request) {
    respondWithStatusContainer(request, "cmbu", &_addLintroSourcesUpdateInfoToBuffer);
}

void KRXServerDACPRequestHandler::_addLintroSourcesUpdateInfoToBuffer(KRXDMAPBuffer* buffer) {
    buffer->addInt32DataToAdd("mstt", 200);
    buffer->addInt32DataToAdd("cmbr", int32_t(LMServerGetSourcesRevision(libraryContext())));
    auto* lanshare = KRXLNSManagerInterface::shared();
    // A missing manager is treated like an empty result, which leads to the early return below
    // with a count of 0 and no "mlcl" list.
    const std::vector<pf::Ref<KRXDataServer>> libraries =
        lanshare ? lanshare->lansharesOfTypes(2) : std::vector<pf::Ref<KRXDataServer>>();
    buffer->addInt32DataToAdd("mrco", int32_t(libraries.size()));
    if (libraries.empty()) return;
    // Containers nest: each library's "mlit" sits inside this "mlcl". The inner header is
    // completed at the end of its loop pass and the outer one after the loop, when its full extent
    // is known.
    size_t mlcl = buffer->addHeader("mlcl");
    for (const auto& library : libraries) {
        auto serverID = library->serverID().objectValueAs<KRXLNSDataServerID>();
        if (!serverID) continue;
        size_t item = buffer->addHeader("mlit");
        buffer->addStrDataToAdd("cmbd", library->name());
        buffer->addStrDataToAdd("cmbs", serverID->serviceName());
        buffer->addStrDataToAdd("cmbt", serverID->serviceType());
        buffer->addStrDataToAdd("cmbm", serverID->serviceDomain());
        (void)buffer->updateHeaderAtOffset(item);
    }
    (void)buffer->updateHeaderAtOffset(mlcl);
}
