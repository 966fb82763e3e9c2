#pragma once

#include "platform/base/Value.h"

#include <string>

class KRXPushNotificationServer;

// Told by the push server of messages for the topics it listens to, on the main thread.
class KRXPushNotificationListener {
public:
    virtual ~KRXPushNotificationListener() = default;

    virtual void pushNotificationServerDidReceiveMessageForTopicUserInfo(KRXPushNotificationServer* server,
                                                                        const std::string& topic,
                                                                        const pf::Value& userInfo) = 0;
    virtual void pushNotificationServerTokenDidChange(KRXPushNotificationServer* server) {}
};
