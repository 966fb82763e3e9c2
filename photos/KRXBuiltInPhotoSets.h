#pragma once

#include "photos/KRXDefaultPhotosCollection.h"
#include "settings/store/KRXDefaultPhotos.h"

// The built-in photo sets behind the settings' seam, installed at start-up.
class KRXBuiltInPhotoSets final : public KRXDefaultPhotos {
public:
    int64_t unsetDefaultPhotosType() override { return KRXDefaultPhotosCollection::unsetDefaultPhotosType(); }
    pf::Ref<pf::Object> zeltoDefaultPhotosCollection(int64_t type) override {
        return KRXDefaultPhotosCollection::zeltoDefaultPhotosCollection(type);
    }
};
