/*
 * Answers property queries for one ad out of the dictionary it was delivered in, so that the ad
 * can be played like other media items. concreteValueForProperty settles what both kinds of ad
 * share, then passes the rest to audioValue or videoValue by ad type. Dictionary and type are
 * fixed at construction, and each query reads the dictionary afresh.
 */
#include "radio/service/KRXRadioAdItem.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXLog.h"
#include "radio/service/KRXRadioDataClient.h"
#include "radio/service/KRXScreenSaverStateInterface.h"
#include "settings/store/KRXSettingsFacade.h"

namespace {

// Text that does not parse as a URL gives null, not an empty string; the audio artwork lookup
// relies on that null to fall back to the slate image.
pf::Value urlFrom(const pf::Value& text) {
    pf::URL url = pf::URL::URLWithString(text.stringValue());
    return url ? pf::Value(url.absoluteString()) : pf::Value();
}

}  // namespace

KRXRadioAdItem::KRXRadioAdItem(const pf::Ref<KRXDataClient>& dataClient, pf::Value adData, int adType)
    : KRXDataItem(dataClient), _adData(std::move(adData)), _adType(adType) {}

// The height setting is compared as text, so only exactly "1080" puts 1080p first. Other values
// lead with 720p but still prefer 1080p to 480p.
std::vector<std::string> KRXRadioAdItem::_preferredVideoFormats() {
    if (KRXSettingsFacade::sharedInstance()->resourceDisplayHeight() == "1080") return {"1080p", "720p", "480p"};
    return {"720p", "1080p", "480p"};
}

pf::Value KRXRadioAdItem::_videoAssetWithAdData(const pf::Value& adData) {
    const pf::Value& assets = adData["videoAsset"];
    // Formats form the outer loop so that preference beats delivery order: with assets listed as
    // 480p, 1080p, 720p and a height setting other than 1080, the 720p asset is returned.
    for (const std::string& format : _preferredVideoFormats())
        for (const auto& asset : assets.arrayValue())
            if (asset.isDictionary() && asset["videoFormat"].stringValue() == format) return asset;
    return {};
}

pf::Value KRXRadioAdItem::audioValue(const std::string& p) const {
    if (p == kKRXDataPropertyMediaItemPlaybackURL || p == kKRXDataPropertyPreviewURL) return urlFrom(_adData["audioURL"]);
    if (p == kKRXDataPropertyRadioAdImageURL) return urlFrom(_adData["slateImageURL"]);
    if (p == kKRXDataPropertyArtworkURL) {
        pf::Value tuner = urlFrom(_adData["KRXTunerImageURL"]);
        return tuner.isNull() ? urlFrom(_adData["slateImageURL"]) : tuner;
    }
    if (p == kKRXDataPropertyMediaType) return pf::Value(kKRXDataTypeSong);
    if (p == kKRXDataPropertyShouldShowTrackPopup)
        return KRXScreenSaverStateInterface::screenSaverIsShowing() ? pf::Value(false) : pf::Value();
    return {};
}

pf::Value KRXRadioAdItem::videoValue(const std::string& p) const {
    if (p == kKRXDataPropertyMediaItemPlaybackURL || p == kKRXDataPropertyPreviewURL) {
        pf::Value asset = _videoAssetWithAdData(_adData);
        _KRXLog(5, kKRXRadioLogComponent, "Asset Picked for video ad playback [%@]", asset);
        return urlFrom(asset["videoFileURL"]);
    }
    if (p == kKRXDataPropertyArtworkURL) return urlFrom(_adData["KRXTunerImageURL"]);
    if (p == kKRXDataPropertyMediaType) return pf::Value(kKRXDataTypeMusicVideo);
    if (p == kKRXDataPropertySoundCheckData) {
        const pf::Value& data = _videoAssetWithAdData(_adData)["videoSoundCheckData"];
        if (!data.isData() || data.dataValue().empty()) return {};
        pf::Value soundCheck = pf::propertyListWithData(data.dataValue());
        return soundCheck.isDictionary() ? soundCheck : pf::Value();
    }
    return {};
}

pf::Value KRXRadioAdItem::concreteValueForProperty(const std::string& p) const {
    if (p == kKRXDataPropertyRadioAssetIsAd) return true;
    if (p == kKRXDataPropertyIsScrubbable || p == kKRXDataPropertySkipEnabled) return false;
    if (p == kKRXDataPropertyName) return _adData["descriptionForLCD"];
    if (p == kKRXDataPropertyDescription) return _adData["headlineForLCD"];
    // An item of neither type still answers the shared properties above and gives null for the
    // others.
    if (_adType == kAudioAd) return audioValue(p);
    if (_adType == kVideoAd) return videoValue(p);
    return {};
}
