#pragma once

// Small readers the Up Next, context-menu and Merrow classes share.

#include "platform/base/Value.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace musicmenus {

// The interface sounds of the music menus: "Selection" when an action goes ahead, "Limit" when it
// is refused.
inline constexpr int32_t kSelectionSound = 1;
inline constexpr int32_t kLimitSound = 18;

// A string property, or the empty string.
inline std::string textOf(const KRXDataObject& object, const char* property) {
    pf::Value value = object.valueForProperty(property);
    return value.isString() ? value.stringValue() : std::string();
}

// The data items of a query's results (other elements are left out).
inline std::vector<pf::Ref<KRXDataItem>> itemsOf(const pf::Value& list) {
    std::vector<pf::Ref<KRXDataItem>> items;
    if (!list.isArray()) return items;
    for (const pf::Value& entry : list.arrayValue())
        if (auto item = entry.objectValueAs<KRXDataItem>()) items.push_back(item);
    return items;
}

}  // namespace musicmenus
