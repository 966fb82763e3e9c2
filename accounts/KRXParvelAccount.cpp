#include "accounts/KRXParvelAccount.h"

#include "accounts/GXAccountType.h"
#include "accounts/KRXParvelPhotosFeaturesInterface.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/accounts/SystemAccountStore.h"

namespace {
constexpr const char* kManifestKey = "KRXHalvernAccountManifest";
}

KRXParvelAccount::KRXParvelAccount(std::string accountName)
    : GXUserPasswordAccount(std::move(accountName), _currentVersion()) {}

KRXParvelAccount::KRXParvelAccount(std::string accountName, std::string personID)
    : GXUserPasswordAccount(std::move(accountName), _currentVersion()), _personID(std::move(personID)) {}

KRXParvelAccount::KRXParvelAccount(pf::KeyedUnarchiver& coder) : GXUserPasswordAccount(coder) {
    if (_version() == 1) {
        // Accounts from before the features had settings of their own had them all.
        if (KRXParvelPhotosFeaturesInterface* settings = KRXParvelPhotosFeaturesInterface::shared()) {
            for (int64_t feature : {0, 1})
                if (!settings->isPreferenceSetForParvelPhotosFeature(feature))
                    settings->setParvelPhotosFeatureEnabled(feature, true);
        }
        _setVersion(2);
    }
    pf::Value manifest = coder.decodeDictionaryForKey(kManifestKey);
    if (manifest.isDictionary()) _manifest = manifest;
}

void KRXParvelAccount::encodeWithCoder(pf::KeyedArchiver& coder) const {
    GXUserPasswordAccount::encodeWithCoder(coder);
    std::lock_guard lock(accountLock());
    if (_manifest.isDictionary()) coder.encodeDictionaryForKey(_manifest, kManifestKey);
}

pf::Ref<GXAccountType> KRXParvelAccount::type() const { return GXAccountType::halvern(); }

std::string KRXParvelAccount::personID() const {
    std::lock_guard lock(accountLock());
    return _personID;
}

void KRXParvelAccount::setPersonID(std::string personID) {
    std::lock_guard lock(accountLock());
    _personID = std::move(personID);
}

pf::Value KRXParvelAccount::manifest() const {
    std::lock_guard lock(accountLock());
    return _manifest;
}

void KRXParvelAccount::setManifest(pf::Value manifest) {
    {
        std::lock_guard lock(accountLock());
        _manifest = std::move(manifest);
    }
    markAsDirty();
}

void KRXParvelAccount::setPassword(std::optional<std::string> password) {
    if (pf::Ref<pf::SystemAccount> record = zeltoAccount()) record->setCredentialWithPassword(password);
    GXUserPasswordAccount::setPassword(std::move(password));
}

bool KRXParvelAccount::isAuthenticated() const {
    if (!_authenticatedAfterBoot.load() || _forceAuthentication.load()) return false;
    pf::Ref<pf::SystemAccount> record = zeltoAccount();
    return record && record->authenticationToken().has_value();
}

void KRXParvelAccount::willBeDeleted() {
    std::string person = personID();
    if (!person.empty()) {
        if (pf::Ref<pf::SystemAccount> record = accountStore()->accountForPersonID(person))
            accountStore()->removeAccount(record, nullptr);
        setPersonID(std::string());
    }
    GXUserPasswordAccount::willBeDeleted();
}

pf::Ref<pf::SystemAccount> KRXParvelAccount::zeltoAccount() const {
    std::string person = personID();
    return person.empty() ? nullptr : accountStore()->accountForPersonID(person);
}

pf::Ref<pf::SystemAccountStore> KRXParvelAccount::accountStore() const {
    return pf::SystemAccountStore::sharedInstance();
}

void KRXParvelAccount::_writeProtectedInfo(pf::Value& info) const {
    {
        std::lock_guard lock(accountLock());
        if (!_personID.empty()) info.setObjectForKey(_personID, KRXHalvernAccountZeltoAccountIdentifier);
    }
    GXUserPasswordAccount::_writeProtectedInfo(info);
}

void KRXParvelAccount::_readProtectedInfo(const pf::Value& info) {
    const pf::Value& person = info[KRXHalvernAccountZeltoAccountIdentifier];
    if (person.isString()) {
        setPersonID(person.stringValue());
    } else {
        // Without its system account the account's choices have to be made again.
        resetAccountOptions();
    }
    GXUserPasswordAccount::_readProtectedInfo(info);
}

void KRXParvelAccount::_resetSession() {
    _forceAuthentication.store(false);
    _authenticatedAfterBoot.store(false);
    GXUserPasswordAccount::_resetSession();
}
