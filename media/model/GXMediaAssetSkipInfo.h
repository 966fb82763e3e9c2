#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>

// A span the viewer may skip (1 intro, 2 recap) and where the skip lands.
class GXMediaAssetSkipInfo final : public pf::Object {
public:
    GXMediaAssetSkipInfo(uint32_t type, double start, double duration, double target);

    uint32_t type() const { return _type; }
    double start() const { return _start; }
    double duration() const { return _duration; }
    double target() const { return _target; }

    // "skipType" only for a named type.
    pf::Value dictionaryRepresentation() const;
    std::string description() const override;

private:
    ~GXMediaAssetSkipInfo() override = default;

    uint32_t _type;
    double _start;
    double _duration;
    double _target;
};
