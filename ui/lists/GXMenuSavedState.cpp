#include "ui/lists/GXMenuSavedState.h"

#include "platform/base/Date.h"

void GXMenuSavedState::save(const std::string& selection, const std::string& ownerKey,
                            const char* positionKey, pf::Value position,
                            const pf::Value& metadata) {
    if (selection.empty() || ownerKey.empty()) return;
    pf::Value::Dictionary entry{{GXMenuSavedStateSelection, selection},
                                {positionKey, std::move(position)},
                                {GXMenuSavedStateDateKey, pf::Date::now()}};
    if (!metadata.isNull()) entry.emplace(GXMenuSavedStateMetadata, metadata);
    sharedInstance()->setObject(pf::Value(std::move(entry)), ownerKey);
}

void GXMenuSavedState::saveSelection(const std::string& selection, std::optional<int32_t> index,
                                     const std::string& ownerKey, const pf::Value& metadata) {
    if (!index) return;
    save(selection, ownerKey, GXMenuSavedStateSelectionIndex, pf::Value(*index), metadata);
}

void GXMenuSavedState::saveSelectionAtIndexPath(const std::string& selection,
                                                const pf::Ref<pf::IndexPath>& indexPath,
                                                const std::string& ownerKey,
                                                const pf::Value& metadata) {
    if (!indexPath) return;
    save(selection, ownerKey, GXMenuSavedStateSelectionIndexPath,
         pf::Value(indexPath), metadata);
}

void GXMenuSavedState::clearSavedSelectionForOwnerKey(const std::string& ownerKey) {
    if (ownerKey.empty()) return;
    sharedInstance()->removeObjectForKey(ownerKey);
}

pf::Value GXMenuSavedState::selectionInfoForOwnerKey(const std::string& ownerKey) {
    return sharedInstance()->objectForKey(ownerKey);
}

void GXMenuSavedState::setObject(const pf::Value& entry, const std::string& key) {
    if (_enabled) _cachedMenuState[key] = entry;
}

pf::Value GXMenuSavedState::objectForKey(const std::string& key) const {
    if (!_enabled) return {};
    auto found = _cachedMenuState.find(key);
    return found == _cachedMenuState.end() ? pf::Value() : found->second;
}

void GXMenuSavedState::removeObjectForKey(const std::string& key) {
    if (_enabled) _cachedMenuState.erase(key);
}
