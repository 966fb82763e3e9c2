/*
 * Reorders a track's own stream list in place, using the comparator the caller supplies.
 */
#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"

#include <algorithm>

namespace duzuraz::ase {

void ManifestTrack::sortStreams(const ManifestStream::NominalBitrateCompare& compare) {
    std::stable_sort(streams_.begin(), streams_.end(), compare);
}

}  // namespace duzuraz::ase
