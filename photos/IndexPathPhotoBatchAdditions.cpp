/*
 * Packs a batch and a photo number into one path and reads them back: photo 3 of batch 1 becomes
 * {1, 3}.
 */
#include "photos/IndexPathPhotoBatchAdditions.h"

pf::Ref<pf::IndexPath> indexPathForPhotoInBatch(uint32_t photo, uint32_t batch) {
    return pf::IndexPath::make({int32_t(batch), int32_t(photo)});
}

uint32_t indexPathBatch(const pf::IndexPath& path) { return path.length() > 0 ? uint32_t(path.indexAtPosition(0)) : 0; }

uint32_t indexPathPhoto(const pf::IndexPath& path) { return path.length() > 1 ? uint32_t(path.indexAtPosition(1)) : 0; }
