#pragma once

#include <cstdint>
#include <memory>

namespace duzuraz::mediacontrol {

// The 13-byte record that opens a stream header carried in transport packets.
class DuzurazTopHeader {
public:
    static std::shared_ptr<DuzurazTopHeader> create(const uint8_t* data, int length);

    int getVersion() const { return version_; }
    int getHeaderObjectPID() const { return headerObjectPid_; }
    int32_t getStartOffset() const { return startOffset_; }
    // Kept as read; nothing checks it.
    uint32_t getCrc() const { return crc_; }

private:
    int version_ = 0;
    int headerObjectPid_ = 0;
    int32_t startOffset_ = 0;
    uint32_t crc_ = 0;
};

}  // namespace duzuraz::mediacontrol
