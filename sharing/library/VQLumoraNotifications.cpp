#include "sharing/library/VQLumoraNotifications.h"

#include "platform/foundation/Notification.h"

pf::Value VQLumoraNotificationObject::valueOfNotification(const pf::Notification* notification) {
    if (!notification) return {};
    auto* object = dynamic_cast<const VQLumoraNotificationObject*>(notification->object());
    return object ? object->value() : pf::Value();
}
