/*
 * Turns page elements or property lists into a list of ad breaks and maps times across them. Both
 * constructors fill _interstitials first and then call collapse(), which derives the merged list.
 * The time conversions walk the unmerged breaks, while the lookup by gross time uses the merged
 * ones.
 */
#include "channels/pages/KRXInterstitial.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedInterstitialGroupElement.h"

#include <algorithm>

pf::Ref<KRXInterstitial> KRXInterstitial::interstitialWithFeedDictionary(
    const pf::Value& dictionary) {
    return pf::make<KRXInterstitial>(dictionary.objectForKey("start").doubleValue(0),
                                     dictionary.objectForKey("end").doubleValue(0));
}

KRXInterstitialGroup::KRXInterstitialGroup(const pf::Ref<KRXFeedInterstitialGroupElement>& element)
    : _feedElement(element) {
    if (element) {
        _feedDocument = element->ownerDocument();
        for (const auto& interstitial : element->interstitials())
            _interstitials.push_back(
                pf::make<KRXInterstitial>(interstitial->start(), interstitial->end()));
    }
    collapse();
}

KRXInterstitialGroup::KRXInterstitialGroup(const pf::Value& dictionary)
    : _feedDictionary(dictionary) {
    for (const auto& entry : dictionary.objectForKey("interstitials").arrayValue())
        _interstitials.push_back(KRXInterstitial::interstitialWithFeedDictionary(entry));
    collapse();
}

KRXInterstitialGroup::~KRXInterstitialGroup() = default;

// Appends without clearing, so it must run once, after the breaks are in. Breaks 10-15, 15-20 and
// 30-40 become 10-20 and 30-40; the ends are compared exactly, so the smallest difference keeps
// two breaks apart.
void KRXInterstitialGroup::collapse() {
    const size_t count = _interstitials.size();
    if (count == 0) return;
    double runStart = _interstitials[0]->startTime();
    for (size_t index = 0; index < count; ++index) {
        const bool hasNext = index + 1 < count;
        if (hasNext && _interstitials[index + 1]->startTime() == _interstitials[index]->endTime())
            continue;
        _collapsedInterstitials.push_back(
            pf::make<KRXInterstitial>(runStart, _interstitials[index]->endTime()));
        if (hasNext) runStart = _interstitials[index + 1]->startTime();
    }
}

// With breaks 10-15 and 30-40, gross 20 passes a gap of 10, loses the 5 of the break and has 5
// left, giving net 15. Gross 12 is clamped to 0 left, giving net 10.
double KRXInterstitialGroup::netTimeForGrossTime(double grossTime) const {
    double passed = 0;
    double previousEnd = 0;
    for (const auto& interstitial : _interstitials) {
        const double gap = interstitial->startTime() - previousEnd;
        if (grossTime <= gap) return std::max(0.0, passed + grossTime);
        passed += gap;
        grossTime =
            std::max(0.0, grossTime - gap - (interstitial->endTime() - interstitial->startTime()));
        previousEnd = interstitial->endTime();
    }
    // Breaks out of order or overlapping could otherwise give a time before the programme.
    return std::max(0.0, passed + grossTime);
}

// With the same breaks, net 15 spends 10 before the first break and resumes at its end, 15, giving
// gross 20.
double KRXInterstitialGroup::grossTimeForNetTime(double netTime) const {
    double previousEnd = 0;
    for (const auto& interstitial : _interstitials) {
        if (previousEnd + netTime <= interstitial->startTime()) return previousEnd + netTime;
        netTime -= interstitial->startTime() - previousEnd;
        previousEnd = interstitial->endTime();
    }
    return previousEnd + netTime;
}

pf::Ref<KRXInterstitial> KRXInterstitialGroup::collapsedInterstitialForGrossTime(
    double grossTime) const {
    for (const auto& interstitial : _collapsedInterstitials)
        if (interstitial->containsTime(grossTime)) return interstitial;
    return nullptr;
}
