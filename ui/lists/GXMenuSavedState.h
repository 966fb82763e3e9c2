#pragma once

#include "platform/base/IndexPath.h"
#include "platform/base/Value.h"
#include "ui/core/foundation/GXSingleton.h"

#include <optional>
#include <string>


inline constexpr const char* GXMenuSavedStateSelection = "GXMenuSavedStateSelection";
inline constexpr const char* GXMenuSavedStateSelectionIndex = "GXMenuSavedStateSelectionIndex";
inline constexpr const char* GXMenuSavedStateSelectionIndexPath =
    "GXMenuSavedStateSelectionIndexPath";
inline constexpr const char* GXMenuSavedStateDateKey = "GXMenuSavedStateDateKey";
inline constexpr const char* GXMenuSavedStateMetadata = "GXMenuSavedStateMetadata";

// Which item each list, grid or shelf had selected, kept for the life of the process so that a
// screen shown again comes back on the row the user left. Entries are dictionaries under the
// keys above, one per owner key (usually the control's identifier). Main thread only.
class GXMenuSavedState final : public GXSingleton<GXMenuSavedState> {
public:
    explicit GXMenuSavedState(SingletonKey) {}

    // An empty selection (an item without identity), an empty owner key or a missing index
    // leaves any existing entry alone; callers that want to forget call the clear operation.
    static void saveSelection(const std::string& selection, std::optional<int32_t> index,
                              const std::string& ownerKey, const pf::Value& metadata = {});
    static void saveSelectionAtIndexPath(const std::string& selection,
                                         const pf::Ref<pf::IndexPath>& indexPath,
                                         const std::string& ownerKey, const pf::Value& metadata = {});
    static void clearSavedSelectionForOwnerKey(const std::string& ownerKey);
    // The owner key's entry, or null.
    static pf::Value selectionInfoForOwnerKey(const std::string& ownerKey);

    // While disabled, stores and removals are ignored and lookups answer null; the entries
    // stay and answer again once enabled.
    void setObject(const pf::Value& entry, const std::string& key);
    pf::Value objectForKey(const std::string& key) const;
    void removeObjectForKey(const std::string& key);
    // Empties the store, enabled or not.
    void purge() { _cachedMenuState.clear(); }

    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled) { _enabled = enabled; }

private:
    ~GXMenuSavedState() override = default;

    static void save(const std::string& selection, const std::string& ownerKey,
                     const char* positionKey, pf::Value position, const pf::Value& metadata);

    pf::Value::Dictionary _cachedMenuState;
    bool _enabled = true;
};
