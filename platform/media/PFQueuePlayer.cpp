/*
 * Keeps the queue in _items, whose front is the item handed to setCurrentItem. A change edits the
 * list first, then sets the current item from the front if that may have changed, and has
 * prepareNextItem open the second item early. The end of an item goes through advanceAtItemEnd and
 * advanceToNextItem into removeItem.
 */
#include "platform/media/PFQueuePlayer.h"

#include "platform/media/PFPlayerItem.h"

#include <algorithm>

pf::Ref<PFQueuePlayer> PFQueuePlayer::queuePlayerWithItems(std::vector<pf::Ref<PFPlayerItem>> items) {
    return pf::make<PFQueuePlayer>(std::move(items));
}

PFQueuePlayer::PFQueuePlayer() { setActionAtItemEnd(PFPlayerActionAtItemEndAdvance); }

PFQueuePlayer::PFQueuePlayer(std::vector<pf::Ref<PFPlayerItem>> items) : PFQueuePlayer() {
    // Null and repeated items are dropped: A, null, A, B becomes A, B.
    for (auto& item : items)
        if (canInsertItemAfterItem(item.get(), nullptr)) _items.push_back(std::move(item));
    if (!_items.empty()) setCurrentItem(_items.front());
    prepareNextItem();
}

PFQueuePlayer::~PFQueuePlayer() = default;

void PFQueuePlayer::prepareNextItem() {
    if (_items.size() > 1) _items[1]->prepareForPlayback();
}

bool PFQueuePlayer::canInsertItemAfterItem(PFPlayerItem* item, PFPlayerItem* after) const {
    if (!item || std::find(_items.begin(), _items.end(), item) != _items.end()) return false;
    return !after || std::find(_items.begin(), _items.end(), after) != _items.end();
}

void PFQueuePlayer::insertItemAfterItem(pf::Ref<PFPlayerItem> item, PFPlayerItem* after) {
    if (!canInsertItemAfterItem(item.get(), after)) return;
    // The check above has found `after` in the list, so adding one stays in range: with A, B, C
    // and `after` A, the item goes in at index 1.
    auto position = after ? std::find(_items.begin(), _items.end(), after) + 1 : _items.end();
    _items.insert(position, item);
    if (_items.size() == 1) setCurrentItem(_items.front());
    prepareNextItem();
}

void PFQueuePlayer::removeItem(PFPlayerItem* item) {
    auto it = std::find(_items.begin(), _items.end(), item);
    if (it == _items.end()) return;
    // Keeps the queue alive should setting the current item lead a client to drop its last
    // reference.
    pf::Ref<PFQueuePlayer> protectedThis(this);
    bool wasCurrent = it == _items.begin();
    pf::Ref<PFPlayerItem> keep = *it;  // alive until the player has let go of it
    _items.erase(it);
    if (wasCurrent) setCurrentItem(_items.empty() ? nullptr : _items.front());
    // An item taken out before its turn lets go of what it prepared.
    if (!wasCurrent) keep->detachFromPlayer();
    prepareNextItem();
}

void PFQueuePlayer::removeAllItems() {
    pf::Ref<PFQueuePlayer> protectedThis(this);
    std::vector<pf::Ref<PFPlayerItem>> keep = std::move(_items);
    _items.clear();
    setCurrentItem(nullptr);
    for (const auto& item : keep) item->detachFromPlayer();
}

void PFQueuePlayer::advanceToNextItem() {
    if (_items.empty()) return;
    removeItem(_items.front().get());
}

void PFQueuePlayer::replaceCurrentItemWithPlayerItem(pf::Ref<PFPlayerItem> item) {
    pf::Ref<PFQueuePlayer> protectedThis(this);
    if (!_items.empty()) _items.erase(_items.begin());
    if (item) {
        // An item already waiting moves instead of appearing twice: replacing A by C in A, B, C
        // gives C, B. With null, A just leaves and B is current.
        auto dup = std::find(_items.begin(), _items.end(), item);
        if (dup != _items.end()) _items.erase(dup);
        _items.insert(_items.begin(), item);
    }
    setCurrentItem(_items.empty() ? nullptr : _items.front());
    prepareNextItem();
}

void PFQueuePlayer::advanceAtItemEnd() {
    advanceToNextItem();
    if (_items.empty()) changeRate(0);
}
