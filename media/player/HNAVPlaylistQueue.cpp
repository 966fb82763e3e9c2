// The user's queue inside the track list: s the current index, Q the queue length, n the count.
// Every edit builds a new list and replaces the old one whole.

#include "media/model/GXMediaPlayerTypes.h"
#include "media/player/HNAVPlaylist.h"
#include "music/KRXPlayQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationQueue.h"

#include <algorithm>

using Lock = std::lock_guard<std::recursive_mutex>;

// Callers in this file run it with _lock held and the list and counters already updated. The
// notification goes through the queue rather than straight to observers.
void HNAVPlaylist::postChange() {
    pf::NotificationQueue::defaultQueue()->enqueueNotification(
        pf::make<pf::Notification>(GXMPCurrentPlaylistChanged, pf::Ref<pf::Object>(this)));
}

// With s = 2 and Q = 3 this copies the items at 3, 4 and 5. No queue gives none, not an empty
// list. The slice has no bounds check of its own: it relies on s + 1 + Q never exceeding n.
std::optional<HNAVPlaylist::MediaList> HNAVPlaylist::queuedItems() const {
    Lock lock(_lock);
    if (_queueLength == 0) return std::nullopt;
    const auto first = _mediaList->begin() + (_sequentialIndex + 1);
    return MediaList(first, first + _queueLength);
}

std::optional<HNAVPlaylist::MediaList> HNAVPlaylist::previouslyPlayedItems() const {
    Lock lock(_lock);
    // One played item is history as well as several are.
    if (_queueLength == 0 || _sequentialIndex < 1) return std::nullopt;
    return MediaList(_mediaList->begin(), _mediaList->begin() + _sequentialIndex);
}

// Covers the queue and whatever follows it, cut at the up-next length or the end of the list.
// `queueLength` gets the whole Q, which can be larger than the list returned.
HNAVPlaylist::MediaList HNAVPlaylist::upNext(uint32_t* queueLength) const {
    Lock lock(_lock);
    if (queueLength) *queueLength = _queueLength;
    const int64_t first = std::max<int64_t>(_sequentialIndex + 1, 0);
    const int64_t end = std::min<int64_t>(count(), first + int64_t(KRXPlayQueue::upNextLength()));
    if (first >= end) return {};
    return MediaList(_mediaList->begin() + first, _mediaList->begin() + end);
}

// Takes a position in the whole list, not one relative to s. Position 0, the not-found marker and
// anything past the end give null.
HNAVPlaylist::Asset HNAVPlaylist::queueAssetAtIndex(int64_t index) const {
    Lock lock(_lock);
    if (index == int64_t(KRXPlayQueueNotFound) || index < 1 || index >= count()) return nullptr;
    return (*_mediaList)[size_t(index)];
}

// Needs _lock held by the caller. It drops items from the front until at most the limit precede
// the current one: with a limit of 5 and s = 8, three go and s becomes 5. Q stays, since the queue
// moves along with s. It posts nothing; the result tells the caller whether the list changed.
bool HNAVPlaylist::trimHistory() {
    const int64_t limit = int64_t(KRXPlayQueue::historyLength());
    if (_sequentialIndex <= limit) return false;
    const int64_t drop = _sequentialIndex - limit;
    replaceList(MediaList(_mediaList->begin() + drop, _mediaList->end()));
    _sequentialIndex -= drop;
    return true;
}

void HNAVPlaylist::enqueueItemsAction(const MediaList& items, int32_t action) {
    Lock lock(_lock);
    if (items.empty()) return;
    // With s = 2 and Q = 2, adding to the queue inserts at 5, behind what is queued; any other
    // action inserts at 3, right after the current item.
    int64_t at = _sequentialIndex + 1;
    if (action == KRXPlayQueueActionAddToQueue) at += _queueLength;
    MediaList order = *_mediaList;
    if (at < int64_t(order.size()))
        order.insert(order.begin() + std::max<int64_t>(at, 0), items.begin(), items.end());
    else
        order.insert(order.end(), items.begin(), items.end());
    replaceList(std::move(order));
    _queueLength += uint32_t(items.size());
    // The history is bounded while a queue is in effect; outside one the sliding window is.
    trimHistory();
    // Comes after the list, Q and s have all been updated, so they agree with one another by then.
    KRXPlayQueue::adjustPlayerForQueueAction(action);
    // A play now changes the player's item, which reports the change itself.
    if (action != KRXPlayQueueActionPlayNow) postChange();
}

void HNAVPlaylist::promoteAssetAtIndex(uint32_t index) {
    Lock lock(_lock);
    const int64_t i = index;
    // The item already next, and anything at or before the current one, stays put, so a swap never
    // displaces the current item. With s = 2, index 3 is refused and index 4 trades places with 3.
    if (index == 0 || index == KRXPlayQueueNotFound || i >= count() || i <= _sequentialIndex + 1) return;
    swapObjectAtIndexWithObjectAtIndex(index, index - 1);
    if (i - 1 == _sequentialIndex + 1) KRXPlayQueue::_refreshLookaheadItem();
}

void HNAVPlaylist::demoteAssetAtIndex(uint32_t index) {
    Lock lock(_lock);
    const int64_t i = index;
    if (i >= count() - 1) return;
    // The last queued item leaves the queue without moving: the boundary steps back over it. With
    // s = 2 and Q = 2, demoting 4 makes Q 1 and the item stays at 4 as the first one after the
    // queue.
    if (_queueLength != 0 && i == _sequentialIndex + _queueLength) {
        --_queueLength;
    } else {
        swapObjectAtIndexWithObjectAtIndex(index + 1, index);
    }
    if (i == _sequentialIndex + 1) KRXPlayQueue::_refreshLookaheadItem();
}

void HNAVPlaylist::swapObjectAtIndexWithObjectAtIndex(uint32_t first, uint32_t second) {
    Lock lock(_lock);
    if (first == second || int64_t(first) >= count() || int64_t(second) >= count()) return;
    MediaList order = *_mediaList;
    std::swap(order[first], order[second]);
    replaceList(std::move(order));
    postChange();
}

// Both positions count from the current item, so 1 is the next one. Crossing the end of the queue
// changes Q: with s = 3 and Q = 2, moving 1 to 4 takes the item from list position 4 to 7 and
// leaves Q at 1.
void HNAVPlaylist::moveObjectAtIndexToIndex(uint32_t from, uint32_t to) {
    Lock lock(_lock);
    const int64_t f = from, t = to, q = _queueLength;
    const int64_t source = _sequentialIndex + f, target = _sequentialIndex + t;
    if (f == t || source < 0 || target < 0 || source >= count() || target >= count()) return;
    if (f <= q && q < t)
        --_queueLength;
    else if (t <= q && q < f)
        ++_queueLength;
    MediaList order = *_mediaList;
    Asset moved = order[size_t(source)];
    order.erase(order.begin() + source);
    // `target` is the final position whichever way the item moves, because the insert happens
    // after the erase has closed the gap.
    order.insert(order.begin() + target, moved);
    replaceList(std::move(order));
    if (t == 1 || f == 1) KRXPlayQueue::_refreshLookaheadItem();
    postChange();
}

void HNAVPlaylist::removeAssetAtIndexSuppressNotification(uint32_t index, bool quiet) {
    Lock lock(_lock);
    const int64_t i = index;
    if (i >= count()) return;
    // Decided against the old positions: the item counts as queued when it lies in s + 1 to s + Q.
    if (_sequentialIndex < i && i <= _sequentialIndex + int64_t(_queueLength)) --_queueLength;
    MediaList order = *_mediaList;
    order.erase(order.begin() + i);
    replaceList(std::move(order));
    if (i == _sequentialIndex + 1) KRXPlayQueue::_refreshLookaheadItem();
    if (!quiet) postChange();
}

void HNAVPlaylist::playExistingAssetAtIndex(uint32_t index) {
    Lock lock(_lock);
    if (index == KRXPlayQueueNotFound || int64_t(index) >= count()) return;
    // Taken before the removal, after which the index names another item or none. The removal is
    // quiet because playing the item follows at once.
    Asset item = (*_mediaList)[index];
    removeAssetAtIndexSuppressNotification(index, true);
    KRXPlayQueue::enqueueAssetsActionAskUser({item}, KRXPlayQueueActionPlayNow, false);
}

// Removes the queued items alone. With s = 1, Q = 2 and n = 6, positions 2 and 3 go; the history,
// the current item and the two items behind the queue remain.
void HNAVPlaylist::purge() {
    Lock lock(_lock);
    if (_queueLength == 0) return;
    MediaList order = *_mediaList;
    const auto first = order.begin() + (_sequentialIndex + 1);
    order.erase(first, first + _queueLength);
    replaceList(std::move(order));
    _queueLength = 0;
    KRXPlayQueue::_refreshLookaheadItem();
    postChange();
}

void HNAVPlaylist::clearBackToItems() {
    Lock lock(_lock);
    // The opposite cut to purge: everything up to the end of the queue stays and the rest goes.
    // With s = 1, Q = 2 and n = 6, four items are kept.
    const int64_t keep = std::min<int64_t>(count(), _sequentialIndex + 1 + _queueLength);
    if (keep >= 0 && keep < count()) replaceList(MediaList(_mediaList->begin(), _mediaList->begin() + keep));
    KRXPlayQueue::_refreshLookaheadItem();
    postChange();
}

void HNAVPlaylist::clearHistory() {
    Lock lock(_lock);
    if (_queueLength == 0 || _sequentialIndex < 1) return;
    replaceList(MediaList(_mediaList->begin() + _sequentialIndex, _mediaList->end()));
    // The current item is now the first in the list, so s has to follow. Q still counts from it
    // and needs no change.
    _sequentialIndex = 0;
}

void HNAVPlaylist::pruneHistory() {
    Lock lock(_lock);
    if (_queueLength != 0 && trimHistory()) postChange();
}
