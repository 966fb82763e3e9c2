/*
 * Implements the bounded cache with a map for lookup and a key list for age. Both hold the same
 * keys, so each change touches the two within one block on the serial queue.
 */
#include "UniversalQueuemark/QMKCache.h"

#include "platform/base/Check.h"
#include "platform/foundation/DispatchQueue.h"

#include <algorithm>

QMKCache::QMKCache() : _queue(pf::DispatchQueue::serial("com.zelto.QueuemarkKit.QMKCache")) {}

QMKCache::~QMKCache() = default;

size_t QMKCache::countLimit() const {
    size_t limit = 0;
    _queue->sync([&] { limit = _countLimit; });
    return limit;
}

void QMKCache::setCountLimit(size_t limit) {
    _queue->sync([&] {
        while (_keys.size() > limit) evictOldest();
        _countLimit = limit;
    });
}

pf::Value QMKCache::objectForKey(const pf::Value& key) const {
    // Stays an empty value on a miss, so a caller cannot tell a miss from a stored empty value.
    pf::Value object;
    _queue->sync([&] {
        auto it = _objects.find(key);
        if (it != _objects.end()) object = it->second;
    });
    return object;
}

void QMKCache::setObjectForKey(const pf::Value& object, const pf::Value& key) {
    _queue->sync([&] {
        auto it = _objects.find(key);
        if (it != _objects.end()) {
            // Storing an equal object is no change and leaves the key's age as it was.
            if (it->second == object) return;
            // A changed entry becomes the newest: with keys A, B, changing A gives B, A, and B is
            // evicted next. A lone key needs no move.
            if (_keys.size() >= 2) {
                removeKeyFromOrder(key);
                _keys.push_back(key);
            }
            it->second = object;
            return;
        }
        // Must come before the size test: at limit 0 the eviction would find nothing to drop and
        // the entry would be stored anyway.
        if (_countLimit == 0) return;
        if (_keys.size() >= _countLimit) evictOldest();
        _keys.push_back(key);
        _objects.emplace(key, object);
    });
}

void QMKCache::removeObjectForKey(const pf::Value& key) {
    _queue->sync([&] {
        if (_objects.erase(key) == 0) return;
        removeKeyFromOrder(key);
    });
}

void QMKCache::removeAllObjects() {
    _queue->sync([&] {
        _keys.clear();
        _objects.clear();
    });
}

std::vector<pf::Value> QMKCache::allKeys() const {
    std::vector<pf::Value> keys;
    _queue->sync([&] { keys = _keys; });
    return keys;
}

void QMKCache::evictOldest() {
    PF_CHECK(pf::DispatchQueue::current() == _queue.get());
    if (_keys.empty()) return;
    // The map entry goes first, while the front of the list still holds its key.
    _objects.erase(_keys.front());
    _keys.erase(_keys.begin());
}

void QMKCache::removeKeyFromOrder(const pf::Value& key) {
    auto it = std::find(_keys.begin(), _keys.end(), key);
    if (it != _keys.end()) _keys.erase(it);
}
