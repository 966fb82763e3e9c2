#include "platform/foundation/Notification.h"

#include <utility>

namespace pf {

Notification::Notification(std::string name, Ref<Object> object, Value userInfo)
    : _name(std::move(name)), _object(std::move(object)), _userInfo(std::move(userInfo)) {}

Notification::~Notification() = default;

Ref<Notification> Notification::notificationWithNameObjectUserInfo(std::string name,
                                                                   Ref<Object> object,
                                                                   Value userInfo) {
    return make<Notification>(std::move(name), std::move(object), std::move(userInfo));
}

std::string Notification::description() const {
    std::string text = "<Notification " + _name;
    if (_object) text += " object " + _object->description();
    if (!_userInfo.isNull()) text += " userInfo " + _userInfo.description();
    return text + ">";
}

}  // namespace pf
