#pragma once

#include "platform/services/KRXDataItem.h"

// One audio (type 5) or video (type 8) ad, as the advertising framework delivered it.
class KRXRadioAdItem : public KRXDataItem {
public:
    static constexpr int kAudioAd = 5;
    static constexpr int kVideoAd = 8;

    KRXRadioAdItem(const pf::Ref<KRXDataClient>& dataClient, pf::Value adData, int adType);

    const pf::Value& adData() const { return _adData; }
    int adType() const { return _adType; }
    bool hasStartedPlaying() const { return _hasStartedPlaying; }
    void setHasStartedPlaying(bool started) { _hasStartedPlaying = started; }
    int lastStateRecorded() const { return _lastStateRecorded; }
    void setLastStateRecorded(int state) { _lastStateRecorded = state; }

    // The video formats in the order they are preferred on this display.
    static std::vector<std::string> _preferredVideoFormats();
    // The first video asset of the most preferred format offered; null when none matches.
    static pf::Value _videoAssetWithAdData(const pf::Value& adData);

protected:
    ~KRXRadioAdItem() override = default;
    pf::Value concreteValueForProperty(const std::string& property) const override;
    const char* className() const override { return "KRXRadioAdItem"; }

private:
    pf::Value audioValue(const std::string& property) const;
    pf::Value videoValue(const std::string& property) const;

    const pf::Value _adData;
    const int _adType;
    bool _hasStartedPlaying = false;
    int _lastStateRecorded = 0;
};
