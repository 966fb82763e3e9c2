#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The page "topShelf". Beside the root's fractional refreshInterval it keeps whole seconds.
class KRXFeedTopShelfElement : public KRXFeedRootElement {
    KRX_FEED_ELEMENT(KRXFeedTopShelfElement, KRXFeedRootElement)

    int32_t columnCount() const { return _columnCount; }
    void setColumnCount(int32_t value) { _columnCount = value; }
    int32_t refreshIntervalSec() const { return _refreshIntervalSec; }
    void setRefreshIntervalSec(int32_t value) { _refreshIntervalSec = value; }
    const std::vector<pf::Ref<KRXFeedElement>>& sections() const { return _sections; }
    void setSections(std::vector<pf::Ref<KRXFeedElement>> value) { _sections = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    int32_t _columnCount = 0;
    int32_t _refreshIntervalSec = 0;
    std::vector<pf::Ref<KRXFeedElement>> _sections;
};
