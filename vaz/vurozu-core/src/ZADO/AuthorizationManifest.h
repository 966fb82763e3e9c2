#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"

#include <memory>

namespace duzuraz::ase {
class Manifest;
}

namespace duzuraz::zado {

class AuthorizationResponse;

// Turns an authorization answer into the streaming manifest: the first CDN by rank that serves
// both audio and video is chosen, CDNs that do not carry the same audio and video downloadables
// are left out of those streams, and every stream's URLs come in CDN rank order. The caller's
// pointer holds a new manifest (with the movie id) even when no CDN serves both kinds, which
// gives DZErr_MC_StreamSetIncomplete and a diagnostic log.
DZErrors buildManifest(std::shared_ptr<ase::Manifest>& manifest, const AuthorizationResponse& response);

}  // namespace duzuraz::zado
