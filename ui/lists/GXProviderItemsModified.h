#pragma once

#include "platform/base/Value.h"
#include "platform/foundation/NotificationCenter.h"

#include <cstdint>

// Posted with a provider as object when some of its items changed; the changed ranges, each a
// dictionary of "location" and "length", are under GXProviderNotificationItemRangesKey. Lists
// redraw those rows.
inline constexpr const char* GXProviderItemsModifiedNotification = "GXProviderItemsModifiedNotification";
inline constexpr const char* GXProviderNotificationItemRangesKey = "GXProviderNotificationItemRangesKey";

inline void postProviderItemsModifiedNotificationForRangeObject(int64_t location, int64_t length,
                                                                const pf::Object* provider) {
    pf::Value range = pf::Value::dictionary({{"location", location}, {"length", length}});
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        GXProviderItemsModifiedNotification, provider,
        pf::Value::dictionary({{GXProviderNotificationItemRangesKey, pf::Value::array({range})}}));
}
