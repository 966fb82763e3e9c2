#pragma once

#include <vector>

// An asset with advertising inserted into it. Remote apps and the transport count times without
// the inserted parts (net); the player counts them (gross). Assets that carry interstitials
// implement this beside GXMediaAsset.
class KRXInterstitialGroupProvider {
public:
    virtual ~KRXInterstitialGroupProvider() = default;
    // Start times of the inserted parts, in gross seconds; empty when there are none.
    virtual std::vector<double> interstitials() const = 0;
    virtual double grossTimeForNetTime(double netTime) const = 0;
    // A time inside a break maps to the net time at which the break stands.
    virtual double netTimeForGrossTime(double grossTime) const = 0;
};
