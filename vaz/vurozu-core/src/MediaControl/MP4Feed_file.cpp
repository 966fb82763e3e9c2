#include "vaz/vurozu-core/src/MediaControl/MP4Feed_file.h"

#include <sys/stat.h>

namespace duzuraz::mediacontrol {

MP4Feed_file::MP4Feed_file(const std::string& path) {
    file_ = std::fopen(path.c_str(), "rb");
    struct stat status;
    if (file_ && ::fstat(fileno(file_), &status) == 0 && status.st_size > 0)
        fileSize_ = static_cast<uint64_t>(status.st_size);
}

MP4Feed_file::~MP4Feed_file() {
    if (file_) std::fclose(file_);
}

bool MP4Feed_file::IsEof() const { return !file_ || std::feof(file_); }

uint64_t MP4Feed_file::ReadCountedBytes(uint8_t* destination, uint64_t count) {
    return std::fread(destination, 1, count, file_);
}

uint64_t MP4Feed_file::sourceRemaining() const { return fileSize_ > broughtIn_ ? fileSize_ - broughtIn_ : 0; }

}  // namespace duzuraz::mediacontrol
