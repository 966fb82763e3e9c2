#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>

namespace pf {

// What the notification centre hands its observers: a name, the object that sent it (held for
// the notification's life) and a user-info dictionary.
class Notification final : public Object {
public:
    Notification(std::string name, Ref<Object> object, Value userInfo = {});
    static Ref<Notification> notificationWithNameObjectUserInfo(std::string name,
                                                                Ref<Object> object,
                                                                Value userInfo = {});

    const std::string& name() const { return _name; }
    Object* object() const { return _object.get(); }
    const Value& userInfo() const { return _userInfo; }

    std::string description() const override;

private:
    ~Notification() override;

    const std::string _name;
    const Ref<Object> _object;
    const Value _userInfo;
};

}  // namespace pf
