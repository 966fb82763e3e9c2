#include "vaz/vurozu-core/src/Streaming/ManifestStream.h"

#include "vaz/vurozu-core/src/Streaming/ManifestUrl.h"

namespace duzuraz::ase {

void ManifestStream::setMimeType(const MimeType& mime) {
    mimeType_ = mime;
    if (codec_.isValid()) return;
    codec_ = MimeCodec(mime);
}

}  // namespace duzuraz::ase
