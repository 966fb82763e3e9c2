#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedInitialSelectionElement.h"

// A menu ("menu", "optionsMenu") of sections.
class KRXFeedMenuElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedMenuElement, KRXFeedElement)

    const pf::Ref<KRXFeedInitialSelectionElement>& initialSelection() const {
        return _initialSelection;
    }
    void setInitialSelection(pf::Ref<KRXFeedInitialSelectionElement> value) {
        _initialSelection = std::move(value);
    }
    const std::vector<pf::Ref<KRXFeedElement>>& sections() const { return _sections; }
    void setSections(std::vector<pf::Ref<KRXFeedElement>> value) { _sections = std::move(value); }
    const std::optional<std::string>& onItemFocused() const { return _onItemFocused; }
    void setOnItemFocused(std::optional<std::string> value) { _onItemFocused = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    pf::Ref<KRXFeedInitialSelectionElement> _initialSelection;
    std::vector<pf::Ref<KRXFeedElement>> _sections;
    std::optional<std::string> _onItemFocused;
};
