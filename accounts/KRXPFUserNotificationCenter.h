#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/store/KRXUserNotificationCenter.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

class KRXPFUserNotificationViewController;
class QVAccount;
namespace pf {
class Notification;
class RunLoopObserver;
}

// Shows the questions of the store's service (sign in, a password, a confirmation, a code) as the
// shell's own dialogs: one view controller per question, woken on every pass of the main loop,
// which shows the dialog and sends the one answer back. It also knows whether a purchase is in
// progress (then only one-click accounts have their password filled in) and fills a remembered
// password in once per account until that account signs in again.
class KRXPFUserNotificationCenter final : public pf::Object, public KRXUserNotificationDelegate {
public:
    // Once per process (later calls do nothing): the shared centre becomes the platform centre's
    // delegate, with the two-step verification registered for its failure type 1.
    static void startUserNotificationCenter();
    // Null before the start.
    static pf::Ref<KRXPFUserNotificationCenter> sharedInstance();

    // With a handler, store questions go to it instead of being shown, and the failures the
    // service reports run the two given operations (a card's security code, a two-step code);
    // null takes the handler away and brings the box's own operations back.
    void setNotificationHandler(pf::IRef<KRXUserNotificationDelegate> handler,
                                KRXUserNotificationCenter::OperationClass cardVerificationOperation,
                                KRXUserNotificationCenter::OperationClass twoStepOperation);

    void userNotificationCenterDidReceivePFNotification(const pf::Ref<KRXPFUserNotification>& notification) override;
    void userNotificationCenterDidCancelPFNotification(const pf::Ref<KRXPFUserNotification>& notification) override;

    // Any thread.
    int64_t beginPurchaseTransaction();
    // Ignored unless it is a number.
    void commitPurchaseTransaction(const pf::Value& transaction);

    void _handleAccountActivity();
    bool _notificationViewControllerShouldAutoSubmitPasswordForAccount(KRXPFUserNotificationViewController& controller,
                                                                       const QVAccount& account);
    void _notificationViewControllerWillAutoSubmitPasswordForAccount(KRXPFUserNotificationViewController& controller,
                                                                     const QVAccount& account);

    // The questions being shown or waiting to be.
    std::vector<pf::Ref<KRXPFUserNotificationViewController>> liveViewControllers() const;

    KRXPFUserNotificationCenter();

    // Tests only: forgets the shared centre's questions, transactions and filled-in account.
    static void resetForTesting();

private:
    ~KRXPFUserNotificationCenter() override;
    static void registerOwnOperationClasses();
    static void registerOperationClasses(KRXUserNotificationCenter::OperationClass cardVerificationOperation,
                                         KRXUserNotificationCenter::OperationClass twoStepOperation);
    void _userNotificationDone(pf::Notification* notification);
    void wakeAll();

    mutable std::mutex _lock;
    pf::IRef<KRXUserNotificationDelegate> _externalHandler;
    std::set<uint32_t> _transactionIdentifiers;
    uint32_t _firstAvailableTransactionIdentifier = 0;
    std::optional<int64_t> _autoSubmittedPasswordAccountIdentifier;
    std::vector<pf::Ref<KRXPFUserNotificationViewController>> _live;
    pf::Ref<pf::RunLoopObserver> _observer;
    std::vector<pf::Ref<pf::Object>> _tokens;
};
