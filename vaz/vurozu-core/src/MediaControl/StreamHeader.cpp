/*
 * Parses a stream header by walking its typed entries and handing each body to the record class
 * that understands it. create reads the frame around the entries and readEntry one entry; any
 * failure discards the whole header.
 */
#include "vaz/vurozu-core/src/MediaControl/StreamHeader.h"

#include "vaz/vurozu-core/src/MediaControl/AudioData.h"
#include "vaz/vurozu-core/src/MediaControl/Buffer.h"
#include "vaz/vurozu-core/src/MediaControl/IFrameIndex.h"
#include "vaz/vurozu-core/src/MediaControl/IndexData.h"
#include "vaz/vurozu-core/src/MediaControl/StreamData.h"
#include "vaz/vurozu-core/src/MediaControl/VideoData.h"

namespace duzuraz::mediacontrol {

// The order is a version byte, an integer that is passed over, the entry count, the entries and a
// closing integer that must be readable too. A count of 0 gives a header whose records are all
// null.
std::shared_ptr<StreamHeader> StreamHeader::create(Buffer& buffer) {
    bool ok = true;
    int version = buffer.getByte(ok);
    if (!ok || version != 0) return nullptr;
    (void)buffer.getInt(ok);
    int count = ok ? buffer.getShort(ok) : 0;
    if (!ok) return nullptr;
    auto header = std::make_shared<StreamHeader>();
    for (int i = 0; i < count; ++i) {
        int type = buffer.getByte(ok);
        int size = ok ? buffer.getInt(ok) : 0;
        if (!ok || !header->readEntry(buffer, type, size)) return nullptr;
    }
    (void)buffer.getInt(ok);
    if (!ok) return nullptr;
    return header;
}

bool StreamHeader::readEntry(Buffer& buffer, int type, int size) {
    bool sized = type == ENTRY_IFRAME_INDEX_OFFSET || type == ENTRY_INDEX || type == ENTRY_IFRAME_DATA;
    // A negative size is an error for these three types; for the others it is treated as 0 below.
    if (size < 0 && sized) return false;
    // An entry of another type with no size has no body.
    int bodySize = size > 0 ? size : 0;
    if (bodySize > buffer.getUnreadLength()) return false;
    // The records read inside the entry only; the header goes on after it whatever they read.
    Buffer body(buffer.getUnreadData(), bodySize);
    bool ok = true;
    switch (type) {
    case ENTRY_STREAM_DATA:
        if (!(streamData_ = StreamData::create(body))) return false;
        break;
    case ENTRY_VIDEO_DATA:
        if (!(videoData_ = VideoData::create(body))) return false;
        break;
    case ENTRY_AUDIO_DATA:
        if (!(audioData_ = AudioData::create(body))) return false;
        break;
    case ENTRY_INDEX:
        if (!(indexData_ = IndexData::create(body, bodySize))) return false;
        break;
    case ENTRY_IFRAME_INDEX_OFFSET:
        if (!(iframeIndexOffset_ = IFrameIndexOffsetObject::create(body, static_cast<uint32_t>(bodySize)))) return false;
        break;
    case ENTRY_IFRAME_DATA:
        if (!(iframeData_ = IFrameData::create(body, static_cast<uint32_t>(bodySize)))) return false;
        break;
    // Entries of unknown type are accepted and skipped by their size.
    default: break;
    }
    // Reading from body does not move buffer, so the whole entry is skipped here, including bytes
    // its record left unread.
    return ok && buffer.skipBytes(bodySize);
}

}  // namespace duzuraz::mediacontrol
