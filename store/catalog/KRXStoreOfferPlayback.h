#pragma once

#include "channels/pages/KRXStoreOfferPlaybackInterface.h"

// Channel buttons play store offers through the store catalog: its preview assets and its
// handler's play action.
class KRXStoreOfferPlayback final : public KRXStoreOfferPlaybackInterface {
public:
    static void install();

    pf::IRef<GXMediaAsset> mediaAssetForStoreOffer(const pf::Value& offer) override;
    bool handleStoreOfferItemPlay(const pf::Value& offer) override;
};
