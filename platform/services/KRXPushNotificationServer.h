#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

class KRXPushNotificationListener;

// The box's push notification endpoint. Services listen for topics; a message delivered for a
// topic reaches each of its listeners on the main thread. The two tokens (production and
// development) that services hand to their servers are random, made once per box and kept in
// the keychain. No transport is built in: whatever receives pushes (and the tests) calls
// deliverMessageForTopicUserInfo(). Any thread.
class KRXPushNotificationServer final : public pf::Object {
public:
    static pf::Ref<KRXPushNotificationServer> sharedInstance();

    KRXPushNotificationServer() = default;

    // `qaEnvironment`: the shell's QA flag; messages are delivered only while started.
    void start(bool qaEnvironment);
    void stop();
    bool isRunning() const;
    bool isQAEnvironment() const;

    // Listeners are held weakly; a listener may listen to several topics.
    void addListenerForTopic(const pf::IWeak<KRXPushNotificationListener>& listener, const std::string& topic);
    // Removes the listener from every topic.
    void removeListener(const KRXPushNotificationListener* listener);
    std::vector<std::string> topicsForListener(const KRXPushNotificationListener* listener) const;

    // 64 lower-case hex digits each; "" when the keychain cannot keep them.
    std::string publicToken();
    std::string devToken();

    // Queues the message for the topic's listeners on the main thread. False when the server is
    // stopped or nobody listens to the topic.
    bool deliverMessageForTopicUserInfo(const std::string& topic, const pf::Value& userInfo);

private:
    ~KRXPushNotificationServer() override = default;

    struct Entry {
        pf::IWeak<KRXPushNotificationListener> listener;
        const KRXPushNotificationListener* key;
        std::string topic;
    };

    std::string tokenNamed(const char* account);

    mutable std::mutex _mutex;
    std::vector<Entry> _entries;
    bool _running = false;
    bool _qa = false;
};
