#pragma once

#include "media/model/GXPhotoMediaCollection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GXPhotoMediaAsset;

// One of the three photo sets that ship with the box (0 nature, 1 animals, 2 flowers), read from
// its folder of the program's resources once per process and kept: the screen saver and the
// slideshows show one when nothing else was chosen or the chosen collection is gone. Only
// photo files directly or further down in the set's folder count (.jpg, .jpeg, .png; no folder,
// no link). Each type has one shared collection for the life of the process.
class KRXDefaultPhotosCollection : public GXPhotoMediaCollection {
public:
    using Photos = std::vector<pf::Ref<GXPhotoMediaAsset>>;

    static constexpr int32_t kNaturePhotos = 0;
    static constexpr int32_t kAnimalPhotos = 1;
    static constexpr int32_t kFlowerPhotos = 2;

    // The set's photos: the same array on every call; empty (and not kept) for an unknown type.
    static const Photos& zeltoDefaultPhotos(int64_t type);
    // The shared collection of the type; null for an unknown type.
    static pf::Ref<KRXDefaultPhotosCollection> zeltoDefaultPhotosCollection(int64_t type);
    // The set shown where none was chosen.
    static int64_t unsetDefaultPhotosType() { return kNaturePhotos; }
    // Tests: the sets are read again on the next request (arrays handed out before are gone).
    static void resetSetsForTesting();

    explicit KRXDefaultPhotosCollection(int32_t photosType);
    int32_t photosType() const { return _photosType; }

    std::optional<std::string> collectionName() const override;
    std::optional<std::string> collectionID() const override;
    std::vector<pf::IRef<GXMediaAsset>> mediaAssets() const override;

protected:
    ~KRXDefaultPhotosCollection() override;

private:
    const int32_t _photosType;
};
