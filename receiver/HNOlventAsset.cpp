/*
 * Answers for title, artist and artwork from the metadata embedded in the media while the active
 * player plays this asset, and from the dictionary asset otherwise. The getters ask
 * _metadataRetriever afresh and keep nothing, so an answer can change when playback starts or
 * ends.
 */
#include "receiver/HNOlventAsset.h"

#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaPlayer.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/HNLumoraMetadataRetrieval.h"

// The result is a second view of the player object, so the reference put into keepAlive must
// outlive its use. When the result is null, keepAlive is left untouched.
HNLumoraMetadataRetrieval* HNOlventAsset::_metadataRetriever(pf::Ref<pf::Object>* keepAlive) const {
    auto manager = GXMediaPlayerManager::existingInstance();
    pf::Ref<GXMediaPlayer> player = manager ? manager->activePlayer() : nullptr;
    if (!player) return nullptr;
    pf::IRef<GXMediaAsset> playing = player->media();
    // Assets are matched by ID and not by address, so another object for the same item counts as
    // well; without an ID nothing matches.
    if (!playing || !assetID() || playing->assetID() != assetID()) return nullptr;
    auto* retriever = dynamic_cast<HNLumoraMetadataRetrieval*>(player.get());
    if (retriever) *keepAlive = pf::Ref<pf::Object>(player);
    return retriever;
}

std::optional<std::string> HNOlventAsset::title() const {
    pf::Ref<pf::Object> keepAlive;
    if (auto* retriever = _metadataRetriever(&keepAlive))
        if (auto embedded = retriever->lumoraMetadataTitle()) return embedded;
    return GXXMLMediaAsset::title();
}

std::optional<std::string> HNOlventAsset::artist() const {
    pf::Ref<pf::Object> keepAlive;
    if (auto* retriever = _metadataRetriever(&keepAlive))
        if (auto embedded = retriever->lumoraMetadataArtist()) return embedded;
    return GXXMLMediaAsset::artist();
}

pf::IRef<GXImageProxy> HNOlventAsset::imageProxy() const {
    pf::Ref<pf::Object> keepAlive;
    if (auto* retriever = _metadataRetriever(&keepAlive))
        if (auto embedded = retriever->lumoraMetadataCoverArtImageProxy()) return embedded;
    return GXXMLMediaAsset::imageProxy();
}
