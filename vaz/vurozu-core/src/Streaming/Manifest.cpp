/*
 * Defines the manifest's destructor with the track type's header included.
 */
#include "vaz/vurozu-core/src/Streaming/Manifest.h"

#include "vaz/vurozu-core/src/Streaming/ManifestTrack.h"

namespace duzuraz::ase {

Manifest::~Manifest() = default;

}  // namespace duzuraz::ase
