#pragma once

#include "channels/pages/KRXFeedHeaderElement.h"
#include "channels/pages/KRXFeedMenuElement.h"
#include "channels/pages/KRXFeedRootElement.h"

// The pages "listWithPreview", "listScrollerSplit" and "optionDialog", told apart by type.
class KRXFeedGenericCollectionElement : public KRXFeedRootElement {
    KRX_FEED_ELEMENT(KRXFeedGenericCollectionElement, KRXFeedRootElement)

    const pf::Ref<KRXFeedHeaderElement>& header() const { return _header; }
    void setHeader(pf::Ref<KRXFeedHeaderElement> value) { _header = std::move(value); }
    const pf::Ref<KRXFeedElement>& preview() const { return _preview; }
    void setPreview(pf::Ref<KRXFeedElement> value) { _preview = std::move(value); }
    const pf::Ref<KRXFeedMenuElement>& menu() const { return _menu; }
    void setMenu(pf::Ref<KRXFeedMenuElement> value) { _menu = std::move(value); }
    const std::optional<std::string>& listDescription() const { return _listDescription; }
    void setListDescription(std::optional<std::string> value) {
        _listDescription = std::move(value);
    }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    pf::Ref<KRXFeedHeaderElement> _header;
    pf::Ref<KRXFeedElement> _preview;
    pf::Ref<KRXFeedMenuElement> _menu;
    std::optional<std::string> _listDescription;
};
