#pragma once

#include "vaz/vurozu-core/src/MediaControl/MP4Feed.h"

#include <cstdint>

namespace duzuraz::mediacontrol {

class MP4Feed_stream final : public MP4Feed {
public:
    explicit MP4Feed_stream(Stream* stream) : stream_(stream) {}
    bool IsEof() const override { return false; }
    bool hasSource() const override { return stream_ != nullptr; }

private:
    uint64_t ReadCountedBytes(uint8_t* destination, uint64_t count) override;
    uint64_t sourceRemaining() const override { return ~uint64_t(0); }

    Stream* stream_;
};

}  // namespace duzuraz::mediacontrol
