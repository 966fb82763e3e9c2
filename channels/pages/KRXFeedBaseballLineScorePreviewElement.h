#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedTableElement.h"

// A baseball line score: banners, labels and three tables.
class KRXFeedBaseballLineScorePreviewElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedBaseballLineScorePreviewElement, KRXFeedElement)

    const std::optional<std::vector<pf::Ref<KRXFeedElement>>>& banners() const { return _banners; }
    void setBanners(std::optional<std::vector<pf::Ref<KRXFeedElement>>> value) {
        _banners = std::move(value);
    }
    const std::optional<std::string>& leftLabel() const { return _leftLabel; }
    void setLeftLabel(std::optional<std::string> value) { _leftLabel = std::move(value); }
    const std::optional<std::string>& rightLabel() const { return _rightLabel; }
    void setRightLabel(std::optional<std::string> value) { _rightLabel = std::move(value); }
    const pf::Ref<KRXFeedTableElement>& teamsTable() const { return _teamsTable; }
    void setTeamsTable(pf::Ref<KRXFeedTableElement> value) { _teamsTable = std::move(value); }
    const pf::Ref<KRXFeedTableElement>& inningsTable() const { return _inningsTable; }
    void setInningsTable(pf::Ref<KRXFeedTableElement> value) { _inningsTable = std::move(value); }
    const pf::Ref<KRXFeedTableElement>& summaryTable() const { return _summaryTable; }
    void setSummaryTable(pf::Ref<KRXFeedTableElement> value) { _summaryTable = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::optional<std::vector<pf::Ref<KRXFeedElement>>> _banners;
    std::optional<std::string> _leftLabel;
    std::optional<std::string> _rightLabel;
    pf::Ref<KRXFeedTableElement> _teamsTable;
    pf::Ref<KRXFeedTableElement> _inningsTable;
    pf::Ref<KRXFeedTableElement> _summaryTable;
};
