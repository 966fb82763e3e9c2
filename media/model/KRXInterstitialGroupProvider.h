#pragma once

#include "platform/base/Object.h"

#include <vector>

class GXChapter;

// An asset with advertising inserted into it. Remote apps and the transport count times without
// the inserted parts (net); the player counts them (gross). Assets that carry interstitials
// implement this beside GXMediaAsset.
class KRXInterstitialGroupProvider {
public:
    virtual ~KRXInterstitialGroupProvider() = default;
    // Start times of the inserted parts, in gross seconds; empty when there are none.
    virtual std::vector<double> interstitials() const = 0;
    virtual double grossTimeForNetTime(double netTime) const = 0;

    // One inserted part after back-to-back parts are merged: [startTime, endTime) in gross seconds.
    struct CollapsedInterstitial {
        double startTime = 0;
        double endTime = 0;
        bool containsTime(double grossTime) const { return startTime <= grossTime && grossTime < endTime; }
    };
    // A gross time inside an inserted part maps to the net time at which the part stands.
    virtual double netTimeForGrossTime(double grossTime) const { return grossTime; }
    virtual std::vector<CollapsedInterstitial> collapsedInterstitials() const { return {}; }
    // The chapters in net time, which the player sets once it knows them.
    virtual std::vector<pf::Ref<GXChapter>> netTimeChapters() const { return {}; }
    virtual void setNetTimeChapters(std::vector<pf::Ref<GXChapter>> chapters) { (void)chapters; }
};
