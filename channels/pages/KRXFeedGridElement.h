#pragma once

#include "channels/pages/KRXFeedElement.h"

// A grid of posters.
class KRXFeedGridElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedGridElement, KRXFeedElement)

    int32_t columnCount() const { return _columnCount; }
    void setColumnCount(int32_t value) { _columnCount = value; }
    int32_t defaultSelection() const { return _defaultSelection; }
    void setDefaultSelection(int32_t value) { _defaultSelection = value; }
    const std::vector<pf::Ref<KRXFeedElement>>& gridItems() const { return _gridItems; }
    void setGridItems(std::vector<pf::Ref<KRXFeedElement>> value) { _gridItems = std::move(value); }
    const std::optional<std::string>& onItemFocused() const { return _onItemFocused; }
    void setOnItemFocused(std::optional<std::string> value) { _onItemFocused = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    int32_t _columnCount = 0;
    int32_t _defaultSelection = 0;
    std::vector<pf::Ref<KRXFeedElement>> _gridItems;
    std::optional<std::string> _onItemFocused;
};
