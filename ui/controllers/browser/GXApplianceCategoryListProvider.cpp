/*
 * Feeds a one-section menu list from a sorted copy of the categories, sharing its ordering and
 * lookups with GXApplianceCategoryProvider. Row numbers are positions in the sorted list, so
 * indices from the lookups can be used as rows directly.
 */
#include "ui/controllers/browser/GXApplianceCategoryListProvider.h"

#include "platform/base/IndexPath.h"
#include "ui/controllers/browser/GXApplianceCategoryProvider.h"
#include "ui/core/appliances/GXApplianceCategory.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/widgets/KRXImageUtilities.h"

void GXApplianceCategoryListProvider::setCategories(std::vector<pf::Ref<GXApplianceCategory>> categories) {
    // Sorting comes before the move, as the parameter is left without its contents afterwards.
    GXApplianceCategoryProvider::sortByPreferredOrder(categories);
    _categories = std::move(categories);
}

int32_t GXApplianceCategoryListProvider::defaultCategoryIndex() const {
    return GXApplianceCategoryProvider::defaultIndexOf(_categories);
}

int32_t GXApplianceCategoryListProvider::categoryIndexForIdentifier(const std::string& identifier) const {
    return GXApplianceCategoryProvider::indexOfIdentifier(_categories, identifier);
}

std::optional<int32_t> GXApplianceCategoryListProvider::numberOfSectionsInList(GXListView&) { return 1; }

std::optional<int32_t> GXApplianceCategoryListProvider::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return section == 0 ? static_cast<int32_t>(_categories.size()) : 0;
}

std::optional<pf::Ref<GXControl>> GXApplianceCategoryListProvider::listSectionHeaderForSection(GXListView&, int32_t) {
    // This is an engaged optional holding a null reference, which differs from the std::nullopt
    // given for rows out of range.
    return pf::Ref<GXControl>();
}

std::optional<pf::Ref<GXControl>> GXApplianceCategoryListProvider::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& indexPath) {
    int32_t row = indexPath.row();
    // With three categories, rows 0 to 2 of section 0 pass; the check keeps the unchecked vector
    // access below in range.
    if (indexPath.section() != 0 || row < 0 || row >= static_cast<int32_t>(_categories.size())) return std::nullopt;
    auto item = GXMenuItem::control();
    std::optional<std::string> name = _categories[static_cast<size_t>(row)]->name();
    // Only an existing name is localised; a category without one passes std::nullopt as its text.
    item->setTextWithAttributes(name ? std::optional<std::string>(localizedStoreString(*name)) : std::nullopt,
                                _attributes);
    item->setLeftMargin(0);
    item->setRightMargin(0);
    return pf::Ref<GXControl>(item);
}
