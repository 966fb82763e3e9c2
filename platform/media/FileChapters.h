#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pf {

// One chapter of a media file, in nanoseconds; stop below start when the file gives no end.
struct FileChapter {
    int64_t start = 0;
    int64_t stop = -1;
    std::string title;
};

// The chapters a local file lists in its container (MP4's chapter list or chapter track, and the
// other containers libavformat reads), in order; none when the file cannot be opened.
std::vector<FileChapter> readFileChapters(const std::string& path);

}  // namespace pf
