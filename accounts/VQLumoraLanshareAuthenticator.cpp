#include "accounts/VQLumoraLanshareAuthenticator.h"

#include "accounts/GXAccount.h"
#include "accounts/GXUserPasswordAuthenticationResources.h"
#include "accounts/KRXLanshareEnablingInterface.h"
#include "accounts/KRXSharedCredentialsAuthenticationController.h"
#include "accounts/VQLumoraLanshareAccount.h"
#include "accounts/VQLumoraStoreAuthenticator.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"

VQLumoraLanshareAuthenticator::VQLumoraLanshareAuthenticator(pf::Ref<GXAccount> account,
                                                             pf::Ref<GXUserPasswordAuthenticator> storeAuthenticator)
    : KRXSharedCredentialsAuthenticator(std::move(account), std::move(storeAuthenticator)) {}

VQLumoraLanshareAuthenticator::~VQLumoraLanshareAuthenticator() { stopObserving(); }

void VQLumoraLanshareAuthenticator::setSharedCredentials() {
    if (auto store = pf::dynamicCast<VQLumoraStoreAuthenticator>(sharedAuthenticator())) store->setOneClick(true);
    KRXSharedCredentialsAuthenticator::setSharedCredentials();
}

pf::Ref<GXAuthenticationController> VQLumoraLanshareAuthenticator::_makeAuthenticationController() {
    pf::IRef<GXAuthenticationResources> texts = resources();
    if (!texts) texts = pf::IRef<GXAuthenticationResources>(pf::make<KRXLanshareAuthenticationResources>());
    return pf::make<KRXSharedCredentialsAuthenticationController>(pf::Ref<GXUserPasswordAuthenticator>(this), texts);
}

void VQLumoraLanshareAuthenticator::_sendAuthenticationRequest() {
    KRXLanshareEnablingInterface* lanshare = KRXLanshareEnablingInterface::shared();
    if (!lanshare) {
        _handleAuthenticationFailedWithError(nullptr);
        return;
    }
    stopObserving();
    pf::Weak<VQLumoraLanshareAuthenticator> weakThis(this);
    pf::Ref<pf::Object> observer = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        LNSGroupIDRequestFinishedNotification, nullptr, nullptr, [weakThis](pf::Notification* notification) {
            if (auto self = weakThis.strongRef()) self->_lanshareAuthenticationFinished(notification);
        });
    {
        std::lock_guard lock(_observerLock);
        _observer = observer;
    }
    lanshare->enableLanshareWithAccountNameAndPassword(user(), password().value_or(std::string()));
}

void VQLumoraLanshareAuthenticator::_lanshareAuthenticationFinished(pf::Notification* notification) {
    pf::Ref<VQLumoraLanshareAuthenticator> protectedThis(this);
    stopObserving();
    KRXLanshareEnablingInterface* lanshare = KRXLanshareEnablingInterface::shared();
    if (!lanshare || !lanshare->lnsGroupID()) {
        _handleAuthenticationFailedWithError(nullptr);
        return;
    }
    bool isZVA2 = notification && notification->userInfo()["isZVA2Account"].boolValue();
    if (pf::Ref<GXAccount> own = account()) own->setMetadataValueForKey(pf::Value(int64_t(isZVA2 ? 1 : 0)), GXAccountIsZVA2);
    _handleAuthenticationSucceeded();
}

bool VQLumoraLanshareAuthenticator::shouldResetPasswordOnAuthenticationError(const pf::Error* error) {
    return error && error->code() == -5000;
}

void VQLumoraLanshareAuthenticator::stopObserving() {
    pf::Ref<pf::Object> observer;
    {
        std::lock_guard lock(_observerLock);
        observer = std::move(_observer);
    }
    if (observer) pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
}
