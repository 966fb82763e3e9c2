#include "vaz/vurozu-core/src/MediaControl/MP4Feed_stream.h"

#include <algorithm>

namespace duzuraz::mediacontrol {

uint64_t MP4Feed_stream::ReadCountedBytes(uint8_t* destination, uint64_t count) {
    int64_t n = stream_->read(destination, count);
    return n < 0 ? 0 : std::min(static_cast<uint64_t>(n), count);
}

}  // namespace duzuraz::mediacontrol
