#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace pf {
class DispatchQueue;
}

// A small cache that keeps at most countLimit entries and, when full, drops the one inserted or
// changed longest ago; reads do not count as use. With the limit 0 (its start) it keeps nothing.
// Every operation runs on the cache's own serial queue, so any thread may call it.
class QMKCache final : public pf::Object {
public:
    QMKCache();

    size_t countLimit() const;
    void setCountLimit(size_t limit);

    pf::Value objectForKey(const pf::Value& key) const;
    void setObjectForKey(const pf::Value& object, const pf::Value& key);
    void removeObjectForKey(const pf::Value& key);
    void removeAllObjects();

    // The keys held, oldest first.
    std::vector<pf::Value> allKeys() const;

private:
    ~QMKCache() override;
    struct KeyHash {
        size_t operator()(const pf::Value& key) const { return key.hash(); }
    };
    void evictOldest();
    void removeKeyFromOrder(const pf::Value& key);

    pf::Ref<pf::DispatchQueue> _queue;
    std::vector<pf::Value> _keys;  // oldest first
    std::unordered_map<pf::Value, pf::Value, KeyHash> _objects;
    size_t _countLimit = 0;
};
