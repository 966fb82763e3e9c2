#pragma once

#include "channels/pages/KRXFeedElement.h"

// A two-column list of titles and their values.
class KRXFeedLabeledListElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedLabeledListElement, KRXFeedElement)

    const std::vector<std::string>& titles() const { return _titles; }
    void setTitles(std::vector<std::string> value) { _titles = std::move(value); }
    const std::vector<pf::Ref<KRXFeedElement>>& labels() const { return _labels; }
    void setLabels(std::vector<pf::Ref<KRXFeedElement>> value) { _labels = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::vector<std::string> _titles;
    std::vector<pf::Ref<KRXFeedElement>> _labels;
};
