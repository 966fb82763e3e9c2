/*
 * Extends the playing mix by asking its songs query again and appending the answer to the active
 * player. Arming stores the query and client and registers observers; from then on the player's
 * asset changes drive the refills, while a stop or a lost connection runs the shutdown.
 * _queryPending limits refills to one at a time, and _refillQuery tells a completion whether its
 * answer is still wanted.
 */
#include "musicmenus/MusicMerrowMixSentry.h"

#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaUtilities.h"
#include "musicmenus/MusicMenusSupport.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXCloudDataClient.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataQuery.h"
#include "platform/services/KRXDataQueryFilter.h"

namespace {

constexpr int32_t kConnected = 2;

// The same question asked anew.
pf::Ref<KRXDataQuery> copyOfQuery(const KRXDataQuery& query) {
    // Only the type, the fields set here and the three keys below carry over. Anything else a
    // caller puts on the mix's query must be added here to reach a refill.
    auto copy = pf::make<KRXDataQuery>(query.queryType());
    copy->setDataQueryFilters(query.dataQueryFilters());
    copy->setProperties(query.properties());
    copy->setGroupingProperty(query.groupingProperty());
    copy->setGroupingDirection(query.groupingDirection());
    copy->setRange(query.range());
    // The caller's values that the library clients read when they answer.
    for (const char* key : {kKRXDataQueryDaapQueryKey, kKRXDataQueryIncludeSortHeadersKey,
                            kKRXCloudMediaQueryHintPrefetchName})
        if (pf::Value value = query.objectForKey(key); !value.isNull()) copy->setObjectForKey(value, key);
    return copy;
}

// Null when the notification carries no object or one that is not a player, so callers test the
// result.
GXMediaPlayer* playerOf(pf::Notification* notification) {
    return dynamic_cast<GXMediaPlayer*>(const_cast<pf::Object*>(notification->object()));
}

}  // namespace

void MusicMerrowMixSentry::enableWithQueryDataClient(const pf::Ref<KRXDataQuery>& query,
                                                     const pf::Ref<KRXDataClient>& client) {
    // Clearing first removes the previous mix's observers and cancels its refill, so nothing is
    // registered twice. A null query therefore just leaves the sentry off.
    shutdownMerrowMix();
    if (!query) return;
    _merrowMixSongsQuery = query;
    _dataClient = client;
    auto* center = pf::NotificationCenter::defaultCenter().get();
    if (client)
        center->addObserverSelectorNameObject(this, &MusicMerrowMixSentry::_dataClientStatusChanged,
                                              kKRXDataClientStatusDidChangeNotification, client.get());
    // Registered without a particular object, unlike the client's observer, so the handlers take
    // the player from the notification.
    center->addObserverSelectorNameObject(this, &MusicMerrowMixSentry::_playerStateChanged, GXMPStateChanged, nullptr);
    center->addObserverSelectorNameObject(this, &MusicMerrowMixSentry::_playerAssetChanged, GXMPCurrentAssetChanged,
                                          nullptr);
}

void MusicMerrowMixSentry::shutdownMerrowMix() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_refillQuery) _refillQuery->cancelProcessing();
    _refillQuery = nullptr;
    _merrowMixSongsQuery = nullptr;
    _dataClient = nullptr;
    // Without this reset, a refill cancelled here would leave the next mix unable to ask for one.
    _queryPending = false;
}

void MusicMerrowMixSentry::_playerStateChanged(pf::Notification* notification) {
    GXMediaPlayer* player = playerOf(notification);
    if (player && player->playerState() == kGXMediaPlayerStateStopped) shutdownMerrowMix();
}

void MusicMerrowMixSentry::_dataClientStatusChanged(pf::Notification*) {
    if (_dataClient && _dataClient->status() != kConnected) shutdownMerrowMix();
}

void MusicMerrowMixSentry::_playerAssetChanged(pf::Notification* notification) {
    if (_queryPending) return;
    GXMediaPlayer* player = playerOf(notification);
    if (!player) return;
    const int64_t index = player->mediaIndex();
    // The signed cast keeps a negative index below the mark. The division rounds down: with 25
    // tracks the mark is 12, so index 11 waits and index 12 asks. Once 25 more are appended the
    // mark is 25.
    const int64_t count = int64_t(player->trackList().size());
    // The second half of the list has begun.
    if (index < count / 2) return;
    if (!_merrowMixSongsQuery || !_dataClient) return;
    pf::Ref<KRXDataQuery> refill = copyOfQuery(*_merrowMixSongsQuery);
    // This reference keeps the refill alive, as the handler holds it only weakly, and it is set
    // before submitting so the completion can recognise its query.
    _refillQuery = refill;
    _queryPending = true;
    pf::Ref<MusicMerrowMixSentry> self(this);
    pf::Weak<KRXDataQuery> weakRefill(refill);
    _dataClient->submitDataQueryPriorityWithCompletionQueueCompletionHandler(
        refill, 1, pf::DispatchQueue::main(), [self, weakRefill] {
            if (pf::Ref<KRXDataQuery> done = weakRefill.strongRef()) self->_merrowMixSongsQueryComplete(*done);
        });
}

void MusicMerrowMixSentry::_merrowMixSongsQueryComplete(KRXDataQuery& query) {
    // Only the refill of the mix playing now counts: a cancelled one, or one of a mix that has
    // since been replaced, does nothing.
    if (&query != _refillQuery.get() || query.status() == kKRXDataQueryStatusCancelled) return;
    // Cleared before the results are looked at, so after an empty answer the next asset change in
    // the second half asks again.
    _refillQuery = nullptr;
    _queryPending = false;
    std::vector<pf::IRef<GXMediaAsset>> assets =
        GXMediaUtilities::mediaAssetsFromMediaItems(musicmenus::itemsOf(query.results()));
    if (assets.empty()) return;
    GXMediaPlayerManagerInterface* players = GXMediaPlayerManagerInterface::shared();
    // Looked up afresh, because the active player may have changed while the query ran.
    pf::Ref<GXMediaPlayer> player = players ? players->activePlayer() : nullptr;
    // A refill that arrives while a new list starts from its first song is dropped.
    if (!player || player->mediaIndex() <= 0 || player->trackList().empty()) return;
    player->appendMediaList(assets);
}
