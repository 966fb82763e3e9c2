#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedInitialSelectionElement.h"

// A carousel of large posters.
class KRXFeedShowcaseElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedShowcaseElement, KRXFeedElement)

    const std::vector<pf::Ref<KRXFeedElement>>& items() const { return _items; }
    void setItems(std::vector<pf::Ref<KRXFeedElement>> value) { _items = std::move(value); }
    const pf::Ref<KRXFeedInitialSelectionElement>& initialSelection() const {
        return _initialSelection;
    }
    void setInitialSelection(pf::Ref<KRXFeedInitialSelectionElement> value) {
        _initialSelection = std::move(value);
    }
    bool isLocking() const { return _locking; }
    void setLocking(bool value) { _locking = value; }
    const std::optional<std::string>& onItemFocused() const { return _onItemFocused; }
    void setOnItemFocused(std::optional<std::string> value) { _onItemFocused = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::vector<pf::Ref<KRXFeedElement>> _items;
    pf::Ref<KRXFeedInitialSelectionElement> _initialSelection;
    bool _locking = false;
    std::optional<std::string> _onItemFocused;
};
