#include "music/KRXPlayQueue.h"

#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXStreamingMediaAsset.h"
#include "music/KRXPlayQueuePlayersInterface.h"
#include "music/MusicLibraryQueriesInterface.h"
#include "platform/base/Format.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataQuery.h"
#include "ui/controllers/KRXPlayQueueInterface.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<uint32_t> gUpNextLength{20};
std::atomic<uint32_t> gHistoryLength{300};

// Held across a prompt too: a second enqueue waits for the first to be decided.
std::recursive_mutex& classLock() {
    static auto* lock = new std::recursive_mutex;
    return *lock;
}

KRXPlayQueue::Presenter& presenterSlot() {
    static auto* presenter = new KRXPlayQueue::Presenter;
    return *presenter;
}

int64_t present(const KRXPlayQueue::Prompt& prompt) {
    if (const auto& presenter = presenterSlot()) return presenter(prompt);
    auto dialog = pf::make<GXModalOptionDialog>();
    dialog->setPrimaryInfoText(prompt.primaryText);
    for (size_t i = 0; i < prompt.options.size(); ++i) dialog->addOptionTextIsDefault(prompt.options[i], i == 0);
    dialog->setCancelIndex(-1);
    dialog->setAllowAutoDismissWithResult(true, -1);
    return dialog->runModal();
}

std::string localized(const char* key) { return GXApplicationLocalizedString(key); }

pf::Ref<KRXDataClient> sourceOf(const KRXPlayQueueTrackList::Asset& asset) {
    auto* wrapper = dynamic_cast<const GXKRXMediaItem*>(asset.get());
    pf::Ref<KRXDataItem> item = wrapper ? wrapper->mediaItemRef() : nullptr;
    return item ? item->dataClient() : nullptr;
}

}  // namespace

void KRXPlayQueue::setPresenter(Presenter presenter) { presenterSlot() = std::move(presenter); }

void KRXPlayQueue::install() {
    static struct : KRXPlayQueueInterface {
        bool isQueueingEnabled() override { return KRXPlayQueue::isQueueingEnabled(); }
        bool isQueueValidForDataClient(const KRXDataClient* client) override {
            return KRXPlayQueue::isQueueValidForDataClient(client);
        }
        bool shouldPlaybackSwitchToAnotherSource() override { return KRXPlayQueue::shouldPlaybackSwitchToAnotherSource(); }
        void enqueueItemsActionAskUser(const pf::Value& items, int32_t action, bool askUser) override {
            KRXPlayQueue::enqueueItemsActionAskUser(items, action, askUser);
        }
    } queue;
    KRXPlayQueueInterface::setShared(&queue);
}

pf::IRef<KRXPlayQueueTrackList> KRXPlayQueue::_playlist() {
    auto* players = KRXPlayQueuePlayersInterface::shared();
    return players ? players->activeTrackList() : nullptr;
}

bool KRXPlayQueue::shouldMerrowPlaybackReplaceQueue() {
    uint32_t queued = 0;
    (void)upNext(&queued);
    Prompt prompt;
    prompt.primaryText = queued == 1 ? localized("StartingMerrowWithQueuedSongInstructions")
                                     : pf::format(localized("StartingMerrowWithQueuedSongsInstructions"), queued);
    prompt.options = {localized("AddingSongsReplace")};
    return present(prompt) != -1;
}

bool KRXPlayQueue::shouldPlaybackSwitchToAnotherSource() {
    Prompt prompt;
    prompt.primaryText = localized("AddingSongsFromAnotherSourceWithQueuedSongs");
    prompt.options = {localized("ReplaceSongs")};
    return present(prompt) == 0;
}

bool KRXPlayQueue::isQueueValidForDataClient(const KRXDataClient* client) {
    auto playlist = _playlist();
    return !playlist || playlist->isValidForDataClient(client);
}

bool KRXPlayQueue::isQueueingEnabled() {
    auto playlist = _playlist();
    return playlist && playlist->isQueueEnabled();
}

void KRXPlayQueue::setUpNextLength(uint32_t length) { gUpNextLength = length; }
uint32_t KRXPlayQueue::upNextLength() { return gUpNextLength; }

void KRXPlayQueue::setHistoryLength(uint32_t length) {
    gHistoryLength = length;
    if (auto playlist = _playlist()) playlist->pruneHistory();
}
uint32_t KRXPlayQueue::historyLength() { return gHistoryLength; }

std::optional<KRXPlayQueueTrackList::MediaList> KRXPlayQueue::queuedItems() {
    auto playlist = _playlist();
    return playlist ? playlist->queuedItems() : std::nullopt;
}

std::optional<KRXPlayQueueTrackList::MediaList> KRXPlayQueue::previouslyPlayedItems() {
    auto playlist = _playlist();
    return playlist ? playlist->previouslyPlayedItems() : std::nullopt;
}

std::optional<KRXPlayQueueTrackList::MediaList> KRXPlayQueue::upNext(uint32_t* queueLength) {
    auto playlist = _playlist();
    if (!playlist) return std::nullopt;
    return playlist->upNext(queueLength);
}

uint32_t KRXPlayQueue::_adjustQueueIndexForPlaylist(int64_t position, const KRXPlayQueueTrackList* playlist) {
    if (!playlist || position < 0) return KRXPlayQueueNotFound;
    // A position past the end of Up Next names nothing.
    const int64_t index = playlist->mediaIndex() + 1 + position;
    return index < 0 || index >= playlist->count() ? KRXPlayQueueNotFound : uint32_t(index);
}

void KRXPlayQueue::promoteAssetAtIndex(uint32_t position) {
    if (auto playlist = _playlist()) playlist->promoteAssetAtIndex(_adjustQueueIndexForPlaylist(position, playlist.get()));
}

void KRXPlayQueue::demoteAssetAtIndex(uint32_t position) {
    if (auto playlist = _playlist()) playlist->demoteAssetAtIndex(_adjustQueueIndexForPlaylist(position, playlist.get()));
}

KRXPlayQueueTrackList::MediaList KRXPlayQueue::_mediaAssetsFromArray(const pf::Value& items) {
    KRXPlayQueueTrackList::MediaList assets;
    for (const pf::Value& element : items.arrayValue()) {
        pf::Ref<pf::Object> object = element.objectValue();
        if (auto item = pf::dynamicCast<KRXDataItem>(object)) {
            if (auto asset = GXStreamingMediaAsset::streamingMediaAssetWithMediaItem(item))
                assets.push_back(pf::IRef<GXMediaAsset>(pf::Ref<pf::Object>(asset), asset.get()));
        } else if (auto* streaming = dynamic_cast<GXStreamingMediaAsset*>(object.get())) {
            assets.push_back(pf::IRef<GXMediaAsset>(object, streaming));
        }
    }
    return assets;
}

void KRXPlayQueue::enqueueItemsInCollectionAction(const pf::Ref<KRXDataCollection>& collection, int32_t action) {
    auto* queries = MusicLibraryQueriesInterface::shared();
    pf::Ref<KRXDataClient> client = collection ? collection->dataClient() : nullptr;
    if (!queries || !client) return;
    const std::string type = collection->valueForProperty(kKRXDataPropertyCollectionType).stringValue();
    pf::Ref<KRXDataQuery> query;
    if (type == kKRXDataPropertyCollectionTypeArtist) {
        query = queries->newSongsQueryWithPropertiesForArtist(collection.get());
    } else if (type == kKRXDataPropertyCollectionTypeAlbum) {
        query = queries->newItemsQueryForAlbum(collection.get());
        if (query) queries->addPropertiesForSongsQuery(query.get());
    } else if (type == kKRXDataPropertyCollectionTypePlaylist) {
        query = queries->newItemsQueryForPlaylist(collection.get());
        if (query) {
            queries->addPropertiesForSongsQuery(query.get());
            if (auto filter = queries->songsAndMusicVideosFilterWithAudiobook(true)) query->addDataQueryFilter(filter);
        }
    }
    if (!query) return;
    // An artist's songs and an album's come album by album.
    if (type != kKRXDataPropertyCollectionTypePlaylist) {
        query->setGroupingProperty(kKRXDataPropertyCollectionName);
        query->setGroupingDirection(1);
    }
    query->setObjectForKey(pf::Value(int64_t(action)), "action");
    pf::Ref<KRXDataQuery> submitted = query;
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(query, 1, pf::DispatchQueue::main(), [submitted] {
        const pf::Value results = submitted->results();
        if (results.count() == 0) return;
        auto last = results[results.count() - 1].objectValueAs<KRXDataItem>();
        pf::Ref<KRXDataClient> source = last ? last->dataClient() : nullptr;
        if (!isQueueValidForDataClient(source.get()) && !shouldPlaybackSwitchToAnotherSource()) return;
        enqueueItemsAction(results, int32_t(submitted->objectForKey("action").intValue()));
    });
}

void KRXPlayQueue::enqueueItemsAction(const pf::Value& items, int32_t action) {
    enqueueItemsActionAskUser(items, action, false);
}

void KRXPlayQueue::enqueueItemAction(const pf::Value& item, int32_t action) {
    if (item.isNull()) return;
    std::lock_guard guard(classLock());
    enqueueItemsAction(pf::Value::array({item}), action);
}

void KRXPlayQueue::enqueueItemsActionAskUser(const pf::Value& items, int32_t action, bool askUser) {
    std::lock_guard guard(classLock());
    enqueueAssetsActionAskUser(_mediaAssetsFromArray(items), action, askUser);
}

void KRXPlayQueue::enqueueAssetsActionAskUser(const KRXPlayQueueTrackList::MediaList& assets, int32_t action,
                                              bool askUser) {
    std::lock_guard guard(classLock());
    if (assets.empty()) return;
    pf::Ref<KRXDataClient> source = sourceOf(assets.back());
    if (!isQueueValidForDataClient(source.get())) {
        _playAssets(assets);
        return;
    }
    auto playlist = _playlist();
    if (!playlist) {
        _playAssets(assets);
        // Everything after the first item counts as queued, whatever was asked.
        if (auto started = _playlist()) started->setQueueLength(uint32_t(assets.size() - 1));
        return;
    }
    if (assets.size() >= 2 && playlist->isQueueEnabled() && askUser) {
        const uint32_t queued = playlist->queueLength();
        Prompt prompt;
        prompt.primaryText =
            queued == 1 ? pf::format(localized("AddingSongsToQueuedSongInstructions"), assets.size())
                        : pf::format(localized("AddingSongsToQueuedSongsInstructions"), assets.size(), queued);
        prompt.options = {localized("AddingSongsReplace"), localized("AddingSongsAddAndPlay")};
        switch (present(prompt)) {
        case 0: _playAssets(assets); return;
        case 1: playlist->enqueueItemsAction(assets, action); return;
        default: return;
        }
    }
    playlist->enqueueItemsAction(assets, action);
}

void KRXPlayQueue::moveObjectAtIndexToIndex(uint32_t from, uint32_t to) {
    if (auto playlist = _playlist()) playlist->moveObjectAtIndexToIndex(from, to);
}

void KRXPlayQueue::purge() {
    if (auto playlist = _playlist()) playlist->purge();
}

void KRXPlayQueue::clearBackToItems() {
    if (auto playlist = _playlist()) playlist->clearBackToItems();
}

void KRXPlayQueue::clearHistory() {
    if (auto playlist = _playlist()) playlist->clearHistory();
}

void KRXPlayQueue::removeQueuedAssetAtIndex(uint32_t position) {
    std::lock_guard guard(classLock());
    if (auto playlist = _playlist()) playlist->removeAssetAtIndex(_adjustQueueIndexForPlaylist(position, playlist.get()));
}

void KRXPlayQueue::playExistingQueueAssetAtIndex(uint32_t position) {
    std::lock_guard guard(classLock());
    if (auto playlist = _playlist())
        playlist->playExistingAssetAtIndex(_adjustQueueIndexForPlaylist(position, playlist.get()));
}

void KRXPlayQueue::_refreshLookaheadItem() {
    if (auto* players = KRXPlayQueuePlayersInterface::shared()) players->refreshLookaheadItem();
}

std::string KRXPlayQueue::description() {
    auto playlist = _playlist();
    if (!playlist) return "KRXPlayQueue:  No active queue";
    return pf::format("KRXPlayQueue:  Playlist length = [%ld] Queue length = [%lu] Playhead = [%ld]",
                      long(playlist->count()), (unsigned long)playlist->queueLength(), long(playlist->mediaIndex()));
}

KRXPlayQueueTrackList::Asset KRXPlayQueue::playingNext() {
    auto playlist = _playlist();
    return playlist ? playlist->nextMedia() : nullptr;
}

KRXPlayQueueTrackList::Asset KRXPlayQueue::nowPlaying() {
    auto playlist = _playlist();
    return playlist ? playlist->currentMedia() : nullptr;
}

std::optional<std::string> KRXPlayQueue::playlistName() {
    auto playlist = _playlist();
    return playlist ? playlist->name() : std::nullopt;
}

KRXPlayQueueTrackList::Asset KRXPlayQueue::queueAssetAtIndex(int64_t position) {
    auto playlist = _playlist();
    if (!playlist) return nullptr;
    const uint32_t index = _adjustQueueIndexForPlaylist(position, playlist.get());
    return playlist->queueAssetAtIndex(index == KRXPlayQueueNotFound ? int64_t(KRXPlayQueueNotFound) : int64_t(index));
}

void KRXPlayQueue::adjustPlayerForQueueAction(int32_t action) {
    switch (action) {
    case KRXPlayQueueActionPlayNow:
        _refreshLookaheadItem();
        if (auto* players = KRXPlayQueuePlayersInterface::shared()) players->nextMedia();
        break;
    case KRXPlayQueueActionPlayNext: _refreshLookaheadItem(); break;
    case KRXPlayQueueActionAddToQueue: {
        auto playlist = _playlist();
        if (playlist && playlist->queueLength() == 1) _refreshLookaheadItem();
        break;
    }
    default: break;
    }
}

void KRXPlayQueue::_playAssets(const KRXPlayQueueTrackList::MediaList& assets) {
    if (assets.empty()) return;
    if (auto* players = KRXPlayQueuePlayersInterface::shared()) players->playAssets(assets);
}
