#include "accounts/KRXPFUserNotificationCenter.h"

#include "accounts/KRX2StepVerificationOperation.h"
#include "accounts/KRXPFUserNotificationViewController.h"
#include "media/model/GXMediaPlayer.h"
#include "media/model/GXMediaPlayerManagerInterface.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopObserver.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/store/KRXPFUserNotification.h"
#include "platform/store/QVAccount.h"

#include <algorithm>

namespace {

constexpr int64_t kTextEntryType = 1;
constexpr int32_t kPlayerLoading = 2;

std::mutex& sharedLock() {
    static std::mutex lock;
    return lock;
}
pf::Ref<KRXPFUserNotificationCenter>& sharedSlot() {
    static pf::Ref<KRXPFUserNotificationCenter>& center = *new pf::Ref<KRXPFUserNotificationCenter>();
    return center;
}

// A question other than a text entry waits while a video plays: only a player that is loading
// (or no player, or an audio one) lets it through.
bool videoIsPlaying() {
    GXMediaPlayerManagerInterface* players = GXMediaPlayerManagerInterface::shared();
    if (!players) return false;
    pf::Ref<GXMediaPlayer> active = players->activePlayer();
    if (!active || players->activeAudioPlayer()) return false;
    return active->playerState() != kPlayerLoading;
}

pf::IRef<KRXUserNotificationOperation> makeTwoStepOperation(const pf::Ref<KRXPFUserNotification>& notification) {
    auto operation = pf::make<KRX2StepVerificationOperation>();
    operation->setNotification(notification);
    return pf::IRef<KRXUserNotificationOperation>(operation);
}

}  // namespace

KRXPFUserNotificationCenter::KRXPFUserNotificationCenter() {
    pf::Weak<KRXPFUserNotificationCenter> weakThis(this);
    _tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        kKRXStoreAccountActivityNotification, KRXStoreAccountManager::sharedInstance().get(), nullptr,
        [weakThis](pf::Notification*) {
            if (auto self = weakThis.strongRef()) self->_handleAccountActivity();
        }));
}

KRXPFUserNotificationCenter::~KRXPFUserNotificationCenter() {
    for (const auto& token : _tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
    if (_observer) _observer->invalidate();
}

void KRXPFUserNotificationCenter::startUserNotificationCenter() {
    pf::Ref<KRXPFUserNotificationCenter> center;
    {
        std::lock_guard lock(sharedLock());
        if (sharedSlot()) return;
        sharedSlot() = pf::make<KRXPFUserNotificationCenter>();
        center = sharedSlot();
    }
    KRXUserNotificationCenter::sharedCenter()->initializeNotificationCenterWithDelegate(
        pf::IWeak<KRXUserNotificationDelegate>(center));
    registerOwnOperationClasses();
}

void KRXPFUserNotificationCenter::registerOwnOperationClasses() {
    // Payment-card verification (type 0) comes with purchasing; until then it is cancelled.
    registerOperationClasses(nullptr, &makeTwoStepOperation);
}

void KRXPFUserNotificationCenter::registerOperationClasses(
    KRXUserNotificationCenter::OperationClass cardVerificationOperation,
    KRXUserNotificationCenter::OperationClass twoStepOperation) {
    auto platform = KRXUserNotificationCenter::sharedCenter();
    platform->registerOperationClassForFailureType(std::move(cardVerificationOperation),
                                                   KRXUserNotificationCenter::kFailureTypePaymentVerification);
    platform->registerOperationClassForFailureType(std::move(twoStepOperation),
                                                   KRXUserNotificationCenter::kFailureTypeTwoStepVerification);
}

pf::Ref<KRXPFUserNotificationCenter> KRXPFUserNotificationCenter::sharedInstance() {
    std::lock_guard lock(sharedLock());
    return sharedSlot();
}

void KRXPFUserNotificationCenter::resetForTesting() {
    pf::Ref<KRXPFUserNotificationCenter> center = sharedInstance();
    if (!center) return;
    std::lock_guard lock(center->_lock);
    center->_live.clear();
    if (center->_observer) center->_observer->invalidate();
    center->_observer = nullptr;
    center->_transactionIdentifiers.clear();
    center->_firstAvailableTransactionIdentifier = 0;
    center->_autoSubmittedPasswordAccountIdentifier.reset();
    center->_externalHandler = nullptr;
    registerOwnOperationClasses();
}

void KRXPFUserNotificationCenter::setNotificationHandler(
    pf::IRef<KRXUserNotificationDelegate> handler, KRXUserNotificationCenter::OperationClass cardVerificationOperation,
    KRXUserNotificationCenter::OperationClass twoStepOperation) {
    const bool installed = bool(handler);
    {
        std::lock_guard lock(_lock);
        _externalHandler = std::move(handler);
    }
    if (installed)
        registerOperationClasses(std::move(cardVerificationOperation), std::move(twoStepOperation));
    else
        registerOwnOperationClasses();
}

std::vector<pf::Ref<KRXPFUserNotificationViewController>> KRXPFUserNotificationCenter::liveViewControllers() const {
    std::lock_guard lock(_lock);
    return _live;
}

void KRXPFUserNotificationCenter::userNotificationCenterDidReceivePFNotification(
    const pf::Ref<KRXPFUserNotification>& notification) {
    if (!notification) return;
    pf::Ref<KRXPFUserNotificationCenter> protectedThis(this);
    bool cancel = true;
    // The sending process was checked by the platform centre (same user); the name is a filter.
    if (notification->notificationSource() == KRXUserNotificationCenter::kStoreNotificationSource) {
        pf::IRef<KRXUserNotificationDelegate> handler;
        {
            std::lock_guard lock(_lock);
            handler = _externalHandler;
        }
        if (handler) {
            handler->userNotificationCenterDidReceivePFNotification(notification);
            return;
        }
        cancel = notification->notificationType() != kTextEntryType && videoIsPlaying();
    }
    for (const auto& controller : liveViewControllers()) {
        if (controller->notification()->token() == notification->token()) {
            controller->update();
            return;
        }
    }
    if (cancel) {
        notification->cancel();
        return;
    }
    auto controller = pf::make<KRXPFUserNotificationViewController>(notification, pf::Weak<KRXPFUserNotificationCenter>(this));
    bool needsObserver = false;
    {
        std::lock_guard lock(_lock);
        if (!_transactionIdentifiers.empty()) controller->setPasswordAutofillRequiresOneClick(true);
        _live.push_back(controller);
        needsObserver = !_observer;
        if (needsObserver) {
            pf::Weak<KRXPFUserNotificationCenter> weakThis(this);
            _observer = pf::make<pf::RunLoopObserver>(pf::RunLoopObserver::BeforeWaiting, true, [weakThis](uint32_t) {
                if (auto self = weakThis.strongRef()) self->wakeAll();
            });
        }
    }
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &KRXPFUserNotificationCenter::_userNotificationDone, KRXUserNotificationDoneNotification, controller.get());
    if (needsObserver) pf::RunLoop::current()->addObserver(_observer.get(), pf::kRunLoopCommonModes);
}

void KRXPFUserNotificationCenter::wakeAll() {
    // A wake-up may answer and so leave the list; each runs on its own copy.
    for (const auto& controller : liveViewControllers()) controller->wakeup();
}

void KRXPFUserNotificationCenter::userNotificationCenterDidCancelPFNotification(
    const pf::Ref<KRXPFUserNotification>& notification) {
    if (!notification) return;
    pf::IRef<KRXUserNotificationDelegate> handler;
    {
        std::lock_guard lock(_lock);
        handler = _externalHandler;
    }
    if (handler) {
        handler->userNotificationCenterDidCancelPFNotification(notification);
        return;
    }
    for (const auto& controller : liveViewControllers())
        if (controller->notification()->token() == notification->token()) controller->cancel();
}

void KRXPFUserNotificationCenter::_userNotificationDone(pf::Notification* notification) {
    auto* controller = dynamic_cast<KRXPFUserNotificationViewController*>(notification->object());
    if (!controller) return;
    pf::Ref<KRXPFUserNotificationViewController> protectedController(controller);
    pf::NotificationCenter::defaultCenter()->removeObserverNameObject(this, KRXUserNotificationDoneNotification, controller);
    pf::Ref<pf::RunLoopObserver> dropped;
    {
        std::lock_guard lock(_lock);
        std::erase_if(_live, [controller](const auto& live) { return live.get() == controller; });
        if (_live.empty()) dropped = std::move(_observer);
    }
    if (dropped) dropped->invalidate();
}

int64_t KRXPFUserNotificationCenter::beginPurchaseTransaction() {
    std::lock_guard lock(_lock);
    uint32_t taken = _firstAvailableTransactionIdentifier;
    _transactionIdentifiers.insert(taken);
    while (_transactionIdentifiers.count(_firstAvailableTransactionIdentifier)) ++_firstAvailableTransactionIdentifier;
    return taken;
}

void KRXPFUserNotificationCenter::commitPurchaseTransaction(const pf::Value& transaction) {
    if (!transaction.isInteger() || transaction.intValue() < 0 || transaction.intValue() > int64_t(UINT32_MAX)) return;
    const auto identifier = uint32_t(transaction.intValue());
    std::lock_guard lock(_lock);
    if (!_transactionIdentifiers.erase(identifier)) return;
    _firstAvailableTransactionIdentifier = std::min(_firstAvailableTransactionIdentifier, identifier);
}

void KRXPFUserNotificationCenter::_handleAccountActivity() {
    pf::Ref<QVAccount> active = KRXStoreAccountManager::sharedInstance()->activeAccount();
    if (!active || !active->isStrongTokenValid()) return;
    std::lock_guard lock(_lock);
    if (_autoSubmittedPasswordAccountIdentifier == active->uniqueIdentifier()) _autoSubmittedPasswordAccountIdentifier.reset();
}

bool KRXPFUserNotificationCenter::_notificationViewControllerShouldAutoSubmitPasswordForAccount(
    KRXPFUserNotificationViewController&, const QVAccount& account) {
    std::lock_guard lock(_lock);
    return !_autoSubmittedPasswordAccountIdentifier || *_autoSubmittedPasswordAccountIdentifier != account.uniqueIdentifier();
}

void KRXPFUserNotificationCenter::_notificationViewControllerWillAutoSubmitPasswordForAccount(
    KRXPFUserNotificationViewController&, const QVAccount& account) {
    std::lock_guard lock(_lock);
    _autoSubmittedPasswordAccountIdentifier = account.uniqueIdentifier();
}
