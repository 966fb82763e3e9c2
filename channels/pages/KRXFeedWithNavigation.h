#pragma once

#include "channels/pages/KRXFeedFieldText.h"
#include "channels/pages/KRXFeedReading.h"
#include "platform/services/KRXXMLNode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A page under a navigation bar: the bar's items and current index from the child "navigation",
// and the script "onNavigate" run when the user moves along it. Read after the base's fields.
template <typename Base>
class KRXFeedWithNavigation : public Base {
public:
    using Base::Base;

    int32_t currentIndex() const { return _currentIndex; }
    void setCurrentIndex(int32_t value) { _currentIndex = value; }
    const std::vector<pf::Ref<KRXFeedElement>>& navigationItems() const { return _navigationItems; }
    void setNavigationItems(std::vector<pf::Ref<KRXFeedElement>> value) {
        _navigationItems = std::move(value);
    }
    const std::optional<std::string>& onNavigate() const { return _onNavigate; }
    void setOnNavigate(std::optional<std::string> value) { _onNavigate = std::move(value); }

protected:
    ~KRXFeedWithNavigation() override = default;

    void readXMLElement(const KRXXMLElement& element) override {
        Base::readXMLElement(element);
        if (auto navigation = element.childElementByName("navigation"))
            _currentIndex = KRXFeedInt32Value(navigation->attributeValueForName("currentIndex"));
        _navigationItems = this->elementsForChildrenOf(element, "navigation");
        _onNavigate = element.attributeValueForName("onNavigate");
        // An index the bar does not hold selects its first item.
        if (_currentIndex < 0 || size_t(_currentIndex) >= _navigationItems.size())
            _currentIndex = 0;
    }
    void appendOwnFields(KRXFeedFields& fields) const override {
        Base::appendOwnFields(fields);
        fields.emplace_back("currentIndex", KRXFeedFieldText(_currentIndex));
        fields.emplace_back("navigationItems", KRXFeedFieldText(_navigationItems));
        fields.emplace_back("onNavigate", KRXFeedFieldText(_onNavigate));
    }
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override {
        Base::appendChildElements(children);
        KRXFeedAppendChildren(children, _navigationItems);
    }

private:
    int32_t _currentIndex = 0;
    std::vector<pf::Ref<KRXFeedElement>> _navigationItems;
    std::optional<std::string> _onNavigate;
};
