#pragma once

#include "channels/pages/KRXFeedMediaAssetElement.h"
#include "channels/pages/KRXFeedVideoFloatingButtonsElement.h"

// A video asset fetched as a file ("httpFileVideoAsset").
class KRXFeedVideoAssetElement : public KRXFeedMediaAssetElement {
    KRX_FEED_ELEMENT(KRXFeedVideoAssetElement, KRXFeedMediaAssetElement)

    const std::optional<std::string>& secondScreenURL() const { return _secondScreenURL; }
    void setSecondScreenURL(std::optional<std::string> value) {
        _secondScreenURL = std::move(value);
    }
    const std::optional<std::string>& subtitleStylesURL() const { return _subtitleStylesURL; }
    void setSubtitleStylesURL(std::optional<std::string> value) {
        _subtitleStylesURL = std::move(value);
    }
    const std::optional<std::string>& cachingIdentifierBehavior() const {
        return _cachingIdentifierBehavior;
    }
    void setCachingIdentifierBehavior(std::optional<std::string> value) {
        _cachingIdentifierBehavior = std::move(value);
    }
    float bookmarkTimeSec() const { return _bookmarkTimeSec; }
    void setBookmarkTimeSec(float value) { _bookmarkTimeSec = value; }
    float upNextPresentationTimeSec() const { return _upNextPresentationTimeSec; }
    void setUpNextPresentationTimeSec(float value) { _upNextPresentationTimeSec = value; }
    float upNextPresentationDurationSec() const { return _upNextPresentationDurationSec; }
    void setUpNextPresentationDurationSec(float value) { _upNextPresentationDurationSec = value; }
    const std::optional<std::string>& channelName() const { return _channelName; }
    void setChannelName(std::optional<std::string> value) { _channelName = std::move(value); }
    const std::optional<std::string>& channelID() const { return _channelID; }
    void setChannelID(std::optional<std::string> value) { _channelID = std::move(value); }
    const std::optional<std::string>& externalServiceID() const { return _externalServiceID; }
    void setExternalServiceID(std::optional<std::string> value) {
        _externalServiceID = std::move(value);
    }
    const std::optional<std::string>& externalAssetID() const { return _externalAssetID; }
    void setExternalAssetID(std::optional<std::string> value) {
        _externalAssetID = std::move(value);
    }
    const std::vector<pf::Ref<KRXFeedVideoFloatingButtonsElement>>& floatingButtonSets() const {
        return _floatingButtonSets;
    }
    void setFloatingButtonSets(std::vector<pf::Ref<KRXFeedVideoFloatingButtonsElement>> value) {
        _floatingButtonSets = std::move(value);
    }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::optional<std::string> _secondScreenURL;
    std::optional<std::string> _subtitleStylesURL;
    std::optional<std::string> _cachingIdentifierBehavior;
    float _bookmarkTimeSec = 0;
    float _upNextPresentationTimeSec = 0;
    float _upNextPresentationDurationSec = 0;
    std::optional<std::string> _channelName;
    std::optional<std::string> _channelID;
    std::optional<std::string> _externalServiceID;
    std::optional<std::string> _externalAssetID;
    std::vector<pf::Ref<KRXFeedVideoFloatingButtonsElement>> _floatingButtonSets;
};
