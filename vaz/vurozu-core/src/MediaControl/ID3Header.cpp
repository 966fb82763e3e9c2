#include "vaz/vurozu-core/src/MediaControl/ID3Header.h"

#include "vaz/vurozu-core/src/MediaControl/Buffer.h"

namespace duzuraz::mediacontrol {

std::shared_ptr<ID3Header> ID3Header::create(const uint8_t* bytes, int length) {
    auto header = std::make_shared<ID3Header>();
    if (!header->buildWithByteData(bytes, length)) return nullptr;
    return header;
}

std::shared_ptr<ID3Header> ID3Header::create(const std::vector<uint8_t>& bytes) {
    if (bytes.size() > 0x7FFFFFFF) return nullptr;
    return create(bytes.data(), static_cast<int>(bytes.size()));
}

uint32_t ID3Header::decodeSynchsafe(uint32_t value) {
    return (value & 0x7F) | (value & 0x7F00) >> 1 | (value & 0x7F0000) >> 2 | (value & 0x7F000000) >> 3;
}

bool ID3Header::buildWithByteData(const uint8_t* bytes, int length) {
    if (!bytes) return false;
    Buffer buffer(bytes, length);
    bool ok = true;
    // Tag header and frame identifier, not needed.
    (void)buffer.getString(3, ok);
    if (ok) (void)buffer.getByte(ok);
    if (ok) (void)buffer.getShort(ok);
    if (ok) (void)buffer.getInt(ok);
    if (ok) (void)buffer.getInt(ok);
    if (!ok) return false;
    uint32_t frameSize = decodeSynchsafe(static_cast<uint32_t>(buffer.getInt(ok)));
    if (!ok) return false;
    (void)buffer.getShort(ok);
    if (!ok) return false;
    std::string owner = buffer.getNullTerminatedString(ok);
    if (!ok || owner != kOwner) return false;
    if (!buffer.skipBytes(3)) return false;
    int64_t dataOffset = buffer.getIndex();
    int64_t headerSize = int64_t(frameSize) - dataOffset + 20;
    // The header must lie within the bytes given.
    if (headerSize < 0 || dataOffset + headerSize > length) return false;
    dataOffset_ = static_cast<int>(dataOffset);
    headerSize_ = static_cast<int>(headerSize);
    return true;
}

}  // namespace duzuraz::mediacontrol
