#pragma once

#include "platform/base/Object.h"

#include <atomic>
#include <functional>
#include <map>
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

// Resolves a failure the store's service reports instead of a plain question (type 0 a payment
// card's security code, type 1 a two-step code). It answers through its notification, once.
class KRXUserNotificationOperation {
public:
    virtual ~KRXUserNotificationOperation() = default;
    virtual void start() = 0;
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

    static constexpr int64_t kFailureTypePaymentVerification = 0;
    static constexpr int64_t kFailureTypeTwoStepVerification = 1;
    // Makes the operation that resolves one reported failure; null makes none.
    using OperationClass =
        std::function<pf::IRef<KRXUserNotificationOperation>(const pf::Ref<KRXPFUserNotification>& notification)>;
    // A message with a "failureType" runs, on the main queue, the operation registered for that
    // type instead of going to the delegate; with none registered it is cancelled. A null class
    // removes the registration.
    void registerOperationClassForFailureType(OperationClass operationClass, int64_t failureType);

    KRXUserNotificationCenter() = default;

private:
    ~KRXUserNotificationCenter() override;
    void acceptLoop(int listener, int wake);
    void serve(int connection);
    void deliver(const pf::Ref<KRXPFUserNotification>& notification);

    std::mutex _mutex;
    pf::IWeak<KRXUserNotificationDelegate> _delegate;
    std::map<int64_t, OperationClass> _operationClasses;
    std::thread _thread;
    int _wake[2] = {-1, -1};
    std::atomic<bool> _running{false};
};
