#pragma once

#include "vaz/vurozu-core/src/MediaControl/MP4Atom.h"

#include <cstdint>
#include <string>

namespace duzuraz::mediacontrol {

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

}  // namespace duzuraz::mediacontrol
