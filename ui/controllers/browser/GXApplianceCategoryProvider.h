#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXProvider.h"

#include <cstdint>
#include <string>
#include <vector>

class GXApplianceCategory;

// The index answered when no appliance or category has the key or identifier asked for.
inline constexpr int32_t kGXApplianceNotFoundIndex = 2147483647;

// An appliance's categories, in their preferred order, as the data of a list or grid.
class GXApplianceCategoryProvider final : public pf::Object, public GXProvider {
public:
    GXApplianceCategoryProvider() = default;

    // Stores them by ascending preferred order (ties keep their order) and posts
    // GXProviderDataSetChangedNotification.
    void setCategories(std::vector<pf::Ref<GXApplianceCategory>> categories);
    const std::vector<pf::Ref<GXApplianceCategory>>& categories() const { return _categories; }

    int32_t dataCount() const override;
    // Null outside the list.
    pf::Value dataAtIndex(int32_t index) const override;
    // The category's identifier.
    std::optional<std::string> hashForDataAtIndex(int32_t index) const override;
    pf::IRef<GXControlFactory> controlFactory() const override;

    // The first category marked default; 0 when none is.
    int32_t defaultCategoryIndex() const { return defaultIndexOf(_categories); }
    // The first category with the identifier, or kGXApplianceNotFoundIndex.
    int32_t categoryIndexForIdentifier(const std::string& identifier) const {
        return indexOfIdentifier(_categories, identifier);
    }

    // What both category providers do with their lists.
    static void sortByPreferredOrder(std::vector<pf::Ref<GXApplianceCategory>>& categories);
    static int32_t defaultIndexOf(const std::vector<pf::Ref<GXApplianceCategory>>& categories);
    static int32_t indexOfIdentifier(const std::vector<pf::Ref<GXApplianceCategory>>& categories,
                                     const std::string& identifier);

private:
    ~GXApplianceCategoryProvider() override = default;

    std::vector<pf::Ref<GXApplianceCategory>> _categories;
};
