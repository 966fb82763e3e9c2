#include "media/engine/PFAssetHNAVPlayerAdditions.h"

#include "platform/media/PFAsset.h"

#include <map>
#include <mutex>

namespace {

// The dictionaries by asset. An entry whose asset is gone is stale: a later asset at the same
// address must not inherit it, so entries are matched through the weak reference too.
struct Attached {
    pf::Weak<PFAsset> asset;
    pf::Value dictionary;
};

std::mutex& attachedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<const PFAsset*, Attached>& attached() {
    static std::map<const PFAsset*, Attached> map;
    return map;
}

void dropStaleEntries(std::map<const PFAsset*, Attached>& map) {
    for (auto it = map.begin(); it != map.end();)
        it = it->second.asset.strongRef() ? std::next(it) : map.erase(it);
}

}  // namespace

void setKrx_ExternalHLSChapterDict(PFAsset& asset, pf::Value dictionary) {
    std::lock_guard lock(attachedMutex());
    auto& map = attached();
    dropStaleEntries(map);
    map[&asset] = {pf::Weak<PFAsset>(&asset), std::move(dictionary)};
}

pf::Value krx_ExternalHLSChapterDict(const PFAsset& asset) {
    std::lock_guard lock(attachedMutex());
    auto& map = attached();
    auto found = map.find(&asset);
    if (found == map.end()) return {};
    pf::Ref<PFAsset> alive = found->second.asset.strongRef();
    if (alive.get() != &asset) return {};
    return found->second.dictionary;
}
