#include "media/model/GXPhotoMediaCollection.h"

#include "media/model/GXMediaAsset.h"
#include "media/model/GXMediaType.h"

GXPhotoMediaCollection::GXPhotoMediaCollection(pf::Value collectionInfo)
    : GXBaseMediaCollection(nullptr), _collectionInfo(std::move(collectionInfo)) {}

GXPhotoMediaCollection::~GXPhotoMediaCollection() = default;

std::vector<pf::Ref<GXMediaType>> GXPhotoMediaCollection::mediaTypes() const { return {GXMediaType::photo()}; }
