#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The page "optionList".
class KRXFeedOptionListElement : public KRXFeedRootElement {
    KRX_FEED_ELEMENT(KRXFeedOptionListElement, KRXFeedRootElement)

    const std::optional<std::string>& title() const { return _title; }
    void setTitle(std::optional<std::string> value) { _title = std::move(value); }
    const std::optional<std::string>& footnote() const { return _footnote; }
    void setFootnote(std::optional<std::string> value) { _footnote = std::move(value); }
    bool autoSelectSingleItem() const { return _autoSelectSingleItem; }
    void setAutoSelectSingleItem(bool value) { _autoSelectSingleItem = value; }
    const std::vector<pf::Ref<KRXFeedElement>>& items() const { return _items; }
    void setItems(std::vector<pf::Ref<KRXFeedElement>> value) { _items = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::optional<std::string> _title;
    std::optional<std::string> _footnote;
    bool _autoSelectSingleItem = false;
    std::vector<pf::Ref<KRXFeedElement>> _items;
};
