#include "vaz/vurozu-core/src/MediaControl/MP4Feed_memory.h"

#include <algorithm>

namespace duzuraz::mediacontrol {

uint64_t MP4Feed_memory::ReadCountedBytes(uint8_t* destination, uint64_t count) {
    (void)destination;  // the window lies over the block: widening it brings the bytes in
    return std::min(count, length_ - broughtIn_);
}

void MP4Feed_memory::MoveDataToFront() {
    window_ += read_;
    end_ -= read_;
    read_ = 0;
}

}  // namespace duzuraz::mediacontrol
