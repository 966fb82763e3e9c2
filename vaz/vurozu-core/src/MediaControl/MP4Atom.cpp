#include "vaz/vurozu-core/src/MediaControl/MP4Atom.h"

#include "vaz/vurozu-core/src/MediaControl/MP4Atom_moof.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Atom_moov.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Atom_pssh.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Atom_sidx.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Atom_ssix.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Feed.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Info.h"

namespace duzuraz::mediacontrol {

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

}  // namespace duzuraz::mediacontrol
