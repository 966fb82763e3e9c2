/*
 * Builds a shared, immutable URL record that refers to its stream weakly, so it never keeps the
 * stream alive.
 */
#include "vaz/vurozu-core/src/Streaming/ManifestUrl.h"

namespace duzuraz::ase {

int ManifestUrl::construct(const std::shared_ptr<ManifestStream>& stream, const AseUrl& url, const std::string& cdnId,
                           std::shared_ptr<const ManifestUrl>& out) {
    out = std::make_shared<const ManifestUrl>(stream, url, cdnId);
    return 0;
}

}  // namespace duzuraz::ase
