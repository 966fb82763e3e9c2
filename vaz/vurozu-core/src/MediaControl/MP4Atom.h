#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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

class MP4AtomBasic : public MP4Atom {
public:
    MP4AtomBasic(MP4Feed& feed, MP4Info& info, uint64_t size, uint32_t type, bool hasChildren);

    // Fails unless the body read is exactly the declared size (8 at least).
    bool Parse() override;
    // Skips the body.
    bool ParseProperties() override;
    bool ParseChildren() override;

    uint32_t type() const { return type_; }

protected:
    uint64_t bodyRemaining() const;

    uint64_t size_;
    uint32_t type_;
    std::string typeName_;
    // Feed position after the box header.
    uint64_t bodyStart_;
};

class MP4AtomFull : public MP4AtomBasic {
public:
    using MP4AtomBasic::MP4AtomBasic;
    // The version and flags.
    bool ParseProperties() override;

protected:
    uint8_t version_ = 0;
    uint32_t flags_ = 0;
};

class MP4Atom_moov final : public MP4AtomBasic {
public:
    MP4Atom_moov(MP4Feed& feed, MP4Info& info, uint64_t size) : MP4AtomBasic(feed, info, size, kMP4BoxMoov, true) {}
};

class MP4Atom_moof final : public MP4AtomBasic {
public:
    MP4Atom_moof(MP4Feed& feed, MP4Info& info, uint64_t size) : MP4AtomBasic(feed, info, size, kMP4BoxMoof, false) {}
};

class MP4Atom_pssh final : public MP4AtomFull {
public:
    MP4Atom_pssh(MP4Feed& feed, MP4Info& info, uint64_t size) : MP4AtomFull(feed, info, size, kMP4BoxPssh, false) {}
    bool ParseProperties() override;
};

class MP4Atom_sidx final : public MP4AtomFull {
public:
    MP4Atom_sidx(MP4Feed& feed, MP4Info& info, uint64_t size) : MP4AtomFull(feed, info, size, kMP4BoxSidx, false) {}
    bool ParseProperties() override;
};

class MP4Atom_ssix final : public MP4AtomFull {
public:
    MP4Atom_ssix(MP4Feed& feed, MP4Info& info, uint64_t size) : MP4AtomFull(feed, info, size, kMP4BoxSsix, false) {}
    bool ParseProperties() override;
};

}  // namespace duzuraz::mediacontrol
