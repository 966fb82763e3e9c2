#pragma once

#include <cstdint>
#include <memory>

namespace duzuraz::mediacontrol {

// A transport-stream packet that carries a piece of a stream header: the header object's id and
// the payload after its length byte. The packet points into the caller's bytes.
class TransportPacket {
public:
    static std::shared_ptr<TransportPacket> create(const uint8_t* data, int length) { return create(data, 0, length); }
    static std::shared_ptr<TransportPacket> create(const uint8_t* data, int offset, int length);

    int getPayloadLength() const { return payloadLength_; }
    // The byte after the payload length.
    const uint8_t* getPayload() const { return payload_; }
    // 16 characters and a NUL.
    const char* getHeaderObjectID() const { return headerObjectId_; }

private:
    int payloadLength_ = 0;
    const uint8_t* payload_ = nullptr;
    char headerObjectId_[17] = {};
};

}  // namespace duzuraz::mediacontrol
