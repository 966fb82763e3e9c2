#pragma once

#include "vaz/vurozu-core/src/MediaControl/MP4Feed.h"

#include <cstdint>

namespace duzuraz::mediacontrol {

class MP4Feed_memory final : public MP4Feed {
public:
    // The window is the block itself, moved forward as the feed reads.
    MP4Feed_memory(const uint8_t* block, uint64_t length) : block_(block), length_(block ? length : 0) {
        window_ = const_cast<uint8_t*>(block);
    }
    bool IsEof() const override { return broughtIn_ >= length_; }
    bool hasSource() const override { return block_ != nullptr; }

private:
    uint64_t ReadCountedBytes(uint8_t* destination, uint64_t count) override;
    uint64_t sourceRemaining() const override { return length_ - broughtIn_; }
    void MoveDataToFront() override;

    const uint8_t* block_;
    uint64_t length_;
};

}  // namespace duzuraz::mediacontrol
