#pragma once

#include "channels/pages/KRXFeedElement.h"

// A table ("table", and the "teamsTable", "inningsTable" and "summaryTable" of a line score).
class KRXFeedTableElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedTableElement, KRXFeedElement)

    const std::vector<pf::Ref<KRXFeedElement>>& columnDefinitions() const {
        return _columnDefinitions;
    }
    void setColumnDefinitions(std::vector<pf::Ref<KRXFeedElement>> value) {
        _columnDefinitions = std::move(value);
    }
    const std::vector<pf::Ref<KRXFeedElement>>& rows() const { return _rows; }
    void setRows(std::vector<pf::Ref<KRXFeedElement>> value) { _rows = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::vector<pf::Ref<KRXFeedElement>> _columnDefinitions;
    std::vector<pf::Ref<KRXFeedElement>> _rows;
};
