#pragma once

#include "ui/core/controls/GXControl.h"

#include <mutex>
#include <vector>

// Holds some of its children at fixed places on the screen, wherever the container itself sits;
// the other children it leaves where they are.
class KRXContainerView final : public GXControl {
public:
    KRXContainerView() = default;

    // Origin: a normalised point in screen coordinates. Only for a child already added; a later
    // call for the same child wins.
    void setAbsoluteOriginForSubview(GXControl& subview, pf::Point origin);
    // Forgets the first place recorded for a child that leaves.
    void willRemoveSubview(GXControl& subview);
    void layoutSubcontrols() override;

private:
    ~KRXContainerView() override = default;

    struct Placed {
        pf::Ref<GXControl> subview;
        pf::Point origin;
    };
    std::vector<Placed> placedSubviews() const;

    mutable std::mutex _lock;
    std::vector<Placed> _absSubviewsAndOrigins;
};
