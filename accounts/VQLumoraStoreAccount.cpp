#include "accounts/VQLumoraStoreAccount.h"

#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/VQLumoraStoreAuthenticator.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"

#include <charconv>

namespace {

constexpr uint64_t kScopeTransaction = 3;
constexpr uint64_t kScopeBasic = 2;

// A stored person identifier: a number as it is, a text read as a plain decimal number.
std::optional<int64_t> personIdentifierOf(const pf::Value& value) {
    if (value.isInteger()) return value.intValue();
    if (!value.isString()) return std::nullopt;
    const std::string& text = value.stringValue();
    int64_t number = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return number;
}

}  // namespace

VQLumoraStoreAccount::VQLumoraStoreAccount(pf::Ref<QVAccount> account)
    : VQLumoraAccount(account ? account->accountName() : std::string(), _currentVersion()),
      _platformStoreAccount(std::move(account)) {}

VQLumoraStoreAccount::VQLumoraStoreAccount(pf::KeyedUnarchiver& coder) : VQLumoraAccount(coder) {}

VQLumoraStoreAccount::~VQLumoraStoreAccount() = default;

GXAccountClass VQLumoraStoreAccount::accountClass() {
    GXAccountClass accountClass;
    accountClass.name = kArchiveClassName;
    accountClass.makeWithAccountName = [](const std::string& accountName) -> pf::Ref<GXAccount> {
        return pf::make<VQLumoraStoreAccount>(pf::make<QVAccount>(accountName, 0));
    };
    accountClass.makeWithCoder = [](pf::KeyedUnarchiver& coder) -> pf::Ref<GXAccount> {
        auto account = pf::make<VQLumoraStoreAccount>(coder);
        if (coder.hasFailed()) return account;
        account->finishDecoding();
        VQLumoraStoreAuthenticator::upgradeAccountCoder(*account, coder);
        if (account->version() != _currentVersion()) account->_upgradeToVersion4();
        return account;
    };
    return accountClass;
}

pf::Ref<GXAccountType> VQLumoraStoreAccount::type() const { return GXAccountType::lumora(); }

pf::Ref<QVAccount> VQLumoraStoreAccount::platformStoreAccount() const {
    std::lock_guard lock(accountLock());
    return _platformStoreAccount;
}

void VQLumoraStoreAccount::_setPlatformStoreAccount(pf::Ref<QVAccount> account) {
    std::lock_guard lock(accountLock());
    _platformStoreAccount = std::move(account);
}

pf::Ref<QVAccount> VQLumoraStoreAccount::identifiedRecord() const {
    pf::Ref<QVAccount> record = platformStoreAccount();
    return record && record->uniqueIdentifier() ? record : nullptr;
}

bool VQLumoraStoreAccount::accountOptionsSet() const {
    pf::Ref<QVAccount> record = identifiedRecord();
    return record && record->isPasswordSet();
}

std::optional<std::string> VQLumoraStoreAccount::password() const {
    if (accountOptionsSet()) return platformStoreAccount()->password();
    return _ownPassword();
}

void VQLumoraStoreAccount::setPassword(std::optional<std::string> password) {
    if (pf::Ref<QVAccount> record = identifiedRecord()) (void)record->setPassword(password);
    VQLumoraAccount::setPassword(std::move(password));
}

bool VQLumoraStoreAccount::isValid() const { return identifiedRecord() != nullptr; }

bool VQLumoraStoreAccount::isAuthenticated() const {
    pf::Ref<QVAccount> record = platformStoreAccount();
    pf::Ref<QVAccount> active = KRXStoreAccountManager::sharedInstance()->activeAccount();
    return record && active && record->isEqual(*active);
}

void VQLumoraStoreAccount::awakeFromLoad(GXAccountManager& manager) {
    pf::Ref<VQLumoraStoreAccount> protectedThis(this);
    pf::Ref<GXAccount> preferred = manager.preferredAccountForType(type().get());
    pf::Ref<QVAccount> record = platformStoreAccount();
    if (preferred.get() == this && record) QVAccountStore::defaultStore()->setActiveAccount(record);
    manager.removeAccount(this);
}

pf::Value VQLumoraStoreAccount::_ownMetadataValueForKey(std::string_view key) const {
    return VQLumoraAccount::metadataValueForKey(key);
}

void VQLumoraStoreAccount::_setOwnMetadataValueForKey(pf::Value value, std::string_view key) {
    VQLumoraAccount::setMetadataValueForKey(std::move(value), key);
}

pf::Value VQLumoraStoreAccount::metadataValueForKey(std::string_view key) const {
    pf::Ref<QVAccount> record = platformStoreAccount();
    if (key == kVQLumoraStorePersonIdKey) {
        if (!record || !record->uniqueIdentifier()) return pf::Value();
        return pf::Value(record->uniqueIdentifier());
    }
    if (!record || !record->uniqueIdentifier()) return _ownMetadataValueForKey(key);
    if (key == GXAccountLumoraMatchSetting) return pf::Value(record->isLumoraMatchEnabled());
    if (key == GXAccountQuenbyOptInStatusKey) return pf::Value(record->hasOptedInToLumoraRadio());
    if (key == kVQLumoraStoreScopeKey)
        return pf::Value(int64_t(record->isOneClickEnabled() ? kScopeTransaction : kScopeBasic));
    return _ownMetadataValueForKey(key);
}

void VQLumoraStoreAccount::setMetadataValueForKey(pf::Value value, std::string_view key) {
    pf::Ref<QVAccount> record = identifiedRecord();
    if (!record || key == kVQLumoraStorePersonIdKey) {
        _setOwnMetadataValueForKey(std::move(value), key);
        return;
    }
    if (key == GXAccountLumoraMatchSetting) {
        record->setLumoraMatchEnabled(value.boolValue());
    } else if (key == GXAccountQuenbyOptInStatusKey) {
        record->setHasOptedInToLumoraRadio(value.boolValue());
    } else if (key == kVQLumoraStoreScopeKey) {
        // Only the number 3 is the transaction scope; any other value, or no number, is basic.
        record->setOneClickEnabled(value.isInteger() && uint64_t(value.intValue()) == kScopeTransaction);
    } else {
        _setOwnMetadataValueForKey(std::move(value), key);
    }
}

void VQLumoraStoreAccount::_upgradeToVersion4() {
    std::optional<int64_t> identifier = personIdentifierOf(_ownMetadataValueForKey(kVQLumoraStorePersonIdKey));
    if (identifier && uint64_t(*identifier) != 0) {
        _setOwnMetadataValueForKey(pf::Value(*identifier), kVQLumoraStorePersonIdKey);
    } else {
        // The value is the user's store identifier: it stays out of the log.
        _KRXLog(3, "GXLog", "Error reading Lumora account: no identifier");
        identifier.reset();
    }
    pf::Ref<QVAccount> record =
        identifier ? QVAccountStore::defaultStore()->accountWithUniqueIdentifier(*identifier) : nullptr;
    if (!record) {
        _KRXLog(3, "GXLog", "Error reading Lumora account: no store account for its uniqueIdentifier");
        return;
    }
    _setPlatformStoreAccount(record);
    std::optional<std::string> password = record->password();
    if (!password || password->empty()) password = _ownPassword();
    (void)record->setPassword(password);
    for (const char* key : {GXAccountLumoraMatchSetting, GXAccountQuenbyOptInStatusKey, kVQLumoraStoreScopeKey})
        _upgradeMetadataForKey(key);
    _setVersion(_currentVersion());
}

void VQLumoraStoreAccount::_upgradeMetadataForKey(std::string_view key) {
    pf::Value value = _ownMetadataValueForKey(key);
    setMetadataValueForKey(value, key);
}
