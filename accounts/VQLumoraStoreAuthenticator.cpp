/*
 * Runs one sign-in to the platform's store as events on a state machine and turns the store's
 * answer into success, failure, cancel or a request for a second code.
 * _sendAuthenticationRequest() posts "start", whose handler calls _login(); the manager's
 * completion goes to _handleAuthenticationAttemptDidCompleteWithAccountError(), which posts the
 * event that ends or pauses the attempt. The questions about user, password and scope are answered
 * from the platform record behind the account, or from what was typed when that record cannot
 * answer. The typed password, the scope and the one-click choice share _fieldsLock, which is not
 * recursive, so code holding it must not call the accessors that take it.
 */
#include "accounts/VQLumoraStoreAuthenticator.h"

#include "accounts/GXAuthenticator.h"
#include "accounts/GXUserPasswordAuthenticationResources.h"
#include "accounts/VQLumoraStoreAccount.h"
#include "accounts/VQLumoraStoreAuthenticationController.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVErrors.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXStateMachine.h"
#include "ui/widgets/KRXVersionInfo.h"

// The machine, immediate (each event handled as it is posted):
//
//   waiting --start--> auth_QV --success--> complete
//      ^                  |  \--zva2 (the code is asked, then start again)--> waiting
//      |                  \--retry--> waiting
//      +---- failed / canceled, from any state
//
// "start" in auth_QV is refused (an attempt is under way); in complete it signs in again only
// when the account needs it, and otherwise succeeds at once, so every start has one end. The
// handlers hand their work to the main thread and hold the authenticator weakly.

namespace {

constexpr const char* kLog = "GXLog";
constexpr const char* kWaiting = "waiting";
constexpr const char* kAuthenticating = "auth_QV";
constexpr const char* kComplete = "complete";
// The flag stored accounts of earlier versions kept for one-click purchases.
constexpr const char* kArchivedOneClickKey = "one-click-tx";

// Reads back the "error" entry that the posting methods below put in an event's user info. An
// entry holding another kind of object comes back as null, so the handlers may pass a null error
// on.
pf::Ref<pf::Error> errorOf(const pf::Value& userInfo) {
    return pf::dynamicCast<pf::Error>(userInfo["error"].objectValue());
}

}  // namespace

VQLumoraStoreAuthenticator::VQLumoraStoreAuthenticator(pf::Ref<GXAccount> account)
    : GXUserPasswordAuthenticator(std::move(account)),
      _stateMachine(pf::make<GXStateMachine>("VQLumoraStoreAuthenticator", std::string(kWaiting), true)) {
    // The handlers go in before the machine is registered, so whoever looks it up by name finds
    // one that already reacts to events.
    registerHandlers();
    GXStateMachine::registerStateMachine(_stateMachine);
}

VQLumoraStoreAuthenticator::~VQLumoraStoreAuthenticator() {
    _stateMachine->deregisterHandlers();
    // Every authenticator gives its machine the same name, so the registered one may belong to
    // another instance. The entry is taken out only if it is still this machine; otherwise the
    // other instance would lose its registration.
    if (GXStateMachine::stateMachineWithName(_stateMachine->name()).get() == _stateMachine.get())
        GXStateMachine::deregisterStateMachine(_stateMachine);
}

void VQLumoraStoreAuthenticator::registerHandlers() {
    pf::Weak<VQLumoraStoreAuthenticator> weakThis(this);
    using Next = std::optional<std::string>;
    // The authenticator owns the machine and the machine owns these closures, so a strong
    // reference here would form a cycle and keep both alive. Work that reaches the main thread
    // after the authenticator is gone is dropped.
    auto onMain = [weakThis](std::function<void(VQLumoraStoreAuthenticator&)> work) {
        KRXPerformBlockOnMainThread([weakThis, work] {
            if (auto self = weakThis.strongRef()) work(*self);
        });
    };
    GXStateMachine& machine = *_stateMachine;
    machine.registerHandlerForEventOnStateWithBlock(
        "start", kWaiting, [onMain](GXStateMachine&, const std::string&, const pf::Value&, const pf::Value&) -> Next {
            _KRXLog(3, kLog, "Starting authentication");
            onMain([](VQLumoraStoreAuthenticator& self) { self._login(); });
            // The returned name is the machine's next state. From here until an answer is posted,
            // another "start" meets the refusing handler below.
            return std::string(kAuthenticating);
        });
    machine.registerHandlerForEventOnStateWithBlock(
        "start", kAuthenticating, [](GXStateMachine&, const std::string&, const pf::Value&, const pf::Value&) -> Next {
            _KRXLog(3, kLog, "ERROR: Cannot start authentication when authentication is already in progress");
            return std::string(kAuthenticating);
        });
    machine.registerHandlerForEventOnStateWithBlock(
        "start", kComplete,
        [weakThis, onMain](GXStateMachine&, const std::string&, const pf::Value&, const pf::Value&) -> Next {
            _KRXLog(3, kLog, "Aleady authenticated");
            auto self = weakThis.strongRef();
            // A finished sign-in can stop being enough: the token may have run out, or the scope
            // may have been raised to transaction on a record without one-click. Either sends the
            // machine through _login() again instead of reporting success.
            if (self && self->requiresAuthentication()) {
                onMain([](VQLumoraStoreAuthenticator& self) { self._login(); });
                return std::string(kAuthenticating);
            }
            onMain([](VQLumoraStoreAuthenticator& self) { self._handleAuthenticationSucceeded(); });
            return std::string(kComplete);
        });
    machine.registerHandlerForEventOnStateWithBlock(
        "success", kAuthenticating,
        [onMain](GXStateMachine&, const std::string&, const pf::Value& context, const pf::Value&) -> Next {
            // The record names the account: it stays out of the log.
            _KRXLog(3, kLog, "Store account authenticated");
            // The record travels as the event's context, not in its user info, and the closure
            // below holds a reference to it until the main thread has run.
            pf::Ref<QVAccount> record = pf::dynamicCast<QVAccount>(context.objectValue());
            onMain([record](VQLumoraStoreAuthenticator& self) {
                // The account stands for the record the store signed in from now on.
                if (VQLumoraStoreAccount* account = self.storeAccount(); account && record)
                    account->_setPlatformStoreAccount(record);
                // This comes after the account has taken the new record, so code told of the
                // success already finds that record through platformStoreAccount().
                self._handleAuthenticationSucceeded();
            });
            return std::string(kComplete);
        });
    machine.registerHandlerForEventOnStateWithBlock(
        "retry", kAuthenticating, [onMain](GXStateMachine&, const std::string&, const pf::Value&, const pf::Value&) -> Next {
            _KRXLog(3, kLog, "Retrying authentication");
            // The request is sent again through _sendAuthenticationRequest(), so the network time
            // is checked once more. The machine has to be back in waiting when that posts "start",
            // because auth_QV refuses it.
            onMain([](VQLumoraStoreAuthenticator& self) { self._sendAuthenticationRequest(); });
            return std::string(kWaiting);
        });
    machine.registerHandlerForEventOnStateWithBlock(
        "zva2", kAuthenticating,
        [onMain](GXStateMachine&, const std::string&, const pf::Value&, const pf::Value& userInfo) -> Next {
            _KRXLog(3, kLog, "Need ZVA2 PIN");
            pf::Ref<pf::Error> error = errorOf(userInfo);
            onMain([error](VQLumoraStoreAuthenticator& self) {
                // Without a screen nobody can type the code: the attempt ends with the store's answer.
                if (pf::Ref<GXAuthenticationController> screen = self.authenticationController())
                    screen->authenticationRequiresZVA2Verification();
                else
                    self._handleAuthenticationFailedWithError(error);
            });
            // Waiting for the code is not a state of its own: the attempt is over, and the sign-in
            // that carries the code arrives as a fresh "start".
            return std::string(kWaiting);
        });
    machine.registerDefaultHandlerForEventWithBlock(
        "failed", [onMain](GXStateMachine&, const std::string&, const pf::Value&, const pf::Value& userInfo) -> Next {
            pf::Ref<pf::Error> error = errorOf(userInfo);
            onMain([error](VQLumoraStoreAuthenticator& self) { self._handleAuthenticationFailedWithError(error); });
            return std::string(kWaiting);
        });
    // Registered as a default rather than for auth_QV, because a cancel can come before any
    // attempt has begun: when the network time is wrong, _sendAuthenticationRequest() cancels
    // without posting "start".
    machine.registerDefaultHandlerForEventWithBlock(
        "canceled", [onMain](GXStateMachine&, const std::string&, const pf::Value&, const pf::Value& userInfo) -> Next {
            pf::Ref<pf::Error> error = errorOf(userInfo);
            onMain([error](VQLumoraStoreAuthenticator& self) { self._handleAuthenticationCancelledWithError(error); });
            return std::string(kWaiting);
        });
}

// Gives an account decoded from an older archive a scope of its own. An archived one-click flag
// that is true yields 3 (transaction); one that is false or absent yields 2 (basic).
void VQLumoraStoreAuthenticator::upgradeAccountCoder(VQLumoraStoreAccount& account, pf::KeyedUnarchiver& coder) {
    // The options flag as it was archived: the record the account will stand for is not found yet.
    if (!account.GXAccount::accountOptionsSet()) return;
    // A scope already stored wins over the archived flag, so decoding such an account again
    // changes nothing.
    if (!account._ownMetadataValueForKey(kVQLumoraStoreScopeKey).isNull()) return;
    bool oneClick = coder.containsValueForKey(kArchivedOneClickKey) && coder.decodeBoolForKey(kArchivedOneClickKey);
    account._setOwnMetadataValueForKey(
        pf::Value(int64_t(oneClick ? kVQLumoraStoreScopeTransaction : kVQLumoraStoreScopeBasic)), kVQLumoraStoreScopeKey);
}

// Null when the account is of another class. The pointer is borrowed and does not keep the account
// alive.
VQLumoraStoreAccount* VQLumoraStoreAuthenticator::storeAccount() const {
    return dynamic_cast<VQLumoraStoreAccount*>(userPasswordAccount());
}

pf::Ref<QVAccount> VQLumoraStoreAuthenticator::platformStoreAccount() const {
    VQLumoraStoreAccount* account = storeAccount();
    return account ? account->platformStoreAccount() : nullptr;
}

// Transaction needs all four conditions: a record, its identifier, a password set and one-click
// on. Anything less counts as basic, even when there is no record, so callers that care must test
// for the record themselves.
uint32_t VQLumoraStoreAuthenticator::heldScope() const {
    pf::Ref<QVAccount> record = platformStoreAccount();
    if (record && record->uniqueIdentifier() && record->isPasswordSet() && record->isOneClickEnabled())
        return kVQLumoraStoreScopeTransaction;
    return kVQLumoraStoreScopeBasic;
}

// The disclosure is asked for before the first try; after a failure, the repeated sign-in does not
// ask again.
bool VQLumoraStoreAuthenticator::requiresSpeedTestDisclosureAgreement() {
    return scope() == kVQLumoraStoreScopeSpeedTest && !failedOnce();
}

bool VQLumoraStoreAuthenticator::shouldOfferOneClickAuthorization() {
    pf::Ref<QVAccount> record = platformStoreAccount();
    return !record || !record->uniqueIdentifier();
}

void VQLumoraStoreAuthenticator::setOneClick(bool oneClick) {
    std::lock_guard lock(_fieldsLock);
    _oneClick = oneClick;
}

bool VQLumoraStoreAuthenticator::oneClick() const {
    std::lock_guard lock(_fieldsLock);
    return _oneClick;
}

uint32_t VQLumoraStoreAuthenticator::scope() const {
    std::lock_guard lock(_fieldsLock);
    return _scope;
}

void VQLumoraStoreAuthenticator::setScope(uint32_t scope) {
    std::lock_guard lock(_fieldsLock);
    _scope = scope;
}

// A record with a name settles the user, and the result is false. Otherwise the result is true and
// userName receives the name known so far, which can serve as a starting value. A null userName is
// allowed.
bool VQLumoraStoreAuthenticator::requiresUser(std::string* userName) {
    pf::Ref<QVAccount> record = platformStoreAccount();
    if (record && !record->accountName().empty()) {
        if (userName) *userName = record->accountName();
        return false;
    }
    if (userName) *userName = user();
    return true;
}

// One-click matters only for the transaction scope: a record without it but with a valid strong
// token passes for basic (2) and not for transaction (3). Without a valid token the answer is true
// for every scope.
bool VQLumoraStoreAuthenticator::requiresAuthentication() {
    pf::Ref<QVAccount> record = platformStoreAccount();
    if (!record) return true;
    return (!record->isOneClickEnabled() && scope() == kVQLumoraStoreScopeTransaction) || !record->isStrongTokenValid();
}

bool VQLumoraStoreAuthenticator::_isAuthorizing() {
    // True when a present record is asked for more than it holds. With one-click off it holds 2,
    // so scope 3 gives true, while 1, 2 and the initial 0 give false. Without a record this is a
    // first sign-in, not a step up, and the answer is false.
    return platformStoreAccount() && scope() > heldScope();
}

// Returns false only when the record's own password can be used, and then also loads it for the
// coming request. While a higher scope is being authorized the password is asked for even if the
// record keeps one.
bool VQLumoraStoreAuthenticator::requiresPassword(std::optional<std::string>* stored) {
    if (stored) *stored = std::nullopt;
    pf::Ref<QVAccount> record = platformStoreAccount();
    if (!record || !record->uniqueIdentifier() || _isAuthorizing()) return true;
    std::optional<std::string> kept = record->password();
    // A record with no password kept could only be refused: the user is asked for it.
    if (!kept || kept->empty()) return true;
    {
        std::lock_guard lock(_fieldsLock);
        // _login() sends _password and does not look at the record, so the kept password has to be
        // copied here or the request would go out without it.
        _password = kept;
    }
    // Called after the lock's block has closed, since password() takes the same mutex and would
    // deadlock inside it. A pending code is appended to the result.
    if (stored) *stored = password();
    return false;
}

// Applies just to a record that is signed in, has a password set and has one-click on. The domain
// is compared as well as the code, because equal numbers in another domain mean other errors. A
// null error gives false.
bool VQLumoraStoreAuthenticator::shouldResetPasswordOnAuthenticationError(const pf::Error* error) {
    pf::Ref<QVAccount> record = platformStoreAccount();
    if (!record || !record->uniqueIdentifier() || !record->isPasswordSet() || !record->isOneClickEnabled()) return false;
    return error && error->domain() == QVServerErrorDomain && error->code() == QVServerErrorCodePasswordResetRequired;
}

void VQLumoraStoreAuthenticator::_processAuthenticationFailedWithError(const pf::Ref<pf::Error>& error) {
    // The store wants a new password: the one the record keeps is forgotten with the typed one.
    if (shouldResetPasswordOnAuthenticationError(error.get()))
        if (VQLumoraStoreAccount* account = storeAccount()) account->setPassword(std::nullopt);
    GXUserPasswordAuthenticator::_processAuthenticationFailedWithError(error);
}

void VQLumoraStoreAuthenticator::setPassword(std::optional<std::string> password) {
    std::lock_guard lock(_fieldsLock);
    _password = std::move(password);
}

// Gives the password with any two-step code joined to its end: "abc" with the code "123" gives
// "abc123", and the code alone is returned when no password is known. An empty typed string still
// counts as typed and keeps the record from being consulted.
std::optional<std::string> VQLumoraStoreAuthenticator::password() const {
    std::optional<std::string> typed;
    {
        std::lock_guard lock(_fieldsLock);
        typed = _password;
    }
    // Nothing typed in this sign-in: the password the signed-in record keeps (for a sign-in that
    // borrows the store's credentials).
    if (!typed)
        if (pf::Ref<QVAccount> record = platformStoreAccount(); record && record->uniqueIdentifier()) typed = record->password();
    std::optional<std::string> decoration = passwordDecoration();
    if (!decoration) return typed;
    return typed.value_or(std::string()) + *decoration;
}

pf::Ref<GXAuthenticationController> VQLumoraStoreAuthenticator::_makeAuthenticationController() {
    pf::IRef<GXAuthenticationResources> texts = resources();
    if (!texts) texts = pf::IRef<GXAuthenticationResources>(pf::make<KRXMusicStoreAuthenticationResources>());
    return pf::make<VQLumoraStoreAuthenticationController>(pf::Ref<VQLumoraStoreAuthenticator>(this), texts);
}

void VQLumoraStoreAuthenticator::_sendAuthenticationRequest() {
    _KRXLog(3, kLog, "Entered authenticate...");
    // The time is checked before the machine is touched, so a box whose clock is not set ends with
    // a cancel that carries its own message, and no request reaches the store.
    if (KRXTimeUtilities::networkTimeIsApproximatelyCorrect())
        _stateMachine->postEvent("start");
    else
        _cancelAuthenticationWithCode(kKRXLumoraStoreAuthenticationNetworkTimeNotSetup);
}

void VQLumoraStoreAuthenticator::_login() {
    std::optional<std::string> typed;
    {
        std::lock_guard lock(_fieldsLock);
        // Read directly instead of through password(), which would append the code that is passed
        // separately below. The lock is released before the manager is called.
        typed = _password;
    }
    pf::Weak<VQLumoraStoreAuthenticator> weakThis(this);
    auto manager = KRXStoreAccountManager::sharedInstance();
    // The code goes to the store after the password, for this one request.
    manager->authenticateAccountNamePasswordCodeCompletion(
        user(), typed.value_or(std::string()), passwordDecoration().value_or(std::string()),
        [weakThis, manager](bool success, pf::Ref<pf::Error> error) {
            auto self = weakThis.strongRef();
            if (!self) return;
            // The manager reports just a flag, so the record is fetched as its active account.
            // Success without an active account and without an error therefore arrives as neither,
            // and is treated as an implicit cancel.
            self->_handleAuthenticationAttemptDidCompleteWithAccountError(success ? manager->activeAccount() : nullptr,
                                                                          error);
        });
    _KRXLog(3, kLog, "Submitted login request: waiting for store response.");
}

void VQLumoraStoreAuthenticator::_handleAuthenticationAttemptDidCompleteWithAccountError(const pf::Ref<QVAccount>& account,
                                                                                      const pf::Ref<pf::Error>& error) {
    if (account) {
        _KRXLog(3, kLog, "Login succeeded");
        // Set before "success" is posted, so the checks made after the sign-in already see the
        // choice on the record. A false choice leaves the record's setting as it was.
        if (oneClick()) account->setOneClickEnabled(true);
        if (passwordDecoration()) {
            // After a two-step sign-in the record is given the typed password without the code,
            // which belonged to that one request. password() would append the code, and would also
            // lock this mutex a second time.
            std::lock_guard lock(_fieldsLock);
            (void)account->setPassword(_password);
        }
        _stateMachine->postEventWithContext("success", pf::Value(pf::Ref<pf::Object>(account)));
        return;
    }
    // Tested ahead of the general error branch: the same error posted as "failed" would end the
    // sign-in instead of bringing up the request for the code.
    if (error && error->code() == QVServerErrorCodeSecondFactorRequired) {
        _KRXLog(3, kLog, "Login requires ZVA2 decoration (error %@)", error);
        _stateMachine->postEventWithContextUserInfo("zva2", pf::Value(), pf::Value::dictionary({{"error", pf::Value(error)}}));
        return;
    }
    if (error) {
        _KRXLog(3, kLog, "Login failed (error %@)", error);
        _stateMachine->postEventWithContextUserInfo("failed", pf::Value(),
                                                    pf::Value::dictionary({{"error", pf::Value(failureFor(error))}}));
        return;
    }
    _KRXLog(3, kLog, "Login implicitly cancelled");
    _cancelAuthenticationWithCode(kKRXLumoraStoreAuthenticationImplicitlyCancelled);
}

// Marks errors that mean refused credentials by adding a flag to a copy of their user info;
// domain, code and the other entries stay the same. Other errors, such as a lost connection, are
// returned unchanged. The error must not be null.
pf::Ref<pf::Error> VQLumoraStoreAuthenticator::failureFor(const pf::Ref<pf::Error>& error) {
    const bool fromServer = error->domain() == QVServerErrorDomain;
    const bool rejected = (fromServer && error->code() == QVServerErrorCodeInvalidCredentials) ||
                          shouldResetPasswordOnAuthenticationError(error.get());
    if (!rejected) return error;
    pf::Value userInfo = error->userInfo().isDictionary() ? error->userInfo() : pf::Value::dictionary();
    userInfo.setObjectForKey(true, GXAuthenticationCredentialsRejected);
    return pf::make<pf::Error>(error->domain(), error->code(), userInfo);
}

// Ends the sign-in as canceled with an error in this authenticator's own domain. Codes 1 and 2
// bring a localized message; the implicit cancel, 0, has an empty dictionary, so whoever shows the
// error must cope with a missing description.
void VQLumoraStoreAuthenticator::_cancelAuthenticationWithCode(int64_t code) {
    pf::Value userInfo = pf::Value::dictionary();
    if (code == kKRXLumoraStoreAuthenticationNetworkTimeNotSetup)
        userInfo.setObjectForKey(GXLocalizedString("LumoraAuthenticationErrorNetworkTimeNotSetup"), pf::PFLocalizedDescriptionKey);
    else if (code == kKRXLumoraStoreAuthenticationUnknown)
        userInfo.setObjectForKey(GXLocalizedString("LumoraAuthenticationErrorUnknown"), pf::PFLocalizedDescriptionKey);
    auto error = pf::make<pf::Error>(KRXLumoraStoreAuthenticationErrorDomain, code, userInfo);
    _stateMachine->postEventWithContextUserInfo("canceled", pf::Value(), pf::Value::dictionary({{"error", pf::Value(error)}}));
}

void VQLumoraStoreAuthenticator::_logout() {
    // Signs out the record this account stands for, not whichever account the manager has active.
    // Without a record there is nothing to do.
    if (pf::Ref<QVAccount> record = platformStoreAccount()) KRXStoreAccountManager::sharedInstance()->signOutAccount(record);
}

void VQLumoraStoreAuthenticator::_cleanupAuthentication() { _logout(); }
