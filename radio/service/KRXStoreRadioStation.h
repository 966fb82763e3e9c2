#pragma once

#include "platform/services/KRXDataCollection.h"

// A station described by a store dictionary (search results, metrics), with the ranges of the
// search term in its texts.
class KRXStoreRadioStation : public KRXDataCollection {
public:
    KRXStoreRadioStation(const pf::Ref<KRXDataClient>& dataClient, pf::Value radioStation,
                         pf::Value highlightRanges = {});

    const pf::Value& radioStation() const { return _radioStation; }
    const pf::Value& highlightRanges() const { return _highlightRanges; }

    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;
    std::string description() const override;

protected:
    ~KRXStoreRadioStation() override = default;
    pf::Value concreteValueForProperty(const std::string& property) const override;
    const char* className() const override { return "KRXStoreRadioStation"; }

private:
    pf::Value highlightMap() const;

    const pf::Value _radioStation;
    const pf::Value _highlightRanges;
};
