#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>

class GXMediaAsset;
class GXMediaCollection;

// Where the media framework reaches the information of a Merrow playlist, which lives in the
// music component. That component registers its subclass; the base answers NO and nil.
class GXMediaCollectionMerrowInfo : public pf::Object {
public:
    struct ImplementationClass {
        // initWithMerrowPlaylist: of the class.
        std::function<pf::Ref<GXMediaCollectionMerrowInfo>(pf::IRef<GXMediaCollection> playlist)> make;
        // The class's own isMerrowDBAvailable.
        std::function<bool()> isMerrowDBAvailable;
    };
    // A class T answers availability through a static T::classIsMerrowDBAvailable(); the base's
    // is NO, so registering the base itself cannot ask itself again.
    template <typename T> static ImplementationClass implementationClass() {
        return {[](pf::IRef<GXMediaCollection> playlist) -> pf::Ref<GXMediaCollectionMerrowInfo> {
                    return pf::make<T>(std::move(playlist));
                },
                [] { return T::classIsMerrowDBAvailable(); }};
    }
    static void setImplementationClass(ImplementationClass implementation);
    // A new instance of the registered class, or null.
    static pf::Ref<GXMediaCollectionMerrowInfo> merrowInfoForMerrowPlaylist(
        pf::IRef<GXMediaCollection> playlist);
    // NO without a registered class.
    static bool isMerrowDBAvailable();
    static bool classIsMerrowDBAvailable() { return false; }

    // The base keeps nothing of the playlist.
    explicit GXMediaCollectionMerrowInfo(pf::IRef<GXMediaCollection> playlist) {}

    virtual bool assetIsCurrentSeed(const GXMediaAsset& asset) { return false; }
    virtual bool assetIsValidSeed(const GXMediaAsset& asset) { return false; }
    virtual bool setMerrowSeed(const GXMediaAsset& asset) { return false; }
    virtual bool refreshMerrowPlaylist() { return false; }
    virtual bool playlistIsDirty() { return false; }
    virtual pf::Value saveMerrowPlaylist() { return {}; }

protected:
    ~GXMediaCollectionMerrowInfo() override = default;
};
