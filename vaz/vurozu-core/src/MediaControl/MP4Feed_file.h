#pragma once

#include "vaz/vurozu-core/src/MediaControl/MP4Feed.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace duzuraz::mediacontrol {

class MP4Feed_file final : public MP4Feed {
public:
    explicit MP4Feed_file(const std::string& path);
    ~MP4Feed_file() override;
    bool IsEof() const override;
    bool hasSource() const override { return file_ != nullptr; }

private:
    uint64_t ReadCountedBytes(uint8_t* destination, uint64_t count) override;
    uint64_t sourceRemaining() const override;

    FILE* file_ = nullptr;
    uint64_t fileSize_ = 0;
};

}  // namespace duzuraz::mediacontrol
