#pragma once

#include "ui/controls/GXButtonControl.h"

// The button of a store offer that also answers the remote's Play and Play/Pause: a movie offer
// plays its preview, other offers act as if selected. With the internet out of reach it answers
// no event at all.
class KRXPlayButtonEnabledButtonControl : public GXButtonControl {
public:
    KRXPlayButtonEnabledButtonControl() = default;

    bool gxEventAction(GXEvent& event) override;

protected:
    ~KRXPlayButtonEnabledButtonControl() override = default;

private:
    bool playStoreOffer(const pf::Value& offer);
};
