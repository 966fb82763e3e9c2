#pragma once

#include <cstdint>
#include <memory>

namespace duzuraz::mediacontrol {

class MP4Feed;
class MP4Info;

constexpr uint32_t kMP4BoxMoov = 0x6D6F6F76;
constexpr uint32_t kMP4BoxMoof = 0x6D6F6F66;
constexpr uint32_t kMP4BoxMdat = 0x6D646174;
constexpr uint32_t kMP4BoxSidx = 0x73696478;
constexpr uint32_t kMP4BoxSsix = 0x73736978;
constexpr uint32_t kMP4BoxPssh = 0x70737368;

// A box of an MP4 stream header. The root stands for the whole header: its children are the
// top-level boxes, read until the stop box or the end of the feed. No box is kept once parsed.
class MP4Atom {
public:
    MP4Atom(MP4Feed& feed, MP4Info& info, uint32_t stopType, bool hasChildren)
        : feed_(feed), info_(info), stopType_(stopType), hasChildren_(hasChildren) {}
    virtual ~MP4Atom();
    MP4Atom(const MP4Atom&) = delete;
    MP4Atom& operator=(const MP4Atom&) = delete;

    [[nodiscard]] virtual bool Parse();
    [[nodiscard]] virtual bool ParseProperties() { return true; }
    [[nodiscard]] virtual bool ParseChildren();
    virtual bool ShouldStop(uint32_t type) const { return stopType_ != 0 && type == stopType_; }

    void setStopType(uint32_t type) { stopType_ = type; }

protected:
    // The box for a header just read; moov and moof note where they are.
    std::unique_ptr<MP4Atom> CreateNewAtom(uint64_t size, uint32_t type);

    MP4Feed& feed_;
    MP4Info& info_;
    uint32_t stopType_;
    bool hasChildren_;
};

}  // namespace duzuraz::mediacontrol
