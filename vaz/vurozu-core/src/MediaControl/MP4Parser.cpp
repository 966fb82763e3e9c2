#include "vaz/vurozu-core/src/MediaControl/MP4Parser.h"

#include "vaz/vurozu-core/src/MediaControl/MP4Atom.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Feed.h"

namespace duzuraz::mediacontrol {

namespace {

uint32_t bigEndian32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

}  // namespace

uint32_t ReadUnalignedInt32_ntoh(const uint8_t* bytes) { return bigEndian32(bytes); }

void BaseMP4Parser::Init(int feedType, const void* data, uint64_t length) {
    info_.Cleanup();
    info_.wantSsix = stopBoxType_ == kMP4BoxSsix;
    feedType_ = feedType;
    data_ = data;
    length_ = length;
}

void BaseMP4Parser::Prepare(MP4Atom& box) { box.setStopType(kMP4BoxMoov); }

int BaseMP4Parser::ParseInternal() {
    if (!data_) return 0;
    std::unique_ptr<MP4Feed> feed = MP4Feed::CreateMP4Feed(feedType_, data_, length_);
    // A file that does not open counts as at its end, which would pass for an empty header.
    if (!feed || !feed->hasSource()) return 0;
    bool parsed;
    {
        MP4Atom root(*feed, info_, stopBoxType_, true);
        parsed = root.Parse();
    }
    info_.bytesConsumed = static_cast<uint32_t>(feed->position());
    return parsed ? 1 : 0;
}

int MP4Parser::scanForBox(const uint8_t* buffer, uint64_t length, uint32_t type) {
    if (!buffer) return -1;
    uint64_t place = 0;
    while (length - place >= 8) {
        uint32_t size = bigEndian32(buffer + place);
        uint32_t boxType = bigEndian32(buffer + place + 4);
        if (boxType == kMP4BoxMdat || boxType == kMP4BoxMoof) return 1;
        if (size < 8) return -1;
        place += size;
        if (place > length) return -1;
        if (boxType == type) return 0;
    }
    return -1;
}

}  // namespace duzuraz::mediacontrol
