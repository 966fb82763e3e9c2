/*
 * Takes over a finished list of songs and a title by moving them into constant members, and
 * answers the player's type question with the Merrow mix kind.
 */
#include "musicmenus/MusicMerrowMixMediaCollection.h"

#include "media/model/GXMediaCollectionType.h"

MusicMerrowMixMediaCollection::MusicMerrowMixMediaCollection(std::vector<pf::IRef<GXMediaAsset>> assets,
                                                             std::string title)
    : GXBaseMediaCollection(nullptr), _assets(std::move(assets)), _title(std::move(title)) {}

pf::Ref<GXMediaCollectionType> MusicMerrowMixMediaCollection::collectionType() const {
    return GXMediaCollectionType::lumoraMerrowMix();
}
