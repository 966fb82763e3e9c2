/*
 * Runs the sign-in as up to two facade requests whose results come back as notifications.
 * _sendAuthenticationRequest asks whether a login is required; _loginRequiredFinished then either
 * reports success or sends the credentials, and _loginFinished reports how that went. Each request
 * has its own pair of success and failure notifications, observed just before the call and dropped
 * once a result is handled on the main thread.
 */
#include "Duzuraz/KRXCarrowAuthenticator.h"

#include "Duzuraz/DuzurazNotifications.h"
#include "Duzuraz/KRXCarrowAuthenticationResources.h"
#include "Duzuraz/KRXCarrowFacadeCalls.h"
#include "Duzuraz/KRXCarrowMainThread.h"
#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXDefaultAuthenticationManager.h"
#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Thread.h"

#include <initializer_list>

namespace {

constexpr const char* kCarrowErrorDomain = "CarrowErrorDomain";

// The facade's failure under "error" as the channel's error: same code, same user information,
// so the sign-in screen shows the facade's message.
pf::Ref<pf::Error> channelError(const pf::Notification& notification) {
    pf::Ref<pf::Error> facade = notification.userInfo()[DuzurazNotificationUserInfoError].objectValueAs<pf::Error>();
    // A failure notification without an error object still yields a non-null error, with code 0
    // and empty user information.
    if (!facade) return pf::Error::errorWithDomainCodeUserInfo(kCarrowErrorDomain, 0, pf::Value::dictionary());
    return pf::Error::errorWithDomainCodeUserInfo(kCarrowErrorDomain, facade->code(), facade->userInfo());
}

}  // namespace

pf::Ref<GXDefaultAuthenticationManager> KRXCarrowAuthenticator::makeManager() {
    return pf::make<GXDefaultAuthenticationManager>(GXAccountType::carrow(), [](const pf::Ref<GXAccount>& account) {
        auto authenticator = pf::make<KRXCarrowAuthenticator>(account);
        authenticator->setResources(pf::IRef<GXAuthenticationResources>(KRXCarrowAuthenticationResources::resources()));
        return pf::Ref<GXAuthenticator>(authenticator);
    });
}

KRXCarrowAuthenticator::KRXCarrowAuthenticator(pf::Ref<GXAccount> account) : GXUserPasswordAuthenticator(std::move(account)) {}

// Drops whatever is still observed when the authenticator goes away between a request and its
// result.
KRXCarrowAuthenticator::~KRXCarrowAuthenticator() { pf::NotificationCenter::defaultCenter()->removeObserver(this); }

void KRXCarrowAuthenticator::_sendAuthenticationRequest() {
    auto center = pf::NotificationCenter::defaultCenter();
    // Observing starts before the facade is called, so a result posted during the call itself is
    // not missed. The null object accepts the notification from any sender.
    for (const char* name : {DuzurazDidLoginRequiredNotification, DuzurazDidFailLoginRequiredNotification})
        center->addObserverSelectorNameObject(this, &KRXCarrowAuthenticator::_loginRequiredFinished, name, nullptr);
    KRXCarrowFacadeCalls::shared()->loginRequired();
}

void KRXCarrowAuthenticator::_loginRequiredFinished(pf::Notification* notification) {
    // Off the main thread this call has only re-sent itself, so nothing below may run yet.
    if (!KRXCarrowIsOnMainThread(this, &KRXCarrowAuthenticator::_loginRequiredFinished, notification)) return;
    auto center = pf::NotificationCenter::defaultCenter();
    // Both names are dropped whichever one arrived, so a later login check made by someone else
    // does not restart this sign-in.
    for (const char* name : {DuzurazDidLoginRequiredNotification, DuzurazDidFailLoginRequiredNotification})
        center->removeObserverNameObject(this, name, nullptr);
    if (notification->name() == DuzurazDidFailLoginRequiredNotification) {
        _handleAuthenticationFailedWithError(channelError(*notification));
        return;
    }
    const pf::Value required = notification->userInfo()[DuzurazNotificationUserInfoRequired];
    // Only a value that is present and differs from 1 skips the login: 0 succeeds at once, while 1
    // or a missing value goes on to send the credentials.
    if (!required.isNull() && required.intValue() != 1) {
        _handleAuthenticationSucceeded();
        return;
    }
    for (const char* name : {DuzurazDidLoginNotification, DuzurazDidFailLoginNotification})
        center->addObserverSelectorNameObject(this, &KRXCarrowAuthenticator::_loginFinished, name, nullptr);
    // An account without a password sends an empty one, leaving the refusal or acceptance to the
    // facade's answer.
    KRXCarrowFacadeCalls::shared()->login(user(), password().value_or(""));
}

void KRXCarrowAuthenticator::_loginFinished(pf::Notification* notification) {
    if (!KRXCarrowIsOnMainThread(this, &KRXCarrowAuthenticator::_loginFinished, notification)) return;
    auto center = pf::NotificationCenter::defaultCenter();
    for (const char* name : {DuzurazDidLoginNotification, DuzurazDidFailLoginNotification})
        center->removeObserverNameObject(this, name, nullptr);
    if (notification->name() == DuzurazDidFailLoginNotification) {
        _handleAuthenticationFailedWithError(channelError(*notification));
        return;
    }
    _handleAuthenticationSucceeded();
}

void KRXCarrowAuthenticator::_cleanupAuthentication() {
    pf::Ref<GXAccount> signedIn = account();
    // An account whose options were not set leaves the service's session alone.
    if (signedIn && signedIn->accountOptionsSet()) _logout();
}

void KRXCarrowAuthenticator::_logout() { KRXCarrowFacadeCalls::shared()->logout(); }
