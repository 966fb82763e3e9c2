/*
 * Supplies sorted categories as list data and announces each replacement by notification. The
 * static helpers hold the ordering and lookup rules, so another provider can apply them to its own
 * vector.
 */
#include "ui/controllers/browser/GXApplianceCategoryProvider.h"

#include "platform/foundation/NotificationCenter.h"
#include "ui/controllers/browser/GXApplianceBrowserControlFactory.h"
#include "ui/core/appliances/GXApplianceCategory.h"

#include <algorithm>

void GXApplianceCategoryProvider::sortByPreferredOrder(std::vector<pf::Ref<GXApplianceCategory>>& categories) {
    // Stability matters for equal orders: 2, 1, 2 becomes 1 followed by the two 2s in their
    // original sequence.
    std::stable_sort(categories.begin(), categories.end(),
                     [](const auto& a, const auto& b) { return a->preferredOrder() < b->preferredOrder(); });
}

int32_t GXApplianceCategoryProvider::defaultIndexOf(const std::vector<pf::Ref<GXApplianceCategory>>& categories) {
    for (size_t i = 0; i < categories.size(); ++i)
        if (categories[i]->isDefaultCategory()) return static_cast<int32_t>(i);
    // An empty list also gives 0, so the result is a valid index only when there are categories.
    return 0;
}

int32_t GXApplianceCategoryProvider::indexOfIdentifier(const std::vector<pf::Ref<GXApplianceCategory>>& categories,
                                                       const std::string& identifier) {
    for (size_t i = 0; i < categories.size(); ++i)
        if (categories[i]->identifier() == identifier) return static_cast<int32_t>(i);
    return kGXApplianceNotFoundIndex;
}

void GXApplianceCategoryProvider::setCategories(std::vector<pf::Ref<GXApplianceCategory>> categories) {
    sortByPreferredOrder(categories);
    _categories = std::move(categories);
    // Posted after the new list is stored, so observers that query this provider in response read
    // the new categories.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXProviderDataSetChangedNotification, this);
}

int32_t GXApplianceCategoryProvider::dataCount() const { return static_cast<int32_t>(_categories.size()); }

pf::Value GXApplianceCategoryProvider::dataAtIndex(int32_t index) const {
    // The not-found index, 2147483647, also fails this check and yields an empty value.
    if (index < 0 || index >= dataCount()) return {};
    return pf::Value(_categories[static_cast<size_t>(index)]);
}

std::optional<std::string> GXApplianceCategoryProvider::hashForDataAtIndex(int32_t index) const {
    if (index < 0 || index >= dataCount()) return std::nullopt;
    // The identifier stays with a category when sorting moves it, unlike its index.
    return _categories[static_cast<size_t>(index)]->identifier();
}

pf::IRef<GXControlFactory> GXApplianceCategoryProvider::controlFactory() const {
    return GXApplianceBrowserControlFactory::factory();
}
