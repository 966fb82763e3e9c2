/*
 * Guards lookup and store with one mutex; a found entry becomes a strong reference inside the
 * lock, and storing under a used key replaces the entry.
 */
#include "channels/pages/KRXFeedMapTable.h"

pf::Ref<pf::Object> KRXFeedMapTable::objectForKey(const std::string& key) const {
    std::lock_guard guard(_lock);
    auto found = _entries.find(key);
    return found == _entries.end() ? nullptr : found->second.strongRef();
}

void KRXFeedMapTable::setObjectForKey(const pf::Ref<pf::Object>& object, const std::string& key) {
    std::lock_guard guard(_lock);
    _entries[key] = object;
}
