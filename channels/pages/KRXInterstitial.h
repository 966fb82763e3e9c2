#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <vector>

class KRXFeedDocument;
class KRXFeedInterstitialGroupElement;

// One ad break of a video: the half-open range [startTime, endTime) of gross media time.
class KRXInterstitial final : public pf::Object {
public:
    KRXInterstitial(double startTime, double endTime) : _startTime(startTime), _endTime(endTime) {}
    // From a dictionary's "start" and "end" numbers; a missing one reads 0.
    static pf::Ref<KRXInterstitial> interstitialWithFeedDictionary(const pf::Value& dictionary);

    double startTime() const { return _startTime; }
    double endTime() const { return _endTime; }
    bool containsTime(double time) const { return _startTime <= time && time < _endTime; }

private:
    ~KRXInterstitial() override = default;

    double _startTime;
    double _endTime;
};

// The ad breaks of a video and the conversion between gross time (breaks included) and net
// time (the programme alone). Breaks are taken in page order, which the page gives by
// increasing start without overlap.
class KRXInterstitialGroup final : public pf::Object {
public:
    explicit KRXInterstitialGroup(const pf::Ref<KRXFeedInterstitialGroupElement>& element);
    // A property list whose "interstitials" holds dictionaries of "start" and "end".
    explicit KRXInterstitialGroup(const pf::Value& dictionary);

    const pf::Ref<KRXFeedDocument>& feedDocument() const { return _feedDocument; }
    const pf::Value& feedDictionary() const { return _feedDictionary; }
    const pf::Ref<KRXFeedInterstitialGroupElement>& feedElement() const { return _feedElement; }
    const std::vector<pf::Ref<KRXInterstitial>>& interstitials() const { return _interstitials; }
    // Breaks that follow each other exactly back to back merged into one.
    const std::vector<pf::Ref<KRXInterstitial>>& collapsedInterstitials() const {
        return _collapsedInterstitials;
    }
    // Chapters in net time; the player sets them.
    const pf::Value& netTimeChapters() const { return _netTimeChapters; }
    void setNetTimeChapters(pf::Value chapters) { _netTimeChapters = std::move(chapters); }

    // A time inside a break maps to the net time at which the break stands; never below 0.
    double netTimeForGrossTime(double grossTime) const;
    // A net time where a break stands maps to the break's start: the break is played.
    double grossTimeForNetTime(double netTime) const;
    pf::Ref<KRXInterstitial> collapsedInterstitialForGrossTime(double grossTime) const;

private:
    ~KRXInterstitialGroup() override;
    void collapse();

    pf::Ref<KRXFeedDocument> _feedDocument;
    pf::Value _feedDictionary;
    pf::Ref<KRXFeedInterstitialGroupElement> _feedElement;
    std::vector<pf::Ref<KRXInterstitial>> _interstitials;
    std::vector<pf::Ref<KRXInterstitial>> _collapsedInterstitials;
    pf::Value _netTimeChapters;
};
