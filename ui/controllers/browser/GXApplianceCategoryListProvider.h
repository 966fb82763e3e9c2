#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/lists/GXListView.h"

#include <cstdint>
#include <string>
#include <vector>

class GXApplianceCategory;

// An appliance's categories, in their preferred order, as the rows of a one-section menu list:
// each row shows the category's name, localised through the store's strings, with the
// provider's text attributes and no side margins.
class GXApplianceCategoryListProvider final : public pf::Object, public GXListViewDataSource {
public:
    GXApplianceCategoryListProvider() = default;

    // Stored by ascending preferred order; nothing is posted (the list is reloaded by its owner).
    void setCategories(std::vector<pf::Ref<GXApplianceCategory>> categories);
    const std::vector<pf::Ref<GXApplianceCategory>>& categories() const { return _categories; }
    void setTextAttributes(pf::Value attributes) { _attributes = std::move(attributes); }
    const pf::Value& textAttributes() const { return _attributes; }

    // As GXApplianceCategoryProvider answers them.
    int32_t defaultCategoryIndex() const;
    int32_t categoryIndexForIdentifier(const std::string& identifier) const;

    std::optional<int32_t> numberOfSectionsInList(GXListView& list) override;
    std::optional<int32_t> listNumberOfRowsInSection(GXListView& list, int32_t section) override;
    // The list has no section headers.
    std::optional<pf::Ref<GXControl>> listSectionHeaderForSection(GXListView& list, int32_t section) override;
    // A new row each time; none outside the list.
    std::optional<pf::Ref<GXControl>> listMenuItemForRowAtIndexPath(GXListView& list,
                                                                   const pf::IndexPath& indexPath) override;

private:
    ~GXApplianceCategoryListProvider() override = default;

    std::vector<pf::Ref<GXApplianceCategory>> _categories;
    pf::Value _attributes;
};
