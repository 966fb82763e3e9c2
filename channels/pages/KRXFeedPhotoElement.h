#pragma once

#include "channels/pages/KRXFeedElement.h"

// A photo of a batch, with one asset per stored size.
class KRXFeedPhotoElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedPhotoElement, KRXFeedElement)

    const std::optional<std::string>& caption() const { return _caption; }
    void setCaption(std::optional<std::string> value) { _caption = std::move(value); }
    const std::optional<std::vector<pf::Ref<KRXFeedElement>>>& badges() const { return _badges; }
    void setBadges(std::optional<std::vector<pf::Ref<KRXFeedElement>>> value) {
        _badges = std::move(value);
    }
    const std::optional<std::vector<pf::Ref<KRXFeedElement>>>& assets() const { return _assets; }
    void setAssets(std::optional<std::vector<pf::Ref<KRXFeedElement>>> value) {
        _assets = std::move(value);
    }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::optional<std::string> _caption;
    std::optional<std::vector<pf::Ref<KRXFeedElement>>> _badges;
    std::optional<std::vector<pf::Ref<KRXFeedElement>>> _assets;
};
