/*
 * Walks one packet front to back: sync byte, bit fields, optional adaptation field, 16-character
 * id, length byte, payload. Null data or a failed read gives null, so a caller does not get a
 * partly filled packet.
 */
#include "vaz/vurozu-core/src/MediaControl/TransportPacket.h"

#include "vaz/vurozu-core/src/MediaControl/Buffer.h"

namespace duzuraz::mediacontrol {

std::shared_ptr<TransportPacket> TransportPacket::create(const uint8_t* data, int offset, int length) {
    if (!data) return nullptr;
    Buffer buffer(data, offset, length);
    bool ok = true;
    (void)buffer.getByte(ok);  // sync byte
    if (!ok) return nullptr;
    // Of the transport header (error, start, priority, PID, scrambling, adaptation, payload,
    // continuity) only the adaptation flag matters.
    constexpr int kFieldBits[] = {1, 1, 1, 13, 2, 1, 1, 4};
    // The widths add up to 24 bits, so the byte reads that follow start on a byte boundary again.
    constexpr int kAdaptationField = 5;
    bool hasAdaptation = false;
    for (int field = 0; field < 8; ++field) {
        int value = buffer.getBits(kFieldBits[field], ok);
        if (!ok) return nullptr;
        if (field == kAdaptationField) hasAdaptation = value != 0;
    }
    if (hasAdaptation) {
        // The length does not count its own byte: a value of 7 skips 7 more bytes to reach the id.
        int adaptationLength = buffer.getByte(ok);
        if (!ok || !buffer.skipBytes(adaptationLength)) return nullptr;
    }
    auto packet = std::make_shared<TransportPacket>();
    for (int i = 0; i < 16; ++i) {
        packet->headerObjectId_[i] = static_cast<char>(buffer.getByte(ok));
        if (!ok) return nullptr;
    }
    packet->headerObjectId_[16] = '\0';
    packet->payloadLength_ = buffer.getByte(ok);
    if (!ok) return nullptr;
    packet->payload_ = buffer.getUnreadData();
    return packet;
}

}  // namespace duzuraz::mediacontrol
