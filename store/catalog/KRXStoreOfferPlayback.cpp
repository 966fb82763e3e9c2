/*
 * Forwards store-offer previews and play actions to the catalog agent; install() registers one
 * static object, whose address therefore stays valid for the rest of the process.
 */
#include "store/catalog/KRXStoreOfferPlayback.h"

#include "media/model/GXMediaAsset.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"

void KRXStoreOfferPlayback::install() {
    static KRXStoreOfferPlayback playback;
    KRXStoreOfferPlaybackInterface::setShared(&playback);
}

pf::IRef<GXMediaAsset> KRXStoreOfferPlayback::mediaAssetForStoreOffer(const pf::Value& offer) {
    return KRXMusicStoreCatalogAgent::mediaAssetForStoreOffer(offer);
}

bool KRXStoreOfferPlayback::handleStoreOfferItemPlay(const pf::Value& offer) {
    return KRXMusicStoreCatalogAgent::catalogHandler()->handleStoreOfferItemPlay(offer);
}
