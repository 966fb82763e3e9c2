#pragma once

#include "platform/base/Object.h"

#include <string>
#include <vector>

class GXMediaAsset;
class GXMediaCollection;
class GXMediaType;

// "mediaType IN %@" over a set of media types: the filter of the music lists.
class GXMediaTypesPredicate final : public pf::Object {
public:
    explicit GXMediaTypesPredicate(std::vector<pf::Ref<GXMediaType>> mediaTypes);

    std::string predicateFormat() const { return "mediaType IN %@"; }
    const std::vector<pf::Ref<GXMediaType>>& mediaTypes() const { return _mediaTypes; }
    // Membership of the asset's own type, by identity.
    bool evaluateWithObject(const GXMediaAsset& asset) const;

    std::string description() const override;

private:
    ~GXMediaTypesPredicate() override;

    const std::vector<pf::Ref<GXMediaType>> _mediaTypes;
};

// Queries over assets and collections that several screens share.
class GXMediaAccessUtilities {
public:
    GXMediaAccessUtilities() = delete;

    // The distinct primary collections of the tracks, in no particular order.
    static std::vector<pf::IRef<GXMediaCollection>> uniqueAlbumsForTracks(
        const std::vector<pf::IRef<GXMediaAsset>>& tracks);
    // Songs, music videos and audio books.
    static pf::Ref<GXMediaTypesPredicate> allowedMusicMediaTypesPredicate();
    // The oldest playable item not yet played; when every one was played, the newest.
    static pf::IRef<GXMediaAsset> oldestUnwatchedAssetInCollection(const GXMediaCollection& collection);
    static pf::IRef<GXMediaAsset> oldestUnwatchedAssetInArray(
        const std::vector<pf::IRef<GXMediaAsset>>& assets);
    // The first asset of the highest resolution; an unknown resolution ranks below every known one.
    static pf::IRef<GXMediaAsset> highestResolutionAssetInCollection(
        const GXMediaCollection& collection);
};
