#include "accounts/GXAuthenticator.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAuthenticationManager.h"
#include "accounts/GXRetailModeAuthenticationController.h"
#include "platform/services/KRXDevice.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/NetworkUtilities.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

// One attempt:
//
//   Idle --authenticate--> Requesting --first _handle…--> Ending --main thread--> Idle
//                                                                 (delivered, lock released)
//
// authenticate() answers at once (success, or a cancel without a network) from Idle without
// leaving it. Only the _handle… that moves Requesting to Ending counts; the delivery it queues
// returns the attempt to Idle.

namespace {

std::mutex& presenterLock() {
    static std::mutex lock;
    return lock;
}
GXAuthenticator::ErrorResolutionPresenter& presenterSlot() {
    static GXAuthenticator::ErrorResolutionPresenter presenter;
    return presenter;
}

}  // namespace

GXAuthenticator::GXAuthenticator(pf::Ref<GXAccount> account) : _account(std::move(account)) {
    _failedOnce = _account && _account->metadataValueForKey(GXAccountHasResolutionError).boolValue();
}

GXAuthenticator::~GXAuthenticator() = default;

void GXAuthenticator::setErrorResolutionPresenter(ErrorResolutionPresenter presenter) {
    std::lock_guard lock(presenterLock());
    presenterSlot() = std::move(presenter);
}

bool GXAuthenticator::errorRejectsCredentials(const pf::Error* error) {
    return error && error->userInfo()[GXAuthenticationCredentialsRejected].boolValue();
}

pf::Ref<GXAuthenticationController> GXAuthenticator::makeAuthenticationController() {
    pf::Ref<GXAccount> current = account();
    if (KRXDevice::isStoreDemoMode() && current && !current->accountOptionsSet())
        return pf::make<GXRetailModeAuthenticationController>(
            pf::IRef<GXAuthenticatorInterface>(pf::Ref<GXAuthenticator>(this)));
    return _makeAuthenticationController();
}

void GXAuthenticator::setAuthenticationController(GXAuthenticationController* controller) {
    pf::Ref<GXAuthenticationController> previous = authenticationController();
    if (previous && previous.get() != controller) previous->setWasPoppedBlock(nullptr);
    {
        std::lock_guard lock(_lock);
        _authenticationController = controller;
    }
    if (!controller) return;
    pf::Weak<GXAuthenticator> weakThis(this);
    controller->setWasPoppedBlock([weakThis](GXController& popped) {
        pf::Ref<GXAuthenticator> self = weakThis.strongRef();
        auto* screen = dynamic_cast<GXAuthenticationController*>(&popped);
        if (self && screen) self->screenWasPopped(*screen);
    });
}

void GXAuthenticator::screenWasPopped(GXAuthenticationController& controller) {
    pf::Ref<GXAuthenticator> protectedThis(this);
    AttemptState state;
    {
        std::lock_guard lock(_lock);
        if (_authenticationController.strongRef().get() == &controller) _authenticationController = nullptr;
        state = _attemptState;
    }
    if (!controller.userCancelled()) {
        _finalizeAuthentication();
        return;
    }
    switch (state) {
    case AttemptState::Requesting:
        _handleAuthenticationCancelledWithError(nullptr);
        break;
    case AttemptState::Idle:
        _sendAuthenticationCancelledWithError(nullptr);
        break;
    case AttemptState::Ending:
        // The result is on its way and, with no screen left, finalises the attempt itself.
        break;
    }
}

void GXAuthenticator::setManager(GXAuthenticationManager* manager) {
    std::lock_guard lock(_lock);
    _manager = manager;
}

pf::Ref<GXAuthenticationManager> GXAuthenticator::manager() const {
    std::lock_guard lock(_lock);
    return _manager.strongRef();
}

pf::Value GXAuthenticator::resourceForKeyDefaultValue(const std::string& key, pf::Value defaultValue) const {
    pf::IRef<GXAuthenticationResources> table = resources();
    if (!table) return defaultValue;
    std::optional<pf::Value> value = table->valueForKey(key);
    return value ? *value : defaultValue;
}

bool GXAuthenticator::requiresAuthentication() {
    pf::Ref<GXAccount> current = account();
    return !current || !current->isAuthenticated() || _isAuthorizing();
}

void GXAuthenticator::logout() { _cleanupAuthentication(); }

void GXAuthenticator::authenticate() {
    // Strong on purpose: a caller may make an authenticator, start it and let it go.
    pf::Ref<GXAuthenticator> self(this);
    KRXPerformBlockOnMainThread([self] { self->runAttempt(); });
}

void GXAuthenticator::runAttempt() {
    {
        std::lock_guard lock(_lock);
        if (_isAuthenticating || _attemptState != AttemptState::Idle) return;
        _accountChangedState = 0;
    }
    if (!requiresAuthentication()) {
        _sendAuthenticationSucceeded(true);
        return;
    }
    if (!pf::NetworkUtilities::isPhysicalNetworkAvailable()) {
        _sendAuthenticationCancelledWithError(pf::make<pf::Error>(kGXAuthenticationErrorDomain, kGXAuthenticationErrorNoNetwork));
        return;
    }
    pf::Ref<GXAccount> current = account();
    if (current) current->acquireAuthenticatorLock();
    {
        std::lock_guard lock(_lock);
        _isAuthenticating = true;
        _attemptState = AttemptState::Requesting;
    }
    _sendAuthenticationRequest();
}

void GXAuthenticator::_resendAuthenticationRequest() {
    {
        std::lock_guard lock(_lock);
        if (_attemptState != AttemptState::Requesting) return;
    }
    _sendAuthenticationRequest();
}

bool GXAuthenticator::closeAttempt() {
    std::lock_guard lock(_lock);
    if (_attemptState != AttemptState::Requesting) return false;
    _attemptState = AttemptState::Ending;
    return true;
}

void GXAuthenticator::endAttemptOnMainThread() {
    pf::Ref<GXAccount> current = account();
    if (current) current->releaseAuthenticatorLock();
    std::lock_guard lock(_lock);
    _isAuthenticating = false;
    _attemptState = AttemptState::Idle;
}

void GXAuthenticator::_handleAuthenticationSucceeded() {
    if (closeAttempt()) _processAuthenticationSucceeded();
}

void GXAuthenticator::_handleAuthenticationFailedWithError(const pf::Ref<pf::Error>& error) {
    if (closeAttempt()) _processAuthenticationFailedWithError(error);
}

void GXAuthenticator::_handleAuthenticationCancelledWithError(const pf::Ref<pf::Error>& error) {
    if (closeAttempt()) _processAuthenticationCancelledWithError(error);
}

void GXAuthenticator::_processAuthenticationSucceeded() {
    pf::Ref<GXAccount> current = account();
    bool optionsWereSet = current && current->accountOptionsSet();
    if (current && !optionsWereSet) {
        {
            std::lock_guard lock(_lock);
            _failedOnce = false;
        }
        current->setMetadataValueForKey(true, GXAccountHasEverAuthenticated);
        current->setMetadataValueForKey(pf::Value(), GXAccountHasResolutionError);
        current->markAccountOptionsAsSet();
        current->markAsDirty();
    }
    pf::Ref<GXAuthenticator> self(this);
    KRXPerformBlockOnMainThread([self, optionsWereSet] {
        self->_sendAuthenticationSucceeded(optionsWereSet);
        self->endAttemptOnMainThread();
    });
}

void GXAuthenticator::_processAuthenticationFailedWithError(const pf::Ref<pf::Error>& error) {
    bool badAccount = false;
    pf::Ref<GXAccount> current = account();
    // A failure that does not refuse the credentials (network, time-out, server) says nothing
    // about the account, so it stays as it was.
    if (current && !_isAuthorizing() && errorRejectsCredentials(error.get())) {
        if (current->accountOptionsSet()) {
            current->setMetadataValueForKey(true, GXAccountHasResolutionError);
            badAccount = true;
        }
        {
            std::lock_guard lock(_lock);
            _failedOnce = true;
        }
        current->releaseAuthenticatorLock();
        current->resetAccountOptions();
        current->markAsDirty();
    }
    pf::Ref<GXAuthenticator> self(this);
    KRXPerformBlockOnMainThread([self, error, badAccount] {
        self->_sendAuthenticationFailedWithErrorBadAccount(error, badAccount);
        self->endAttemptOnMainThread();
    });
}

void GXAuthenticator::_processAuthenticationCancelledWithError(const pf::Ref<pf::Error>& error) {
    pf::Ref<GXAuthenticator> self(this);
    KRXPerformBlockOnMainThread([self, error] {
        self->_sendAuthenticationCancelledWithError(error);
        self->endAttemptOnMainThread();
    });
}

void GXAuthenticator::_sendAuthenticationSucceeded(bool accountOptionsPreviouslySet) {
    pf::Ref<GXAuthenticator> protectedThis(this);
    pf::Ref<GXAccount> current = account();
    if (current) {
        current->setSessionValueForKey(accountOptionsPreviouslySet, GXAccountAuthenticationAccountOptionsPreviouslySet);
        current->setSessionValueForKey(pf::Value(), GXAccountAuthenticationError);
    }
    if (pf::Ref<GXAuthenticationManager> owner = manager())
        owner->_authenticationSucceededForAuthenticatorAccountChanged(this, accountChangedState() == 1);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXAccountAuthenticationSucceededNotification,
                                                                        current.get());
    if (pf::Ref<GXAuthenticationController> screen = authenticationController())
        screen->authenticationSucceeded(accountOptionsPreviouslySet);
    else
        _finalizeAuthentication();
}

void GXAuthenticator::_sendAuthenticationFailedWithErrorBadAccount(const pf::Ref<pf::Error>& error, bool badAccount) {
    pf::Ref<GXAuthenticator> protectedThis(this);
    pf::Ref<GXAccount> current = account();
    if (current) {
        current->setSessionValueForKey(pf::Value(), GXAccountAuthenticationAccountOptionsPreviouslySet);
        current->setSessionValueForKey(error ? pf::Value(error) : pf::Value(), GXAccountAuthenticationError);
    }
    if (badAccount) {
        if (pf::Ref<GXAuthenticationManager> owner = manager()) owner->_authenticationFailedForAuthenticator(this);
    }
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXAccountAuthenticationFailedNotification,
                                                                        current.get());
    if (pf::Ref<GXAuthenticationController> screen = authenticationController()) {
        screen->authenticationFailed(error);
        return;
    }
    _finalizeAuthentication();
    if (!badAccount || !current) return;
    ErrorResolutionPresenter presenter;
    {
        std::lock_guard lock(presenterLock());
        presenter = presenterSlot();
    }
    if (!presenter) return;
    pf::Value title = resourceForKeyDefaultValue("errorResolutionTitle", "AccountAuthentictionErrorResolutionTitle");
    pf::Value instructions = resourceForKeyDefaultValue("errorResolutionInstruction",
                                                        "AccountAuthentictionErrorResolutionInstructions");
    presenter(*current, GXLocalizedString(title.stringValue()), GXLocalizedString(instructions.stringValue()));
}

void GXAuthenticator::_sendAuthenticationCancelledWithError(const pf::Ref<pf::Error>& error) {
    pf::Ref<GXAuthenticator> protectedThis(this);
    pf::Ref<GXAccount> current = account();
    if (current) {
        current->setSessionValueForKey(pf::Value(), GXAccountAuthenticationAccountOptionsPreviouslySet);
        current->setSessionValueForKey(error ? pf::Value(error) : pf::Value(), GXAccountAuthenticationError);
    }
    if (pf::Ref<GXAuthenticationManager> owner = manager()) owner->_authenticationCancelledForAuthenticator(this);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXAccountAuthenticationCancelledNotification,
                                                                        current.get());
    if (pf::Ref<GXAuthenticationController> screen = authenticationController())
        screen->authenticationCancelled(error);
    else
        _finalizeAuthentication();
}

void GXAuthenticator::_finalizeAuthentication() {
    if (pf::Ref<GXAuthenticationManager> owner = manager()) owner->_authenticationFinalizedForAuthenticator(this);
}

void GXAuthenticator::_setAccountChangedState(int32_t state) {
    std::lock_guard lock(_lock);
    if (_accountChangedState == 0) _accountChangedState = state;
}

bool GXAuthenticator::isAuthenticating() const {
    std::lock_guard lock(_lock);
    return _isAuthenticating;
}

bool GXAuthenticator::failedOnce() const {
    std::lock_guard lock(_lock);
    return _failedOnce;
}

int32_t GXAuthenticator::accountChangedState() const {
    std::lock_guard lock(_lock);
    return _accountChangedState;
}

pf::Ref<GXAccount> GXAuthenticator::account() const {
    std::lock_guard lock(_lock);
    return _account;
}

void GXAuthenticator::setAccount(pf::Ref<GXAccount> account) {
    std::lock_guard lock(_lock);
    _account = std::move(account);
}

pf::Ref<GXAuthenticationController> GXAuthenticator::authenticationController() const {
    std::lock_guard lock(_lock);
    return _authenticationController.strongRef();
}

pf::IRef<GXAuthenticationResources> GXAuthenticator::resources() const {
    std::lock_guard lock(_lock);
    return _resources;
}

void GXAuthenticator::setResources(pf::IRef<GXAuthenticationResources> resources) {
    std::lock_guard lock(_lock);
    _resources = std::move(resources);
}
