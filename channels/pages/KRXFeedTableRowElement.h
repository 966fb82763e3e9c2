#pragma once

#include "channels/pages/KRXFeedElement.h"

// One row of a table: its cells are its own children.
class KRXFeedTableRowElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedTableRowElement, KRXFeedElement)

    const std::vector<pf::Ref<KRXFeedElement>>& columns() const { return _columns; }
    void setColumns(std::vector<pf::Ref<KRXFeedElement>> value) { _columns = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::vector<pf::Ref<KRXFeedElement>> _columns;
};
