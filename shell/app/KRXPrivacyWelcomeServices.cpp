/*
 * Implements the shared privacy welcome interface with the set-up screen and the active store
 * account. The welcome manager calls in here to make the screen and to read or write the account's
 * answer. The screen's own answer goes back to the manager through the recorder, and the manager
 * then writes both account and file. The account is looked up at each call, so a switch of account
 * takes effect at once.
 */
#include "shell/app/KRXPrivacyWelcomeServices.h"

#include "platform/services/KRXStoreAccountManager.h"
#include "platform/store/QVAccount.h"
#include "shell/app/KRXPrivacyWelcomeManager.h"
#include "system/setup/KRXPrivacyWelcomeController.h"
#include "ui/core/appliances/GXApplianceInfo.h"

void KRXPrivacyWelcomeServices::installStartupService() {
    // Static, so that the pointer handed to setShared stays valid after this returns.
    static KRXPrivacyWelcomeServices services;
    KRXPrivacyWelcomeServicesInterface::setShared(&services);
}

pf::Ref<GXController> KRXPrivacyWelcomeServices::makePrivacyWelcomeController(
    const pf::Ref<GXApplianceInfo>& appliance) {
    pf::Ref<KRXPrivacyWelcomeController> welcome = KRXPrivacyWelcomeController::initWithApplicance(appliance);
    if (!welcome) return nullptr;
    welcome->setAcknowledgementRecorder([](bool acknowledged, const pf::Ref<GXApplianceInfo>& info) {
        KRXPrivacyWelcomeManager::setPrivacyAcknowledgementForAppliance(acknowledged, info);
    });
    return welcome;
}

void KRXPrivacyWelcomeServices::setDismissalHandlerForWelcomeController(GXController& welcome,
                                                                       std::function<void(bool acknowledged)> handler) {
    // A controller of another type is left alone and its handler is dropped.
    if (auto* privacyWelcome = dynamic_cast<KRXPrivacyWelcomeController*>(&welcome))
        privacyWelcome->setDismissalHander(std::move(handler));
}

bool KRXPrivacyWelcomeServices::accountAcknowledgedPrivacyForIdentifier(const std::string& identifier) {
    pf::Ref<QVAccount> account = KRXStoreAccountManager::sharedInstance()->activeAccount();
    // Without an active account the answer is no.
    return account && account->isPrivacyAcknowledgedForIdentifier(identifier);
}

void KRXPrivacyWelcomeServices::setAccountPrivacyAcknowledgementForIdentifier(bool acknowledged,
                                                                              const std::string& identifier) {
    if (pf::Ref<QVAccount> account = KRXStoreAccountManager::sharedInstance()->activeAccount())
        account->setPrivacyAcknowledgedForIdentifier(acknowledged, identifier);
}
