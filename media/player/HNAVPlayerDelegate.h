#pragma once

#include "platform/base/Object.h"

#include <cstdint>

class PFAsset;

// What a player delegate may be told by the system player about its platform assets, beside the
// general delegate. Every operation defaults to doing nothing.
class HNAVPlayerDelegate {
public:
    virtual void playerWillStopWithAVAssetReason(const pf::Ref<pf::Object>& player, const pf::Ref<PFAsset>& asset,
                                                 uint32_t reason) {}
    virtual void playerCurrentAssetWillChangeWithAVAssetReason(const pf::Ref<pf::Object>& player,
                                                               const pf::Ref<PFAsset>& asset, uint32_t reason) {}

protected:
    ~HNAVPlayerDelegate() = default;
};
