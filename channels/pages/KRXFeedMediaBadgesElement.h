#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "platform/graphics/PFColor.h"

// The badges of an item's formats.
class KRXFeedMediaBadgesElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedMediaBadgesElement, KRXFeedElement)

    const std::optional<std::string>& audioFormat() const { return _audioFormat; }
    void setAudioFormat(std::optional<std::string> value) { _audioFormat = std::move(value); }
    const std::optional<std::string>& videoFormat() const { return _videoFormat; }
    void setVideoFormat(std::optional<std::string> value) { _videoFormat = std::move(value); }
    bool closedCaption() const { return _closedCaption; }
    void setClosedCaption(bool value) { _closedCaption = value; }
    const std::optional<std::vector<pf::Ref<KRXFeedElement>>>& urlBadges() const {
        return _urlBadges;
    }
    void setUrlBadges(std::optional<std::vector<pf::Ref<KRXFeedElement>>> value) {
        _urlBadges = std::move(value);
    }
    const pf::Value& styleKeyValues() const { return _styleKeyValues; }
    void setStyleKeyValues(pf::Value value) { _styleKeyValues = std::move(value); }

    pf::Ref<PFColor> color() const { return KRXFeedStyleColor(_styleKeyValues, "color"); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::optional<std::string> _audioFormat;
    std::optional<std::string> _videoFormat;
    bool _closedCaption = false;
    std::optional<std::vector<pf::Ref<KRXFeedElement>>> _urlBadges;
    pf::Value _styleKeyValues;
};
