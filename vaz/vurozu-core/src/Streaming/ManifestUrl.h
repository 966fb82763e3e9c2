#pragma once

#include "vaz/vurozu-core/src/Streaming/AseUrl.h"

#include <memory>
#include <string>

namespace duzuraz::ase {

class ManifestStream;

// One CDN's URL of a stream; read-only once made.
class ManifestUrl {
public:
    // Always succeeds (0).
    static int construct(const std::shared_ptr<ManifestStream>& stream, const AseUrl& url, const std::string& cdnId,
                         std::shared_ptr<const ManifestUrl>& out);

    ManifestUrl(const std::shared_ptr<ManifestStream>& stream, const AseUrl& url, const std::string& cdnId)
        : stream_(stream), url_(url), cdnId_(cdnId) {}
    ManifestUrl(const ManifestUrl&) = delete;
    ManifestUrl& operator=(const ManifestUrl&) = delete;

    std::shared_ptr<ManifestStream> getStream() const { return stream_.lock(); }
    const AseUrl& getUrl() const { return url_; }
    // The CDN's numeric id in decimal.
    const std::string& getCdnId() const { return cdnId_; }

private:
    std::weak_ptr<ManifestStream> stream_;
    AseUrl url_;
    std::string cdnId_;
};

}  // namespace duzuraz::ase
