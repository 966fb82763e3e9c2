#include "vaz/vurozu-core/src/MediaControl/DuzurazTopHeader.h"

#include "vaz/vurozu-core/src/MediaControl/Buffer.h"

namespace duzuraz::mediacontrol {

std::shared_ptr<DuzurazTopHeader> DuzurazTopHeader::create(const uint8_t* data, int length) {
    if (!data) return nullptr;
    Buffer buffer(data, length);
    auto header = std::make_shared<DuzurazTopHeader>();
    bool ok = true;
    header->version_ = buffer.getShort(ok);
    if (ok) header->headerObjectPid_ = buffer.getShort(ok) & 0x1FFF;
    if (ok) header->startOffset_ = buffer.getInt(ok);
    if (ok) (void)buffer.getByte(ok);
    if (ok) header->crc_ = static_cast<uint32_t>(buffer.getInt(ok));
    if (!ok) return nullptr;
    return header;
}

}  // namespace duzuraz::mediacontrol
