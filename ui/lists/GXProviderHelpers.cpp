/*
 * Packs index ranges into the userInfo of a notification and unpacks them on the receiving side.
 * The posting functions go through the default notification center with the provider as object,
 * and providerRanges reads back the same key and dictionary fields, so both sides must change
 * together.
 */
#include "ui/lists/GXProviderHelpers.h"

#include "platform/base/Value.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/core/controls/GXProvider.h"

void postProviderItemsModifiedNotificationForRangeObject(GXIndexRange range, const pf::Object* provider) {
    postProviderItemsModifiedNotificationForRangesObject(std::vector<GXIndexRange>{range}, provider);
}

void postProviderItemsModifiedNotificationForRangesObject(const std::optional<std::vector<GXIndexRange>>& ranges,
                                                          const pf::Object* provider) {
    pf::Value userInfo = pf::Value::dictionary();
    // No ranges leaves the key out, and providerRanges then returns no value. An empty vector
    // still writes an empty array, which reads back as an empty list, so a receiver can tell the
    // two apart.
    if (ranges) {
        pf::Value array = pf::Value::array();
        for (const GXIndexRange& range : *ranges)
            array.append(pf::Value::dictionary({{"location", uint64_t(range.location)},
                                                {"length", uint64_t(range.length)}}));
        userInfo.setObjectForKey(array, GXProviderNotificationItemRangesKey);
    }
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(GXProviderItemsModifiedNotification,
                                                                               provider, userInfo);
}

void postProviderTitleChangedNotificationFrom(const pf::Object* provider) {
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXProviderTitleChangedNotification, provider);
}

std::optional<std::vector<GXIndexRange>> providerRanges(const pf::Notification* notification) {
    if (!notification) return std::nullopt;
    const pf::Value& value = notification->userInfo()[GXProviderNotificationItemRangesKey];
    if (!value.isArray()) return std::nullopt;
    std::vector<GXIndexRange> ranges;
    for (size_t i = 0; i < value.count(); ++i) {
        int64_t location = value[i]["location"].intValue(), length = value[i]["length"].intValue();
        // A range with a negative part is dropped and the rest are kept, so the result can be
        // shorter than the array sent.
        if (location < 0 || length < 0) continue;
        ranges.push_back({size_t(uint32_t(location)), size_t(uint32_t(length))});
    }
    return ranges;
}
