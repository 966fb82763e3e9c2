/*
 * Implements the codec fallback and the locked access to a stream's URL list.
 */
#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"

#include "vaz/vurozu-core/src/Streaming/ManifestUrl.h"

namespace duzuraz::ase {

void ManifestStream::setMimeType(const MimeType& mime) {
    mimeType_ = mime;
    // A codec taken from an earlier type counts too, so a second call may change only the type.
    if (codec_.isValid()) return;
    codec_ = MimeCodec(mime);
}

std::vector<std::shared_ptr<const ManifestUrl>> ManifestStream::copyUrls() const {
    std::lock_guard guard(urlsLock_);
    // The copied pointers keep a URL alive for its reader after replaceUrl has swapped it out.
    return urls_;
}

bool ManifestStream::replaceUrl(const std::string& cdnId, std::shared_ptr<const ManifestUrl> url) {
    std::lock_guard guard(urlsLock_);
    for (auto& entry : urls_)
        if (entry->getCdnId() == cdnId) {
            entry = std::move(url);
            return true;
        }
    return false;
}

}  // namespace duzuraz::ase
