#pragma once

#include "platform/base/IndexPath.h"

#include <cstdint>

// Photos grouped in batches (a batch browser's rows): a two-level path, batch then photo.
pf::Ref<pf::IndexPath> indexPathForPhotoInBatch(uint32_t photo, uint32_t batch);
// The batch, position 0 of the path; 0 for an empty path.
uint32_t indexPathBatch(const pf::IndexPath& path);
// The photo, position 1 of the path; 0 for a path shorter than two.
uint32_t indexPathPhoto(const pf::IndexPath& path);
