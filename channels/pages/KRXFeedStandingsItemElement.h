#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedImageElement.h"
#include "channels/pages/KRXFeedTableElement.h"

// One table of a standings page.
class KRXFeedStandingsItemElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedStandingsItemElement, KRXFeedElement)

    const std::optional<std::string>& title() const { return _title; }
    void setTitle(std::optional<std::string> value) { _title = std::move(value); }
    const pf::Ref<KRXFeedImageElement>& backgroundImage() const { return _backgroundImage; }
    void setBackgroundImage(pf::Ref<KRXFeedImageElement> value) {
        _backgroundImage = std::move(value);
    }
    const pf::Ref<KRXFeedTableElement>& table() const { return _table; }
    void setTable(pf::Ref<KRXFeedTableElement> value) { _table = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::optional<std::string> _title;
    pf::Ref<KRXFeedImageElement> _backgroundImage;
    pf::Ref<KRXFeedTableElement> _table;
};
