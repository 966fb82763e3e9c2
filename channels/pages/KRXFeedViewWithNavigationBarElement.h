#pragma once

#include "channels/pages/KRXFeedRootElement.h"

// The page "viewWithNavigationBar".
class KRXFeedViewWithNavigationBarElement : public KRXFeedRootElement {
    KRX_FEED_ELEMENT(KRXFeedViewWithNavigationBarElement, KRXFeedRootElement)

    int32_t currentIndex() const { return _currentIndex; }
    void setCurrentIndex(int32_t value) { _currentIndex = value; }
    const std::vector<pf::Ref<KRXFeedElement>>& navigationItems() const { return _navigationItems; }
    void setNavigationItems(std::vector<pf::Ref<KRXFeedElement>> value) { _navigationItems = std::move(value); }
    const std::optional<std::string>& onNavigate() const { return _onNavigate; }
    void setOnNavigate(std::optional<std::string> value) { _onNavigate = std::move(value); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    int32_t _currentIndex = 0;
    std::vector<pf::Ref<KRXFeedElement>> _navigationItems;
    std::optional<std::string> _onNavigate;
};
