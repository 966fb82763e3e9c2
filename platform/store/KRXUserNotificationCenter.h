#pragma once

#include "platform/base/Object.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

class KRXPFUserNotification;

// Told on the main queue of the store service's questions.
class KRXUserNotificationDelegate {
public:
    virtual ~KRXUserNotificationDelegate() = default;
    virtual void userNotificationCenterDidReceivePFNotification(const pf::Ref<KRXPFUserNotification>& notification) = 0;
    virtual void userNotificationCenterDidCancelPFNotification(const pf::Ref<KRXPFUserNotification>& notification) {}
};

// Where the store's service ("lumorastored") posts its questions: a local socket in a private
// folder of the box root. Only processes of the box's own user are heard; a message's own
// "source" is not trusted beyond that.
class KRXUserNotificationCenter final : public pf::Object {
public:
    static constexpr const char* kStoreNotificationSource = "lumorastored";

    static pf::Ref<KRXUserNotificationCenter> sharedCenter();
    // Starts listening (once); the delegate is held weakly.
    bool initializeNotificationCenterWithDelegate(pf::IWeak<KRXUserNotificationDelegate> delegate);
    void stop();
    // The socket's path under the box root.
    static std::string socketPath();

    KRXUserNotificationCenter() = default;

private:
    ~KRXUserNotificationCenter() override;
    void acceptLoop(int listener, int wake);
    void serve(int connection);

    std::mutex _mutex;
    pf::IWeak<KRXUserNotificationDelegate> _delegate;
    std::thread _thread;
    int _wake[2] = {-1, -1};
    std::atomic<bool> _running{false};
};
