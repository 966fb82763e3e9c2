/*
 * Tries to set the system country once per object, from the store front's country code. If the
 * code is already there it is applied at once; otherwise a store-front notification and a timeout
 * race, and whichever comes first ends the wait. Every outcome removes the wait screen, even when
 * no country could be set. A stored preference records success, so that later attempts skip the
 * work.
 */
#include "system/setup/HNLocaleSetupController.h"

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXStoreFront.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXTextWithSpinnerController.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

namespace {

pf::Ref<KRXPreferences> shellPreferences() {
    return KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain);
}

}  // namespace

// The wait screen exists from the start, so a driver can fetch it before or after starting the
// attempt; after an immediate answer it gets null.
HNLocaleSetupController::HNLocaleSetupController()
    : _spinner(pf::make<GXTextWithSpinnerController>(GXLocalizedString("LocaleWaitTitleOOB"),
                                                     GXLocalizedString("LocaleWaitTextOOB"))) {}

// Without this a screen still on the stack would stay up with nothing left to remove it.
HNLocaleSetupController::~HNLocaleSetupController() {
    _stopWaiting();
    _removeSpinner();
}

void HNLocaleSetupController::autosetLocale() {
    // The flag is never cleared, so another attempt needs a new object.
    if (_tryingToAutoset) return;
    _tryingToAutoset = true;
    if (shellPreferences()->boolForKeyDefaultValue(kHNLocaleHasBeenSetKey, false)) {
        _KRXLog(3, kKRXSystemLog, "LocaleSetup/locale has already been set. Spinner will not be displayed");
        _removeSpinner();
        return;
    }
    std::string country = KRXStoreFront::sharedInstance()->countryCode();
    if (!country.empty()) {
        // The wait screen goes even if the code is refused, since waiting longer would not help.
        _setCountry(country);
        _removeSpinner();
        return;
    }
    // Both callbacks hold the object weakly, so a pending wait does not keep it alive.
    pf::Weak<HNLocaleSetupController> weakThis(this);
    _storeFrontObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        KRXStoreFrontDidChangeNotification, nullptr, pf::DispatchQueue::main(), [weakThis](pf::Notification* n) {
            if (auto strong = weakThis.strongRef()) strong->_storeLocationChanged(n);
        });
    // Monotonic: the network that just came up may set the wall clock.
    _timeout = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
        kStoreFrontTimeout, false, [weakThis](pf::Timer* timer) {
            if (auto strong = weakThis.strongRef()) strong->_storeChangedTimeout(timer);
        });
}

void HNLocaleSetupController::_storeLocationChanged(pf::Notification*) { _checkStoreFrontAndRemoveSpinner(); }

void HNLocaleSetupController::_storeChangedTimeout(pf::Timer*) { _checkStoreFrontAndRemoveSpinner(); }

// Shared end of the wait for notification and timeout. The code is read again here, and a
// notification that arrives while it is still empty ends the wait as well, with the country left
// unset.
void HNLocaleSetupController::_checkStoreFrontAndRemoveSpinner() {
    // Stopped first, so the losing callback cannot run this a second time.
    _stopWaiting();
    std::string country = KRXStoreFront::sharedInstance()->countryCode();
    if (!country.empty()) _setCountry(country);
    _removeSpinner();
}

// May be called when nothing is pending, as the destructor does after an immediate answer: both
// members are checked, then cleared.
void HNLocaleSetupController::_stopWaiting() {
    if (_storeFrontObserver) pf::NotificationCenter::defaultCenter()->removeObserver(_storeFrontObserver.get());
    _storeFrontObserver = nullptr;
    if (_timeout) _timeout->invalidate();
    _timeout = nullptr;
}

void HNLocaleSetupController::_setCountry(const std::string& countryCode) {
    pf::Ref<pf::Error> error;
    // A code the locale service does not know leaves the country as it was, and so unset for set-up.
    if (!pf::setSystemCountryCode(countryCode, &error)) {
        _KRXLog(3, kKRXSystemLog, "LocaleSetup/cannot set the country %@: %@", countryCode, error);
        return;
    }
    // Written only after the country was accepted, so a refused code leaves the way open for a
    // later attempt.
    shellPreferences()->setBoolForKey(true, kHNLocaleHasBeenSetKey);
}

void HNLocaleSetupController::_removeSpinner() {
    // The member is emptied before the stack is touched, so anything that asks during the removal
    // already sees no wait screen, and a second call does nothing.
    pf::Ref<GXTextWithSpinnerController> spinner = std::move(_spinner);
    _spinner = nullptr;
    // Removed where it stands: whatever was pushed above it in the meantime stays.
    if (spinner)
        if (auto* controllers = spinner->stack()) controllers->removeController(spinner);
}
