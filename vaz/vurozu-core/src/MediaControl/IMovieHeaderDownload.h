#pragma once

#include <memory>

namespace duzuraz::mediacontrol {

class MovieHeaderDownloader;

// Where the stream headers of an authorized title are fetched from its CDNs. Until one is
// installed no download starts, and every title asking for one is refused.
class IMovieHeaderDownload {
public:
    virtual ~IMovieHeaderDownload() = default;
    // True when the headers the playback needs arrived in time; the record's CDN selection then
    // tells which CDN serves them.
    virtual bool downloadMovieHeaders(MovieHeaderDownloader& record) = 0;

    static void setShared(std::shared_ptr<IMovieHeaderDownload> download);
    static std::shared_ptr<IMovieHeaderDownload> shared();
};

}  // namespace duzuraz::mediacontrol
