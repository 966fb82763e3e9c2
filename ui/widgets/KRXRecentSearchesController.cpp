/*
 * Shows a snapshot of the agent's saved terms as list rows, with the clearing row always at index
 * 0. The list asks this object for its rows, and the row methods pass the stored value to the
 * shared layer factory for the control, title or height. The snapshot is taken on construction and
 * again after clearing, so terms saved in between do not appear.
 */
#include "ui/widgets/KRXRecentSearchesController.h"

#include "platform/foundation/NotificationCenter.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemLayerFactory.h"
#include "ui/lists/GXMenuItemLayerPopulator.h"
#include "ui/widgets/KRXSearchAgent.h"
#include "ui/widgets/KRXSearchController.h"
#include "ui/widgets/KRXSearchTerm.h"

// The agent must not be null, since rebuildRows reads its terms at once. The rows are filled
// before the list gets its data source, and the divider at index 1 parts the clearing row from the
// terms.
KRXRecentSearchesController::KRXRecentSearchesController(pf::Ref<KRXSearchAgent> agent) : _searchAgent(std::move(agent)) {
    rebuildRows();
    list()->setDatasource(pf::IWeak<GXMenuListItemProvider>(this));
    list()->addDividerAtIndexWithLabel(1, std::nullopt);
}

KRXRecentSearchesController::~KRXRecentSearchesController() = default;

pf::Ref<KRXRecentSearchesController> KRXRecentSearchesController::initWithSearchAgent(pf::Ref<KRXSearchAgent> agent) {
    return pf::make<KRXRecentSearchesController>(std::move(agent));
}

void KRXRecentSearchesController::rebuildRows() {
    _recentSearches.clear();
    _recentSearches.emplace_back(
        GXSimpleMenuItem::simpleMenuItemWithTitleTitlePositionMenuItemType(GXLocalizedString("ClearRecentSearchesTitle"), 0, 1));
    for (const auto& term : _searchAgent->savedSearchTerms()) _recentSearches.emplace_back(term);
}

// A row out of range yields a shared empty value instead of reading past the vector. The reference
// to a real row is good only until the next rebuildRows.
const pf::Value& KRXRecentSearchesController::rowObject(int64_t row) const {
    static const pf::Value none;
    return row >= 0 && row < int64_t(_recentSearches.size()) ? _recentSearches[size_t(row)] : none;
}

pf::Ref<GXControl> KRXRecentSearchesController::itemForRow(int64_t row) {
    return GXMenuItemLayerFactory::sharedInstance()->menuItemForObject(rowObject(row));
}

std::optional<std::string> KRXRecentSearchesController::titleForRow(int64_t row) {
    return GXMenuItemLayerFactory::sharedInstance()->titleForObject(rowObject(row));
}

float KRXRecentSearchesController::heightForRow(int64_t row) {
    return GXMenuItemLayerFactory::sharedInstance()->menuItemHeightForObject(rowObject(row));
}

void KRXRecentSearchesController::itemSelected(int64_t row) {
    // Observers of the notification, or the removal from the stack, may release this controller
    // while the method still runs.
    pf::Ref<KRXRecentSearchesController> protectedThis(this);
    if (row == 0) {
        // The agent is cleared first because rebuildRows reads the terms back from it; the list
        // reloads last, once the new rows are in place.
        _searchAgent->clearSavedSearchTerms();
        rebuildRows();
        list()->reload();
        return;
    }
    const std::optional<std::string> term = titleForRow(row);
    if (!term) return;
    // Posted while the controller is still on its stack; it is removed only after the observers
    // have been told.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        KRXRecentSearchTermSelectedNotification, this, pf::Value::dictionary({{KRXSearchAgentSearchTermKey, *term}}));
    if (GXControllerStack* own = stack()) own->removeController(pf::Ref<GXController>(this));
}
