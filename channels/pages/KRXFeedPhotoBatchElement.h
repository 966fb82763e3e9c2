#pragma once

#include "channels/pages/KRXFeedElement.h"

// A batch of photos and videos of a media browser.
class KRXFeedPhotoBatchElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedPhotoBatchElement, KRXFeedElement)

    const std::optional<std::string>& title() const { return _title; }
    void setTitle(std::optional<std::string> value) { _title = std::move(value); }
    const std::optional<std::string>& boldTitle() const { return _boldTitle; }
    void setBoldTitle(std::optional<std::string> value) { _boldTitle = std::move(value); }
    const std::optional<std::string>& dimmedTitle() const { return _dimmedTitle; }
    void setDimmedTitle(std::optional<std::string> value) { _dimmedTitle = std::move(value); }
    const std::optional<std::vector<pf::Ref<KRXFeedElement>>>& items() const { return _items; }
    void setItems(std::optional<std::vector<pf::Ref<KRXFeedElement>>> value) {
        _items = std::move(value);
    }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::optional<std::string> _title;
    std::optional<std::string> _boldTitle;
    std::optional<std::string> _dimmedTitle;
    std::optional<std::vector<pf::Ref<KRXFeedElement>>> _items;
};
