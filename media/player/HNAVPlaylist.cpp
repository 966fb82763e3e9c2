/*
 * Keeps a play order with a current position and works out which track comes next or before. Edits
 * copy the order, change the copy, swap it in and then correct the index so that it still points
 * at the intended item. The source tracks are held beside the order, as the basis for leaving
 * shuffle and for further rounds of repeat all. A nonzero queue length switches to queue mode,
 * where steps are plain moves by one and several edits do nothing. A change of track can also wait
 * for the notification that appending posts.
 */
#include "media/player/HNAVPlaylist.h"

#include "media/model/GXKRXMediaItem.h"
#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaUtilities.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/services/KRXDataItem.h"

#include <algorithm>
#include <random>

namespace {

// The bound must be at least 1, since bound - 1 would wrap at 0; shuffled asks for no less than 2.
// One engine serves all play lists and is not thread-safe by itself, hence the mutex.
uint64_t systemRandom(uint64_t bound) {
    static std::mutex lock;
    static std::mt19937_64 engine{std::random_device{}()};
    std::lock_guard guard(lock);
    return std::uniform_int_distribution<uint64_t>(0, bound - 1)(engine);
}

// Two nulls count as the same and a null never equals an asset. Identity is tried before the
// possibly costlier isEqual.
bool sameAsset(const HNAVPlaylist::Asset& a, const HNAVPlaylist::Asset& b) {
    if (!a || !b) return !a && !b;
    return a.get() == b.get() || a.object()->isEqual(*b.object());
}

bool validForPlayback(const HNAVPlaylist::Asset& asset) {
    return asset && GXMediaUtilities::isAssetValidForPlayback(*asset);
}

// On the main thread the post runs inside the call, so observers may already have changed the list
// when appendMediaList returns.
void postOnMainThread(std::function<void()> post) {
    if (pf::Thread::isMainThread())
        post();
    else
        pf::RunLoop::performOnMainThread(std::move(post));
}

}  // namespace

pf::Ref<HNAVPlaylist> HNAVPlaylist::initWithIndexInMediaList(int64_t index, MediaList list) {
    return initWithIndexInMediaListPlaylistName(index, std::move(list), std::nullopt);
}

pf::Ref<HNAVPlaylist> HNAVPlaylist::initWithIndexInMediaListPlaylistName(int64_t index, MediaList list,
                                                                         std::optional<std::string> name) {
    // The constructor reads the last element, which an empty list does not have.
    if (list.empty()) return nullptr;
    return pf::make<HNAVPlaylist>(index, std::move(list), std::move(name));
}

HNAVPlaylist::MediaList HNAVPlaylist::assetsOfValue(const pf::Value& array) {
    MediaList assets;
    for (const pf::Value& element : array.arrayValue()) {
        pf::Ref<pf::Object> object = element.objectValue();
        if (auto* asset = dynamic_cast<GXMediaAsset*>(object.get())) assets.push_back(Asset(object, asset));
    }
    return assets;
}

HNAVPlaylist::HNAVPlaylist(int64_t index, MediaList list, std::optional<std::string> name)
    : _mediaList(std::make_shared<const MediaList>(std::move(list))),
      _sequentialIndex(index),
      _playlistName(std::move(name)),
      _random(systemRandom) {
    // Both pointers may share one list because an edit replaces a pointer and leaves the list
    // itself alone.
    _sourceTracks = _mediaList;
    if (auto* wrapper = dynamic_cast<GXKRXMediaItem*>(_mediaList->back().get())) {
        if (pf::Ref<KRXDataItem> item = wrapper->mediaItemRef()) _dataClient = item->dataClient();
    }
}

HNAVPlaylist::~HNAVPlaylist() { removeChangeMediaObserver(); }

HNAVPlaylist::Asset HNAVPlaylist::_mediaForSequentialIndex(int64_t index) const {
    if (index < 0 || index >= count()) return nullptr;
    return (*_mediaList)[size_t(index)];
}

// Computes the index without moving to it. Without repeat, the search ends at count() going
// forward or -1 going back, and _mediaForSequentialIndex answers null for both. With four tracks,
// the current at 1 and track 2 not playable, forward gives 3; if 3 is not playable either, it
// gives 4.
int64_t HNAVPlaylist::_nextSequentialIndexInDirection(int direction) const {
    bool forward = direction == 0;
    int64_t c = _sequentialIndex;
    // Queue mode tests neither the range nor whether the track may be played.
    if (inQueueMode()) return forward ? c + 1 : c - 1;
    int64_t n = count();
    if (_repeatMode == kRepeatModeOne || c < 0) return c;
    bool repeatAll = _repeatMode == kRepeatModeAll;
    int64_t i = c;
    for (;;) {
        if (i >= n) return i;
        int64_t candidate;
        if (forward) {
            candidate = i + 1;
            // With repeat all this stops the search after a full round: if no other track is
            // playable, the current one is returned, without being tested itself.
            if (candidate == c) return c;
            if (candidate >= n) {
                if (repeatAll) {
                    // The test against c came before the wrap, so a wrap that lands on the current
                    // track needs its own test, or the loop could go round without end.
                    if (c == 0) return 0;
                    candidate = 0;
                } else {
                    candidate = n;
                }
            }
        } else {
            candidate = i - 1;
            if (candidate == c) return c;
            if (i <= 0) {
                if (repeatAll) {
                    if (c == n - 1) return c;
                    candidate = n - 1;
                } else {
                    candidate = -1;
                }
            }
        }
        if (validForPlayback(_mediaForSequentialIndex(candidate))) return candidate;
        // An unplayable track becomes the new starting point, and the search goes on in the same
        // direction.
        i = candidate;
        if (i <= -1) return i;
    }
}

bool HNAVPlaylist::moreItemsAvailable(int direction) const {
    if (_repeatMode == kRepeatModeOne) return true;
    if (_repeatMode == kRepeatModeAll && !_isPlaylistDynamic) return true;
    if (direction != 0) return _sequentialIndex > 0;
    // The unsigned comparison turns an index of -1 into a huge number, so a list without a current
    // item reports nothing more ahead.
    return uint64_t(_sequentialIndex) < uint64_t(count() - 1);
}

bool HNAVPlaylist::isQueueEstablishedForDataClient(const KRXDataClient* client) const {
    std::lock_guard lock(_lock);
    return client && client == _dataClient.get() && _queueLength != 0;
}

// Any nonzero length puts the list in queue mode, which makes appendMediaList, insertMediaAtIndex
// and purgeTrackList return without effect.
void HNAVPlaylist::setQueueLength(uint32_t length) {
    std::lock_guard lock(_lock);
    _queueLength = length;
}

uint32_t HNAVPlaylist::queueLength() const {
    std::lock_guard lock(_lock);
    return _queueLength;
}

HNAVPlaylist::MediaList HNAVPlaylist::shuffled(MediaList list) const {
    // Each place from the last down is swapped with a drawn place at or before it, so four items
    // take draws below 4, 3 and 2. The random source must stay under its bound, or the index
    // leaves the list.
    for (size_t i = list.size(); i > 1; --i) std::swap(list[i - 1], list[size_t(_random(i))]);
    return list;
}

void HNAVPlaylist::setShuffleEnabledPreservingNowPlaying(bool on, bool keepCurrentFirst) {
    if (on == _shuffleEnabled) return;
    _shuffleEnabled = on;
    // In queue mode only the flag changes; the order stays as it is.
    if (inQueueMode()) return;
    Asset current = currentMedia();
    if (!on) {
        // Without the current item among the source tracks, no item is current.
        const MediaList& source = *_sourceTracks;
        auto found = std::find_if(source.begin(), source.end(), [&](const Asset& a) { return current && sameAsset(a, current); });
        _sequentialIndex = int64_t(found - source.begin());
        _mediaList = _sourceTracks;
        return;
    }
    if (keepCurrentFirst && current) {
        MediaList order = shuffled(*_mediaList);
        // The shuffled order holds the same pointers as the list the current item came from, so
        // identity is enough here. The source tracks above are searched by equality instead.
        auto found = std::find_if(order.begin(), order.end(), [&](const Asset& a) { return a.get() == current.get(); });
        // Moves the current item to the front and shifts those before it by one: C, A, X, B with X
        // current becomes X, C, A, B.
        if (found != order.end()) std::rotate(order.begin(), found, found + 1);
        _mediaList = std::make_shared<const MediaList>(std::move(order));
    } else {
        _mediaList = std::make_shared<const MediaList>(shuffled(*_sourceTracks));
    }
    // Starts at the front and passes over tracks that may not be played. If none is left the index
    // becomes -1, from which _nextSequentialIndexInDirection does not move outside queue mode.
    _sequentialIndex = 0;
    while (uint64_t(_sequentialIndex) < uint64_t(count()) && !validForPlayback(currentMedia())) ++_sequentialIndex;
    if (_sequentialIndex >= count()) _sequentialIndex = -1;
}

void HNAVPlaylist::appendMediaList(const MediaList& list) {
    if (inQueueMode() || list.empty()) return;
    MediaList order = *_mediaList;
    // Only the new items are shuffled, so the existing order and the current index stay valid.
    MediaList added = _shuffleEnabled ? shuffled(list) : list;
    order.insert(order.end(), added.begin(), added.end());
    _mediaList = std::make_shared<const MediaList>(std::move(order));
    // The source tracks keep the appended items too, so turning shuffle off does not lose them.
    MediaList source = *_sourceTracks;
    source.insert(source.end(), list.begin(), list.end());
    _sourceTracks = std::make_shared<const MediaList>(std::move(source));

    // Keeps the list alive until the post has run, which may be later when the caller is on
    // another thread.
    pf::Ref<HNAVPlaylist> protectedThis(this);
    postOnMainThread([protectedThis] {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(HNAVPlaylistItemAppended, protectedThis.get());
    });
}

// Drops the first item for each one added, so the count stays constant. A, B, C with index 1
// becomes B, C, D with index 0. At index 0 nothing happens, because the item to drop would be the
// current one.
void HNAVPlaylist::appendMediaToSlidingWindow(const Asset& asset) {
    if (inQueueMode() || !asset || _mediaList->empty() || _repeatMode != kRepeatModeNone || _sequentialIndex == 0) return;
    MediaList order(_mediaList->begin() + 1, _mediaList->end());
    order.push_back(asset);
    _mediaList = std::make_shared<const MediaList>(std::move(order));
    --_sequentialIndex;
}

void HNAVPlaylist::insertMediaAtIndex(const Asset& asset, int64_t index) {
    if (inQueueMode() || !asset || index < 0 || index > count()) return;
    // Taken before the swap: count() grows afterwards, and an index one past the old end would
    // then look like a current item.
    bool hadCurrent = _sequentialIndex >= 0 && _sequentialIndex < count();
    MediaList order = *_mediaList;
    order.insert(order.begin() + index, asset);
    _mediaList = std::make_shared<const MediaList>(std::move(order));
    // The item that was current stays current.
    if (hadCurrent && index <= _sequentialIndex) ++_sequentialIndex;
}

void HNAVPlaylist::removeMedia(const Asset& asset) {
    const MediaList& list = *_mediaList;
    auto found = std::find_if(list.begin(), list.end(), [&](const Asset& a) { return sameAsset(a, asset); });
    if (!asset || found == list.end()) return;
    int64_t removed = int64_t(found - list.begin());
    bool hadCurrent = _sequentialIndex >= 0 && _sequentialIndex < count();
    MediaList order = list;
    order.erase(order.begin() + removed);
    _mediaList = std::make_shared<const MediaList>(std::move(order));
    // Removing the current item itself leaves the index alone, so the item after it becomes
    // current, or none if it was the last.
    if (hadCurrent && removed < _sequentialIndex) --_sequentialIndex;
}

// Forgets the tracks before the current one, which moves to index 0; A, B, C, D at index 2 becomes
// C, D.
void HNAVPlaylist::purgeTrackList() {
    if (inQueueMode() || _sequentialIndex < 1 || _sequentialIndex >= count()) return;
    _mediaList = std::make_shared<const MediaList>(_mediaList->begin() + _sequentialIndex, _mediaList->end());
    _sequentialIndex = 0;
}

HNAVPlaylist::Asset HNAVPlaylist::changeMedia(int direction) {
    _sequentialIndex = _nextSequentialIndexInDirection(direction);
    if (_repeatMode == kRepeatModeAll && !inQueueMode() && _sequentialIndex == count() - 1) {
        // The next round is appended before it is reached; the rounds already played are dropped
        // so that the order never holds more than two rounds.
        MediaList order = *_mediaList;
        MediaList round = _shuffleEnabled ? shuffled(*_sourceTracks) : *_sourceTracks;
        order.insert(order.end(), round.begin(), round.end());
        size_t limit = 2 * _sourceTracks->size();
        // The drop never exceeds the current index, so the current item survives. With three
        // source tracks, reaching index 2 grows the order to 6 and drops none; reaching index 5
        // makes 9, drops 3 and puts the index back to 2.
        size_t drop = order.size() > limit ? std::min<size_t>(order.size() - limit, size_t(_sequentialIndex)) : 0;
        order.erase(order.begin(), order.begin() + drop);
        _sequentialIndex -= int64_t(drop);
        _mediaList = std::make_shared<const MediaList>(std::move(order));
    }
    if (inQueueMode()) {
        std::lock_guard lock(_lock);
        if (direction == 0) {
            // The length is unsigned, so 0 must not be decremented. When it reaches 0, queue mode
            // ends and the next step follows repeat and playability again.
            if (_queueLength > 0) --_queueLength;
            // Each step forward through a queue grows the history; it stays bounded.
            trimHistory();
        } else {
            ++_queueLength;
        }
    }
    return currentMedia();
}

void HNAVPlaylist::removeChangeMediaObserver() {
    if (!_changeMediaToken) return;
    pf::NotificationCenter::defaultCenter()->removeObserver(_changeMediaToken.get());
    _changeMediaToken = nullptr;
}

void HNAVPlaylist::changeMediaWithCompletionHandler(int direction, std::function<void(Asset)> completion) {
    // Only one change can be pending: a new request discards the earlier one, whose completion is
    // then not called.
    removeChangeMediaObserver();
    // The registered block must not own the list, or the observer would keep alive the object
    // whose destructor removes it.
    pf::Weak<HNAVPlaylist> weakThis(this);
    _changeMediaToken = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        HNAVPlaylistItemAppended, this, nullptr, [weakThis, direction, completion](pf::Notification*) {
            pf::Ref<HNAVPlaylist> playlist = weakThis.strongRef();
            if (!playlist) return;
            // Removed before the move, so that a later append does not change the track a second
            // time.
            playlist->removeChangeMediaObserver();
            Asset current = playlist->changeMedia(direction);
            if (completion) completion(current);
        });
    // With a track at hand the list posts the notification itself to run the block above. Other
    // observers of this list receive it too, although nothing was appended.
    if (moreItemsAvailable(direction))
        pf::NotificationCenter::defaultCenter()->postNotificationNameObject(HNAVPlaylistItemAppended, this);
}

bool HNAVPlaylist::isEqual(const pf::Object& other) const {
    const auto* list = dynamic_cast<const HNAVPlaylist*>(&other);
    if (!list) return false;
    if (list == this) return true;
    // Equal counts are needed before the loop, which uses one index for both lists. Repeat mode,
    // name and queue length play no part in equality.
    if (list->_shuffleEnabled != _shuffleEnabled || list->_sequentialIndex != _sequentialIndex || list->count() != count())
        return false;
    // Positions compare by asset identifier, in order (the current one among them).
    for (int64_t i = 0; i < count(); ++i) {
        const Asset& a = (*_mediaList)[size_t(i)];
        const Asset& b = (*list->_mediaList)[size_t(i)];
        if (!a || !b) {
            if (a || b) return false;
            continue;
        }
        if (a->assetID() != b->assetID()) return false;
    }
    return true;
}

// Built only from values that isEqual compares, so equal lists hash alike. The value changes as
// the list plays or grows.
size_t HNAVPlaylist::hash() const { return std::hash<int64_t>()(_sequentialIndex) ^ size_t(count()); }
