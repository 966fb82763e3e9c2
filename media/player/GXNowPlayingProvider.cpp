/*
 * Turns player notifications into a list of zero or one row. The state that changes is the
 * remembered asset ID: holding a value means the row exists, even if that value is an empty
 * string. State and asset changes lead to a delayed check, which compares the player with the
 * remembered ID and announces either a row that came or went or a row with new content. Metadata
 * notifications skip the delay and refresh the row directly.
 */
#include "media/player/GXNowPlayingProvider.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerTypes.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXMediaUtilities.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXNowPlayingControlFactory.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "ui/lists/GXProviderHelpers.h"

#include <algorithm>

namespace {

// Players report a burst of changes around a track change; the row looks once they settle.
constexpr double kStateCheckDelaySeconds = 0.5;

}  // namespace

GXNowPlayingProvider::GXNowPlayingProvider(std::vector<pf::Ref<GXMediaType>> types) : _types(std::move(types)) {
    pf::Ref<GXMediaPlayerManager> manager = GXMediaPlayerManager::sharedInstance();
    auto center = pf::NotificationCenter::defaultCenter();
    // Both players are observed, although the row follows whichever one activeAudioPlayer()
    // returns. Registration happens just here, so a player that is null now stays unobserved by
    // this provider.
    for (pf::Ref<GXMediaPlayer> player : {manager->audioPlayer(), manager->melviraAudioPlayer()}) {
        if (!player) continue;
        center->addObserverSelectorNameObject(this, &GXNowPlayingProvider::_playerStateChanged, GXMPStateChanged,
                                              player.get());
        center->addObserverSelectorNameObject(this, &GXNowPlayingProvider::_playerStateChanged,
                                              GXMPCurrentAssetChanged, player.get());
        center->addObserverSelectorNameObject(this, &GXNowPlayingProvider::_metadataNeedsUpdate,
                                              GXMediaPlayerPeriodicMetadataChanged, player.get());
    }
    bool shown = false;
    std::optional<std::string> identifier = _shownAssetID(&shown, nullptr);
    // An item without an ID is stored as an empty string, because an unset optional would mean
    // that there is no row. No notification is needed: nobody can be observing a provider still
    // under construction.
    if (shown) _playerMediaAssetID = identifier.value_or("");
}

pf::Ref<GXNowPlayingProvider> GXNowPlayingProvider::providerForTypes(std::vector<pf::Ref<GXMediaType>> types) {
    return pf::make<GXNowPlayingProvider>(std::move(types));
}

GXNowPlayingProvider::~GXNowPlayingProvider() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

int32_t GXNowPlayingProvider::dataCount() const { return _playerMediaAssetID ? 1 : 0; }

// Asks the manager afresh, so the item can be newer than the remembered ID while a delayed check
// is pending.
pf::Value GXNowPlayingProvider::dataAtIndex(int32_t) const {
    pf::Ref<GXMediaPlayer> player = GXMediaPlayerManager::sharedInstance()->activeAudioPlayer();
    pf::IRef<GXMediaAsset> item = player ? player->media() : nullptr;
    return item ? pf::Value(item.object()) : pf::Value();
}

// The same hash serves whatever item plays, so it cannot reveal a track change; the modified
// notification has to.
std::optional<std::string> GXNowPlayingProvider::hashForDataAtIndex(int32_t) const { return "GXNowPlayingItem"; }

std::optional<std::string> GXNowPlayingProvider::_shownAssetID(bool* shown, bool* olvent) const {
    *shown = false;
    pf::Ref<GXMediaPlayer> player = GXMediaPlayerManager::sharedInstance()->activeAudioPlayer();
    if (!player || player->playerState() == kGXMediaPlayerStateStopped) return std::nullopt;
    pf::IRef<GXMediaAsset> item = player->media();
    if (!item) return std::nullopt;
    const pf::Ref<GXMediaType> type = item->mediaType();
    // Types are compared with ==, not by kind, so a subtype counts when it is listed itself.
    if (std::find(_types.begin(), _types.end(), type) == _types.end()) return std::nullopt;
    *shown = true;
    // Written just on this path, so a caller must give the flag a value beforehand.
    if (olvent) *olvent = GXMediaUtilities::isOlventAsset(*item);
    return item->assetID();
}

void GXNowPlayingProvider::_playerStateChanged(pf::Notification*) {
    // Each change gets its own look; the timer keeps the provider until then.
    pf::Ref<GXNowPlayingProvider> self(this);
    // Three changes in quick succession start three timers. The first check to see a difference
    // posts it, and the later ones find the ID already stored and return.
    pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kStateCheckDelaySeconds, false,
                                                          [self](pf::Timer*) { self->_checkPlayerState(); });
}

void GXNowPlayingProvider::_checkPlayerState() {
    bool shown = false, olvent = false;
    std::optional<std::string> identifier = _shownAssetID(&shown, &olvent);
    auto center = pf::NotificationCenter::defaultCenter();
    if (shown != _playerMediaAssetID.has_value()) {
        if (shown)
            _playerMediaAssetID = identifier.value_or("");
        else
            _playerMediaAssetID.reset();
        center->postNotificationNameObject(GXProviderDataSetChangedNotification, this);
        return;
    }
    // Two items that both lack an ID compare equal as empty strings, so moving between them posts
    // nothing here.
    if (!shown || _playerMediaAssetID == identifier.value_or("")) return;
    _playerMediaAssetID = identifier.value_or("");
    // A wireless sender announces its own track changes; the row follows its metadata instead.
    if (!olvent) postProviderItemsModifiedNotificationForRangeObject({0, 1}, this);
}

void GXNowPlayingProvider::_metadataNeedsUpdate(pf::Notification* notification) {
    const pf::Value& display = notification->userInfo()[GXMediaPlayerShouldUpdateMetadataDisplayKey];
    // A missing key counts as yes; an explicit false is what suppresses the refresh.
    if (!display.isNull() && !display.boolValue()) return;
    postProviderItemsModifiedNotificationForRangeObject({0, 1}, this);
}

pf::IRef<GXControlFactory> GXNowPlayingProvider::controlFactory() const {
    static auto* factory = new pf::Ref<GXNowPlayingControlFactory>(pf::make<GXNowPlayingControlFactory>());  // lives until exit
    return pf::IRef<GXControlFactory>(*factory);
}
