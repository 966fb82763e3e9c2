#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstdint>

// An advertising roll inside an item: 1 preroll, 2 midroll, 3 postroll. The player builds them
// from the stream's metadata and hands them on, also in their dictionary form.
class GXMediaAssetRollInfo final : public pf::Object {
public:
    GXMediaAssetRollInfo(uint32_t type, double start, double duration);

    uint32_t type() const { return _type; }
    double start() const { return _start; }
    double duration() const { return _duration; }
    // The store item identifier of the roll's content (a number), or null.
    const pf::Value& adamID() const { return _adamID; }
    void setAdamID(pf::Value adamID) { _adamID = std::move(adamID); }
    bool isSkippable() const { return _skippable; }
    void setSkippable(bool skippable) { _skippable = skippable; }

    // "rollType" only for a named type, "adamID" only when set.
    pf::Value dictionaryRepresentation() const;
    std::string description() const override;

private:
    ~GXMediaAssetRollInfo() override = default;

    uint32_t _type;
    double _start;
    double _duration;
    pf::Value _adamID;
    bool _skippable = false;
};
