#pragma once

#include "platform/base/Value.h"

#include <vector>

// One inserted part as framework code sees it: the half-open range [start, end) of gross time.
struct KRXInterstitialRange {
    double start = 0;
    double end = 0;
    bool containsTime(double time) const { return start <= time && time < end; }
};

// An asset with advertising inserted into it. Remote apps and the transport count times without
// the inserted parts (net); the player counts them (gross). Assets that carry interstitials
// implement this beside GXMediaAsset, so framework code needs no channel headers.
class KRXInterstitialGroupProvider {
public:
    virtual ~KRXInterstitialGroupProvider() = default;
    // Start times of the inserted parts, in gross seconds; empty when there are none.
    virtual std::vector<double> interstitials() const = 0;
    virtual double grossTimeForNetTime(double netTime) const = 0;
    // The defaults below are those of an asset without inserted parts.
    // Parts that follow each other back to back merged into one, in gross time order.
    virtual std::vector<KRXInterstitialRange> collapsedInterstitials() const { return {}; }
    virtual double netTimeForGrossTime(double grossTime) const { return grossTime; }
    // The chapters in net time, as the player sets them; null until it has.
    virtual pf::Value netTimeChapters() const { return {}; }
    virtual void setNetTimeChapters(pf::Value chapters) { (void)chapters; }
};
