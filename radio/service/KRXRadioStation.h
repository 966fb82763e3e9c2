#pragma once

#include "platform/services/KRXDataCollection.h"

class RadioStation;

// A station of the user's radio model (personal or featured), answering the data properties from
// the radio framework's station.
class KRXRadioStation : public KRXDataCollection {
public:
    KRXRadioStation(const pf::Ref<KRXDataClient>& dataClient, pf::Ref<RadioStation> radioStation,
                    pf::Value stationDict = {});

    const pf::Ref<RadioStation>& radioStation() const { return _radioStation; }
    // The store dictionary a preview station was made from.
    const pf::Value& stationDict() const { return _stationDict; }
    bool isPreviewStation() const { return _isPreviewStation; }
    void setIsPreviewStation(bool preview) { _isPreviewStation = preview; }

    bool isEqual(const pf::Object& other) const override;
    size_t hash() const override;
    std::string description() const override;

protected:
    ~KRXRadioStation() override = default;
    pf::Value concreteValueForProperty(const std::string& property) const override;
    const char* className() const override { return "KRXRadioStation"; }

private:
    const pf::Ref<RadioStation> _radioStation;
    const pf::Value _stationDict;
    bool _isPreviewStation = false;
};
