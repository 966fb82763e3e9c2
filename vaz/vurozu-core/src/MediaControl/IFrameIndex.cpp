#include "vaz/vurozu-core/src/MediaControl/IFrameIndex.h"

#include "vaz/vurozu-core/src/MediaControl/Buffer.h"

#include <cinttypes>
#include <cstdio>

namespace duzuraz::mediacontrol {

namespace {

// A read of a section's fields that never goes past the section, whatever the buffer holds
// after it.
struct SectionReader {
    Buffer& buffer;
    uint32_t left;
    bool ok = true;

    uint64_t read(uint32_t width) {
        if (!ok || width > left || static_cast<int64_t>(width) > buffer.getUnreadLength()) {
            ok = false;
            return 0;
        }
        left -= width;
        switch (width) {
        case 1: return static_cast<uint8_t>(buffer.getByte(ok));
        case 2: return static_cast<uint16_t>(buffer.getShort(ok));
        case 4: return static_cast<uint32_t>(buffer.getInt(ok));
        default: {
            uint64_t high = static_cast<uint32_t>(buffer.getInt(ok));
            uint64_t low = ok ? static_cast<uint32_t>(buffer.getInt(ok)) : 0;
            return high << 32 | low;
        }
        }
    }
};

}  // namespace

std::shared_ptr<IFrameIndexOffsetObject> IFrameIndexOffsetObject::create(Buffer& buffer, uint32_t length) {
    SectionReader reader{buffer, length};
    auto record = std::make_shared<IFrameIndexOffsetObject>();
    record->flags = static_cast<uint8_t>(reader.read(1));
    record->pid = static_cast<uint16_t>(reader.read(2));
    record->startOffset = reader.read(8);
    record->indexSize = static_cast<uint32_t>(reader.read(4));
    return reader.ok ? record : nullptr;
}

std::string IFrameIndexOffsetObject::description() const {
    char text[160];
    std::snprintf(text, sizeof text, "Flags: %d\nPid: %d\nStart Offset: %" PRIu64 "\nIndex Size: %u\n", flags, pid,
                  startOffset, indexSize);
    return text;
}

std::string IFrameIndexObject::description() const {
    char text[160];
    std::snprintf(text, sizeof text, "Chunk: %u\nPts Offset: %u\nPacket Offset: %u\nNum Packets: %d\n", chunk, ptsOffset,
                  packetOffset, numPackets);
    return text;
}

std::shared_ptr<IFrameData> IFrameData::create(Buffer& buffer, uint32_t length) {
    SectionReader reader{buffer, length};
    auto record = std::make_shared<IFrameData>();
    record->flags = static_cast<uint8_t>(reader.read(1));
    record->entryCount = static_cast<uint16_t>(reader.read(2));
    for (uint32_t chunk = 0; reader.ok && chunk < record->entryCount; ++chunk) {
        const auto frames = static_cast<uint32_t>(reader.read(1));
        // A count the section cannot hold is refused before anything is reserved for it.
        if (!reader.ok || frames * 10u > reader.left) return nullptr;
        for (uint32_t i = 0; i < frames; ++i) {
            const auto pts = static_cast<uint32_t>(reader.read(4));
            const auto packet = static_cast<uint32_t>(reader.read(4));
            const auto packets = static_cast<uint16_t>(reader.read(2));
            if (!reader.ok) return nullptr;
            record->iFrameIndexObjects.emplace_back(chunk, pts, packet, packets);
        }
    }
    return reader.ok ? record : nullptr;
}

}  // namespace duzuraz::mediacontrol
