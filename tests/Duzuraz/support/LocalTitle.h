#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dztest {

// One stream of a title made of local fragmented MP4 files, each a single file with its segment
// index at the start, as the CDNs hold them.
struct LocalStream {
    std::string file;
    int mediaType = 1;  // 0 audio, 1 video
    int32_t kbps = 0;
    int32_t width = 0, height = 0;
};

// The playlists the builder writes for such a title, as the player would fetch them: the master
// under "index" and every media playlist under its key, each written to `folder` as
// "<key>.m3u8" with `base` (such as "http://127.0.0.1:8080/") in place of "dzhls://127.0.0.1/".
// Each file is named in the playlists as `base` and its file name. With `downloadIndexes` the
// indexes are downloaded from there as the box downloads them, in byte ranges the server answers
// at "<file>/range/<first>-<last>" (the caller has started the HTTP client and installed the
// hosts); without, they are read from the files' headers as that download reads them. Returns the
// keys written, in sorted key order; an error text (and no keys) when a file has no readable index.
struct LocalPlaylists {
    std::vector<std::string> keys;
    std::string error;
};
LocalPlaylists writeLocalTitlePlaylists(const std::vector<LocalStream>& streams, const std::string& folder,
                                        const std::string& base, bool downloadIndexes = false);

}  // namespace dztest
