#include "Duzuraz/DuzurazServices.h"

#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazNotifications.h"
#include "Duzuraz/DuzurazPlaybackManager.h"
#include "Duzuraz/HttpCookieManager.h"
#include "Duzuraz/PeriodicWorkerThread.h"

void DuzurazServices::loginRequired() { Duzuraz::sharedInstance()->loginRequiredAsync(); }

void DuzurazServices::upgradeCustomerBoundCookiesToDoubleBound() {
    Duzuraz::sharedInstance()->upgradeCustomerBoundCookiesToDoubleBound();
}

std::optional<std::string> DuzurazServices::cookieValue(const std::string& name) {
    return HttpCookieManager::sharedInstance()->valueForKey(name);
}

void DuzurazServices::deleteCookie(const std::string& name) { HttpCookieManager::sharedInstance()->deleteCookie(name); }

void DuzurazServices::deleteAllCookies() { HttpCookieManager::sharedInstance()->deleteAllCookies(); }

void DuzurazServices::setActivationTokensFromHttpCookies() {
    Duzuraz::sharedInstance()->setActivationTokensFromHttpCookies();
}

std::optional<std::string> DuzurazServices::fetchUserId() {
    return Duzuraz::sharedInstance()->fetchUserIdError(false, nullptr);
}

std::optional<std::vector<std::string>> DuzurazServices::fetchPreferredLanguages() {
    return Duzuraz::sharedInstance()->fetchPreferredLanguagesError(false, nullptr);
}

void DuzurazServices::scheduleReconfigure() { Duzuraz::sharedInstance()->scheduleReconfigure(); }

void DuzurazServices::startPeriodicWorker(double interval) {
    pf::Ref<Duzuraz> facade = Duzuraz::sharedInstance();
    pf::Ref<PeriodicWorkerThread> worker = facade->periodicWorkerThread();
    if (!worker || worker->isCancelled()) {
        worker = pf::make<PeriodicWorkerThread>(interval);
        facade->setPeriodicWorkerThread(worker);
    }
    worker->setInterval(interval);
    worker->setEnabled(true);
    worker->start();
}

void DuzurazServices::cancelPeriodicWorker() {
    if (pf::Ref<PeriodicWorkerThread> worker = Duzuraz::sharedInstance()->periodicWorkerThread()) worker->cancel();
}

int DuzurazServices::playbackState() { return DuzurazPlaybackManager::sharedInstance()->state(); }

void DuzurazServices::setMediaControl(std::shared_ptr<duzuraz::mediacontrol::IMediaControl> mediaControl) {
    DuzurazPlaybackManager::sharedInstance()->setMediaControl(std::move(mediaControl));
}

void DuzurazServices::mediaDidHandleZadoError(const pf::Value& event) {
    DuzurazPlaybackManager::sharedInstance()->mediaDidHandleZadoError(event);
}

void DuzurazServices::mediaDidFailOpen(const pf::Value& event) {
    DuzurazPlaybackManager::sharedInstance()->mediaDidFailOpen(event);
}

pf::Value DuzurazServices::reportableActionId() {
    const pf::Value id = DuzurazPlaybackManager::sharedInstance()->reportableActionId();
    return id.isDictionary() ? id : pf::Value::dictionary();
}
