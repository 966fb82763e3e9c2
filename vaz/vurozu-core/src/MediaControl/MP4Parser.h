#pragma once

#include "vaz/vurozu-core/src/MediaControl/MP4Info.h"

#include <cstdint>

namespace duzuraz::mediacontrol {

class MP4Atom;

// A big-endian 32-bit number at any address.
uint32_t ReadUnalignedInt32_ntoh(const uint8_t* bytes);

// Walks the top-level boxes of a fragmented MP4 stream header up to a stop box and collects what
// the playlists need into an MP4Info.
class BaseMP4Parser {
public:
    explicit BaseMP4Parser(uint32_t stopBoxType) : stopBoxType_(stopBoxType) {}
    virtual ~BaseMP4Parser() = default;
    BaseMP4Parser(const BaseMP4Parser&) = delete;
    BaseMP4Parser& operator=(const BaseMP4Parser&) = delete;

    // `data` is a path (file feed), a block of `length` bytes (memory feed) or an
    // MP4Feed::Stream* (stream feed); the caller keeps it alive through Parse.
    virtual void Init(int feedType, const void* data, uint64_t length);
    virtual void Prepare(MP4Atom& box);
    // 1 on success, 0 on failure.
    virtual int Parse() { return ParseInternal(); }
    virtual MP4Info& getInfo() { return info_; }

protected:
    int ParseInternal();

    int feedType_ = 0;
    const void* data_ = nullptr;
    uint64_t length_ = 0;
    uint32_t stopBoxType_;
    MP4Info info_;
};

class MP4Parser final : public BaseMP4Parser {
public:
    explicit MP4Parser(uint32_t stopBoxType) : BaseMP4Parser(stopBoxType) {}

    // 0 when a box of `type` lies whole in the buffer; 1 when an mdat or moof comes first (the
    // header ends without it); -1 when the buffer ends first or a box size is below 8.
    static int scanForBox(const uint8_t* buffer, uint64_t length, uint32_t type);
};

}  // namespace duzuraz::mediacontrol
