#include "vaz/vurozu-core/src/MediaControl/MP4Atom.h"

#include "vaz/vurozu-core/src/MediaControl/MP4Feed.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Info.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Parser.h"

#include <algorithm>

namespace duzuraz::mediacontrol {

namespace {

std::string fourCharacters(uint32_t type) {
    return {static_cast<char>(type >> 24), static_cast<char>(type >> 16), static_cast<char>(type >> 8),
            static_cast<char>(type)};
}

}  // namespace

MP4Atom::~MP4Atom() = default;

bool MP4Atom::Parse() { return hasChildren_ ? ParseChildren() : ParseProperties(); }

// The top level: boxes follow each other to the end of the feed.
bool MP4Atom::ParseChildren() {
    while (true) {
        uint32_t size = 0, type = 0;
        if (!feed_.ReadInt32(size) || !feed_.ReadInt32(type)) return feed_.IsEof();
        std::unique_ptr<MP4Atom> box = CreateNewAtom(size, type);
        bool stop = ShouldStop(type);
        if (stop) feed_.SetStopOffset(size);
        if (!box->Parse()) return false;
        if (stop || feed_.IsEof()) return true;
    }
}

std::unique_ptr<MP4Atom> MP4Atom::CreateNewAtom(uint64_t size, uint32_t type) {
    uint64_t offset = feed_.position() - 8;
    switch (type) {
    case kMP4BoxMoof:
        info_.moofOffset = offset;
        return std::make_unique<MP4Atom_moof>(feed_, info_, size);
    case kMP4BoxMoov:
        info_.moovOffset = offset;
        info_.moovSize = size;
        return std::make_unique<MP4Atom_moov>(feed_, info_, size);
    case kMP4BoxPssh: return std::make_unique<MP4Atom_pssh>(feed_, info_, size);
    case kMP4BoxSidx: return std::make_unique<MP4Atom_sidx>(feed_, info_, size);
    case kMP4BoxSsix: return std::make_unique<MP4Atom_ssix>(feed_, info_, size);
    default: return std::make_unique<MP4AtomBasic>(feed_, info_, size, type, false);
    }
}

MP4AtomBasic::MP4AtomBasic(MP4Feed& feed, MP4Info& info, uint64_t size, uint32_t type, bool hasChildren)
    : MP4Atom(feed, info, 0, hasChildren),
      size_(size),
      type_(type),
      typeName_(fourCharacters(type)),
      bodyStart_(feed.position()) {}

uint64_t MP4AtomBasic::bodyRemaining() const {
    uint64_t parsed = feed_.position() - bodyStart_;
    return size_ - 8 > parsed ? size_ - 8 - parsed : 0;
}

bool MP4AtomBasic::Parse() {
    // Sizes 0 (to the end of the file) and 1 (a 64-bit size follows) are not used in stream
    // headers; like any size below the header's own they end the parse.
    if (size_ < 8) return false;
    if (!MP4Atom::Parse()) return false;
    return feed_.position() - bodyStart_ + 8 == size_;
}

bool MP4AtomBasic::ParseProperties() { return size_ >= 8 && feed_.Skip(size_ - 8); }

bool MP4AtomBasic::ParseChildren() {
    if (size_ < 8) return false;
    while (feed_.position() - bodyStart_ < size_ - 8) {
        uint32_t size = 0, type = 0;
        if (!feed_.ReadInt32(size) || !feed_.ReadInt32(type)) return false;
        // The child's header is already read: it must fit in what remained before it.
        if (size > bodyRemaining() + 8) return false;
        std::unique_ptr<MP4Atom> child = CreateNewAtom(size, type);
        if (!child->Parse()) return false;
        if (ShouldStop(type)) break;
    }
    return true;
}

bool MP4AtomFull::ParseProperties() {
    uint8_t version = 0;
    uint32_t flags = 0;
    if (!feed_.ReadInt8(version) || !feed_.ReadInt24(flags)) return false;
    version_ = version;
    flags_ = flags;
    return true;
}

bool MP4Atom_pssh::ParseProperties() {
    uint32_t dataSize = 0;
    return MP4AtomFull::ParseProperties() && feed_.Skip(16) && feed_.ReadInt32(dataSize) && feed_.Skip(dataSize);
}

bool MP4Atom_sidx::ParseProperties() {
    info_.sidxOffset = feed_.position() - 8;
    info_.sidxSize = static_cast<uint32_t>(size_);
    uint32_t referenceId = 0, timeScale = 0;
    if (!MP4AtomFull::ParseProperties() || !feed_.ReadInt32(referenceId) || !feed_.ReadInt32(timeScale))
        return false;
    uint64_t earliest = 0, firstOffset = 0;
    if (version_ == 0) {
        uint32_t earliest32 = 0, firstOffset32 = 0;
        if (!feed_.ReadInt32(earliest32) || !feed_.ReadInt32(firstOffset32)) return false;
        earliest = earliest32;
        firstOffset = firstOffset32;
    } else if (!feed_.ReadInt64(earliest) || !feed_.ReadInt64(firstOffset)) {
        return false;
    }
    uint16_t referenceCount = 0;
    if (!feed_.Skip(2) || !feed_.ReadInt16(referenceCount)) return false;
    info_.timeScale = timeScale;
    info_.firstOffset = firstOffset;
    // Each reference is three words: a count the box cannot hold fails it before any is kept.
    if (uint64_t(referenceCount) * 12 > bodyRemaining()) return false;
    info_._sidx_index_table.reserve(info_._sidx_index_table.size() + referenceCount);
    // References are read a window's worth at a time: a header may hold 65,535 of them.
    constexpr uint32_t kBatch = MP4Feed::kWindowSize / 12;
    uint8_t words[kBatch * 12];
    for (uint32_t done = 0; done < referenceCount;) {
        uint32_t batch = std::min<uint32_t>(kBatch, referenceCount - done);
        if (!feed_.ReadArray(words, uint64_t(batch) * 12)) return false;
        for (uint32_t i = 0; i < batch; ++i) {
            const uint8_t* word = words + i * 12;
            uint32_t reference = ReadUnalignedInt32_ntoh(word);
            uint32_t sap = ReadUnalignedInt32_ntoh(word + 8);
            SidxIndexTableEntry_tag entry;
            entry.referenceType = reference >> 31;
            entry.referencedSize = reference & 0x7FFFFFFF;
            entry.subsegmentDuration = ReadUnalignedInt32_ntoh(word + 4);
            entry.startsWithSap = sap >> 31;
            entry.sapType = (sap >> 28) & 0x7;
            entry.sapDeltaTime = sap & 0x0FFFFFFF;
            info_._sidx_index_table.push_back(entry);
        }
        done += batch;
    }
    return true;
}

bool MP4Atom_ssix::ParseProperties() {
    uint32_t subsegmentCount = 0;
    if (!MP4AtomFull::ParseProperties() || !feed_.ReadInt32(subsegmentCount)) return false;
    // Every sub-segment has at least its range count.
    if (uint64_t(subsegmentCount) * 4 > bodyRemaining()) return false;
    for (uint32_t i = 0; i < subsegmentCount; ++i) {
        uint32_t rangeCount = 0;
        if (!feed_.ReadInt32(rangeCount)) return false;
        if (uint64_t(rangeCount) * 4 > bodyRemaining()) return false;
        SsixIndexTableEntry_tag entry;
        for (uint32_t r = 0; r < rangeCount; ++r) {
            uint32_t range = 0;
            if (!feed_.ReadInt32(range)) return false;
            if (r == 0) entry.firstRangeSize = range & 0xFFFFFF;
            if (r == 1) entry.secondRangeSize = range & 0xFFFFFF;
        }
        info_._ssix_index_table.push_back(entry);
    }
    return true;
}

}  // namespace duzuraz::mediacontrol
