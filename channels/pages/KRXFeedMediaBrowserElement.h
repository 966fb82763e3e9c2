#pragma once

#include "channels/pages/KRXFeedHeaderWithCountAndButtonsElement.h"
#include "channels/pages/KRXFeedInitialSelectionElement.h"
#include "channels/pages/KRXFeedRootElement.h"

// The page "mediaBrowser" of photo and video batches.
class KRXFeedMediaBrowserElement : public KRXFeedRootElement {
    KRX_FEED_ELEMENT(KRXFeedMediaBrowserElement, KRXFeedRootElement)

    const pf::Ref<KRXFeedHeaderWithCountAndButtonsElement>& header() const { return _header; }
    void setHeader(pf::Ref<KRXFeedHeaderWithCountAndButtonsElement> value) {
        _header = std::move(value);
    }
    const pf::Ref<KRXFeedInitialSelectionElement>& initialSelection() const {
        return _initialSelection;
    }
    void setInitialSelection(pf::Ref<KRXFeedInitialSelectionElement> value) {
        _initialSelection = std::move(value);
    }
    const std::optional<std::vector<pf::Ref<KRXFeedElement>>>& items() const { return _items; }
    void setItems(std::optional<std::vector<pf::Ref<KRXFeedElement>>> value) {
        _items = std::move(value);
    }
    const std::string& gridLayout() const { return _gridLayout; }
    void setGridLayout(std::string value) { _gridLayout = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    pf::Ref<KRXFeedHeaderWithCountAndButtonsElement> _header;
    pf::Ref<KRXFeedInitialSelectionElement> _initialSelection;
    std::optional<std::vector<pf::Ref<KRXFeedElement>>> _items;
    std::string _gridLayout = "square";
};
