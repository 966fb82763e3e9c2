#pragma once

#include "platform/base/Object.h"

class GXControl;

// A supplier of the visuals of an interstitial (a radio advertisement with pictures) that the
// screen saver shows over itself while the interstitial plays.
class KRXScreenSaverInterstitials {
public:
    virtual ~KRXScreenSaverInterstitials() = default;

    // A new control showing the interstitial; null when there is nothing to show.
    virtual pf::Ref<GXControl> makeVisuals() = 0;
    virtual bool isPlayingInterstitial() const = 0;
};
