#include "accounts/KRXParvelAuthenticator.h"

#include "accounts/KRXParvelAccount.h"
#include "accounts/KRXParvelAuthenticationController.h"
#include "accounts/KRXParvelAuthenticationResources.h"
#include "platform/accounts/CloudAccountRequests.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXMainThread.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

constexpr const char* kLog = "GXLog";

struct ProtocolCode {
    const char* value;
    int32_t code;
};
constexpr ProtocolCode kProtocolCodes[] = {
    {pf::kCloudProtocolErrorUnsupportedDevice, kParvelErrorUnsupportedDevice},
    {pf::kCloudProtocolErrorInvalidSignature, kParvelErrorInvalidSignature},
    {pf::kCloudProtocolErrorRegionDenied, kParvelErrorRegionDenied},
    {pf::kCloudProtocolErrorAccountDisabled, kParvelErrorAccountDisabled},
    {pf::kCloudProtocolErrorMissingInformation, kParvelErrorMissingInformation},
    {pf::kCloudProtocolErrorTermsUpdate, kParvelErrorTermsUpdate},
    {pf::kCloudProtocolErrorInvalidTwoStepToken, kParvelErrorInvalidTwoStepToken},
};

pf::Ref<pf::Error> parvelError(int32_t code, const pf::Value& userInfo = pf::Value()) {
    return userInfo.isDictionary() ? errorWithGXErrorUserInfo(code, userInfo) : errorWithGXError(code);
}

GXZVAAnswer zvaAnswerOf(const KRXCloudAccountRequest& request, pf::Value strings) {
    GXZVAAnswer answer;
    answer.information = std::move(strings);
    answer.success = request.succeeded();
    answer.status = request.succeeded() ? 0 : request.errorCode();
    answer.title = request.answerText("title");
    answer.message = request.answerText("message");
    // Only a failure to reach the service is an error; a refusal is told in title and message.
    if (!request.succeeded() && request.answer().statusCode == 0) answer.error = request.error();
    return answer;
}

}  // namespace

KRXParvelAuthenticator::KRXParvelAuthenticator(pf::Ref<GXAccount> account,
                                               pf::Ref<GXUserPasswordAuthenticator> storeAuthenticator)
    : KRXSharedCredentialsAuthenticator(std::move(account), std::move(storeAuthenticator)) {}

KRXParvelAuthenticator::~KRXParvelAuthenticator() = default;

KRXParvelAccount* KRXParvelAuthenticator::parvelAccount() const {
    return dynamic_cast<KRXParvelAccount*>(account().get());
}

pf::Ref<pf::SystemAccountStore> KRXParvelAuthenticator::accountStore() const {
    if (KRXParvelAccount* cloud = parvelAccount()) return cloud->accountStore();
    return pf::SystemAccountStore::sharedInstance();
}

pf::Ref<pf::SystemAccount> KRXParvelAuthenticator::authenticatingZeltoAccount() const {
    std::lock_guard lock(_parvelLock);
    return _authenticatingZeltoAccount;
}

void KRXParvelAuthenticator::setAuthenticatingZeltoAccount(pf::Ref<pf::SystemAccount> account) {
    std::lock_guard lock(_parvelLock);
    _authenticatingZeltoAccount = std::move(account);
}

bool KRXParvelAuthenticator::isSecondPassZVAError() const {
    std::lock_guard lock(_parvelLock);
    return _isSecondPassZVAError;
}

pf::Ref<GXAuthenticationController> KRXParvelAuthenticator::_makeAuthenticationController() {
    pf::IRef<GXAuthenticationResources> texts = resources();
    if (!texts) texts = pf::IRef<GXAuthenticationResources>(GXUserPasswordAuthenticationResources::resources());
    return pf::make<KRXParvelAuthenticationController>(pf::Ref<GXUserPasswordAuthenticator>(this), texts);
}

bool KRXParvelAuthenticator::requiresPassword(std::optional<std::string>* password) {
    if (KRXDevice::isStoreDemoMode()) return false;
    KRXParvelAccount* cloud = parvelAccount();
    if (cloud && cloud->forceAuthentication()) return true;
    return KRXSharedCredentialsAuthenticator::requiresPassword(password);
}

void KRXParvelAuthenticator::_sendAuthenticationRequest() {
    KRXParvelAccount* cloud = parvelAccount();
    pf::Ref<pf::SystemAccount> record = cloud ? cloud->zeltoAccount() : nullptr;
    setAuthenticatingZeltoAccount(record);
    pf::Ref<KRXParvelAuthenticator> self(this);
    if (record) {
        if (std::optional<std::string> typed = password()) record->setCredentialWithPassword(*typed);
        record->setPrimary(true);
        accountStore()->updateAccountProperties(
            record, [self](const pf::SystemAccountAnswer& answer) { self->_authCompletionHandler(answer, kUpdate); });
        return;
    }
    record = accountStore()->newCloudAccount(user(), password(), true);
    setAuthenticatingZeltoAccount(record);
    accountStore()->registerAccount(
        record, [self](const pf::SystemAccountAnswer& answer) { self->_authCompletionHandler(answer, kRegister); });
}

void KRXParvelAuthenticator::updateZeltoAccount() {
    pf::Ref<pf::SystemAccount> record = authenticatingZeltoAccount();
    if (!record) {
        _handleAuthenticationFailedWithError(parvelError(kParvelErrorOther));
        return;
    }
    pf::Ref<KRXParvelAuthenticator> self(this);
    accountStore()->updateAccountProperties(
        record, [self](const pf::SystemAccountAnswer& answer) { self->_authCompletionHandler(answer, kUpdate); });
}

int32_t KRXParvelAuthenticator::errorCodeForAnswer(const pf::SystemAccountAnswer& answer) {
    if (answer.statusCode == 401) return kParvelErrorWrongPassword;
    for (const ProtocolCode& entry : kProtocolCodes)
        if (answer.protocolError == entry.value) return entry.code;
    return kParvelErrorOther;
}

void KRXParvelAuthenticator::_authCompletionHandler(const pf::SystemAccountAnswer& answer, CompletionType type) {
    pf::Ref<KRXParvelAuthenticator> self(this);
    if (answer.error || !answer.success) {
        int32_t code = errorCodeForAnswer(answer);
        _KRXLog(3, kLog, "Cloud sign-in refused: status %d, code %d", answer.statusCode, code);
        KRXPerformBlockOnMainThread([self, code, type] {
            if (code == kParvelErrorTermsUpdate)
                if (KRXParvelAccount* cloud = self->parvelAccount()) {
                    cloud->setMetadataValueForKey(pf::Value(true), GXAccountRequiresTOCAgreement);
                    cloud->markAsDirty();
                }
            pf::Ref<GXAuthenticationController> screen = self->authenticationController();
            if (code == kParvelErrorTermsUpdate && screen) {
                screen->authenticationRequiresTOCAcceptance();
                return;
            }
            if (code == kParvelErrorInvalidTwoStepToken && screen) {
                bool secondPass;
                {
                    std::lock_guard lock(self->_parvelLock);
                    secondPass = self->_isSecondPassZVAError;
                    self->_isSecondPassZVAError = !secondPass;
                }
                if (secondPass) {
                    screen->authenticationRequiresZVAVerification();
                    return;
                }
                pf::Ref<pf::SystemAccount> record = self->authenticatingZeltoAccount();
                if (!record) record = self->accountStore()->newCloudAccount(self->user(), self->password(), true);
                self->setAuthenticatingZeltoAccount(record);
                self->accountStore()->registerAccount(record, [self](const pf::SystemAccountAnswer& again) {
                    self->_authCompletionHandler(again, kRegister);
                });
                return;
            }
            self->endWithCode(code, type);
        });
        return;
    }
    pf::Ref<pf::SystemAccount> record = authenticatingZeltoAccount();
    if (!record || !record->isProvisionedForDataclass(pf::kSystemAccountDataclassMediaStream) ||
        !record->isPrimaryEmailVerified()) {
        KRXPerformBlockOnMainThread([self, type] { self->endWithCode(kParvelErrorNotProvisioned, type); });
        return;
    }
    saveAfterSuccess(type);
}

void KRXParvelAuthenticator::endWithCode(int32_t code, CompletionType type, const pf::Value& userInfo) {
    setAuthenticatingZeltoAccount(nullptr);
    pf::Ref<pf::Error> error = parvelError(code, userInfo);
    if (type == kUpdate)
        _handleAuthenticationCancelledWithError(error);
    else
        _handleAuthenticationFailedWithError(error);
}

void KRXParvelAuthenticator::saveAfterSuccess(CompletionType type) {
    pf::Ref<pf::SystemAccount> record = authenticatingZeltoAccount();
    if (type == kRegister) record->setAuthenticated(false);
    pf::Ref<KRXParvelAuthenticator> self(this);
    accountStore()->saveAccount(record, [self, record, type](const pf::SystemAccountAnswer& saved) {
        KRXPerformBlockOnMainThread([self, record, type, saved] {
            self->setAuthenticatingZeltoAccount(nullptr);
            if (!saved.success) {
                pf::Value info = pf::Value::dictionary();
                if (saved.error) info.setObjectForKey(pf::Value(pf::Ref<pf::Object>(saved.error)), pf::PFUnderlyingErrorKey);
                self->_handleAuthenticationFailedWithError(parvelError(kParvelErrorOther, info));
                return;
            }
            if (KRXParvelAccount* cloud = self->parvelAccount()) {
                if (type == kRegister) cloud->setPersonID(record->personID());
                cloud->setForceAuthentication(false);
                cloud->setAuthenticatedThisSession(true);
                if (type == kRegister) cloud->markAsDirty();
            }
            self->_handleAuthenticationSucceeded();
        });
    });
}

void KRXParvelAuthenticator::_processAuthenticationSucceeded() {
    // From now on only the system account holds the credential.
    if (KRXParvelAccount* cloud = parvelAccount()) cloud->setPassword(std::nullopt);
    {
        std::lock_guard lock(_parvelLock);
        _isSecondPassZVAError = false;
    }
    KRXSharedCredentialsAuthenticator::_processAuthenticationSucceeded();
}

// MARK: Terms

void KRXParvelAuthenticator::_loadTOCWithCompletionHandler(TOCHandler handler) {
    pf::Ref<pf::SystemAccount> record = authenticatingZeltoAccount();
    if (!record) record = accountStore()->newCloudAccount(user(), std::nullopt, true);
    auto request = pf::make<KRXParvelTermsStringRequest>(record, accountStore());
    request->start([handler](pf::Ref<KRXCloudAccountRequest> done) {
        KRXPerformBlockOnMainThread([handler, done] {
            auto terms = pf::dynamicCast<KRXParvelTermsStringRequest>(done);
            pf::Ref<pf::Error> error = done->succeeded() ? nullptr : parvelError(kParvelErrorOther);
            if (handler)
                handler(localizedStoreString("ParvelTOCHeader"), terms ? terms->termsText() : std::string(),
                        pf::Value(pf::Ref<pf::Object>(done)), error);
        });
    });
}

void KRXParvelAuthenticator::_handleTOCAgreed(const pf::Value& handBack) {
    auto terms = handBack.objectValueAs<KRXParvelTermsStringRequest>();
    pf::Ref<pf::SystemAccount> record = authenticatingZeltoAccount();
    if (!terms || !record) {
        _handleAuthenticationFailedWithError(parvelError(kParvelErrorOther));
        return;
    }
    pf::Ref<KRXParvelAuthenticator> self(this);
    terms->sendAgreement([self, record](const pf::SystemAccountAnswer& agreed) {
        KRXPerformBlockOnMainThread([self, record, agreed] {
            if (!agreed.success) {
                self->_handleAuthenticationFailedWithError(parvelError(kParvelErrorOther));
                return;
            }
            if (KRXParvelAccount* cloud = self->parvelAccount()) {
                cloud->setMetadataValueForKey(pf::Value(false), GXAccountRequiresTOCAgreement);
                cloud->markAsDirty();
            }
            if (!record->authenticationToken())
                self->_sendAuthenticationRequest();
            else
                self->updateZeltoAccount();
        });
    });
}

bool KRXParvelAuthenticator::_handleTOCDisagreed(const pf::Value& handBack) {
    (void)handBack;
    setAuthenticatingZeltoAccount(nullptr);
    pf::Value info = pf::Value::dictionary(
        {{pf::PFLocalizedFailureReasonErrorKey, localizedStoreString("ParvelTOCDisagreementInfo")}});
    _handleAuthenticationCancelledWithError(parvelError(kParvelErrorTermsDeclined, info));
    return true;
}

// MARK: Two-step verification

void KRXParvelAuthenticator::_loadZVADevicesWithCompletionHandler(ZVAHandler handler) {
    pf::Ref<pf::SystemAccount> record = authenticatingZeltoAccount();
    if (!record) record = accountStore()->newCloudAccount(user(), std::nullopt, true);
    auto request = pf::make<KRXHighSecurityAccountDeviceList>(record, accountStore());
    pf::Ref<KRXParvelAuthenticator> self(this);
    request->start([self, handler](pf::Ref<KRXCloudAccountRequest> done) {
        KRXPerformBlockOnMainThread([self, handler, done] {
            if (done->answerText("localizedError") == "ZVA2_NEEDS_2FA_AUTH") {
                if (pf::Ref<GXAuthenticationController> screen = self->authenticationController())
                    screen->authenticationRequiresZVA2Verification();
                return;
            }
            auto list = pf::dynamicCast<KRXHighSecurityAccountDeviceList>(done);
            GXZVAAnswer answer = zvaAnswerOf(*done, list ? list->displayStrings() : pf::Value::dictionary());
            if (list) answer.devices = list->devices();
            if (handler) handler(answer);
        });
    });
}

void KRXParvelAuthenticator::_sendZVACodeToDeviceWithCompletionHandler(const pf::Value& device, ZVAHandler handler) {
    pf::Ref<pf::SystemAccount> record = authenticatingZeltoAccount();
    if (!record) record = accountStore()->newCloudAccount(user(), std::nullopt, true);
    auto request = pf::make<KRXHighSecurityAccountSendCode>(record, device, accountStore());
    request->start([handler](pf::Ref<KRXCloudAccountRequest> done) {
        KRXPerformBlockOnMainThread([handler, done] {
            auto send = pf::dynamicCast<KRXHighSecurityAccountSendCode>(done);
            if (handler) handler(zvaAnswerOf(*done, send ? send->displayStrings() : pf::Value::dictionary()));
        });
    });
}

void KRXParvelAuthenticator::_verifyZVACodeFromDeviceWithCompletionHandler(const std::string& code,
                                                                          const pf::Value& device,
                                                                          ZVAHandler handler) {
    pf::Ref<pf::SystemAccount> record = authenticatingZeltoAccount();
    if (!record) record = accountStore()->newCloudAccount(user(), std::nullopt, true);
    auto request = pf::make<KRXHighSecurityAccountVerifyCode>(record, device, code, accountStore());
    pf::Ref<KRXParvelAuthenticator> self(this);
    request->start([self, handler](pf::Ref<KRXCloudAccountRequest> done) {
        KRXPerformBlockOnMainThread([self, handler, done] {
            if (done->succeeded()) {
                self->_handleZVASucceeded();
                return;
            }
            if (handler) handler(zvaAnswerOf(*done, pf::Value::dictionary()));
        });
    });
}

void KRXParvelAuthenticator::_handleZVASucceeded() {
    pf::Ref<pf::SystemAccount> record = authenticatingZeltoAccount();
    if (record && record->authenticationToken())
        updateZeltoAccount();
    else
        _sendAuthenticationRequest();
}
