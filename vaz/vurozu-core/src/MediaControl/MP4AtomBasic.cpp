#include "vaz/vurozu-core/src/MediaControl/MP4AtomBasic.h"

#include "vaz/vurozu-core/src/MediaControl/MP4Feed.h"

namespace duzuraz::mediacontrol {

namespace {

std::string fourCharacters(uint32_t type) {
    return {static_cast<char>(type >> 24), static_cast<char>(type >> 16), static_cast<char>(type >> 8),
            static_cast<char>(type)};
}

}  // namespace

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

}  // namespace duzuraz::mediacontrol
