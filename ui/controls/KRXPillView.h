#pragma once

#include "ui/core/controls/GXControl.h"

#include <cstdint>

// The pill a channel page puts on a corner of a poster's artwork; the poster reads its corner and
// size. Channel pages supply the real pills.
class KRXPillView : public GXControl {
public:
    static constexpr int32_t kPositionTopLeft = 0;
    static constexpr int32_t kPositionTopRight = 1;
    static constexpr int32_t kPositionBottomLeft = 2;
    static constexpr int32_t kPositionBottomRight = 3;

    KRXPillView() = default;
    virtual int32_t position() const = 0;

protected:
    ~KRXPillView() override = default;
};
