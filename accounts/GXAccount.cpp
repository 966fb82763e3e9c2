#include "accounts/GXAccount.h"

#include "accounts/GXAccountType.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "platform/base/Error.h"
#include "platform/base/UUID.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/prefs/Keychain.h"
#include "platform/services/KRXLog.h"

namespace {

constexpr const char* kOptionsSetKey = "com.zelto.dorvane.account-options.set";
constexpr const char* kVersionKey = "com.zelto.dorvane.account.version";
constexpr const char* kGUIDKey = "com.zelto.dorvane.account.GUID";
constexpr const char* kAccountNameKey = "com.zelto.dorvane.account.account-name";
constexpr const char* kSystemKey = "com.zelto.dorvane.account.system";
constexpr const char* kTypeKey = "com.zelto.dorvane.account.type";
// The misspelling is part of the stored format.
constexpr const char* kMetadataKey = "com.zelto.dorvane.accout.metadata";

// The GUID as UTF-16 in the machine's byte order, led by a byte-order mark.
pf::Bytes genericAttributeForGUID(const std::string& guid) {
    pf::Bytes bytes;
    bytes.reserve(2 * (guid.size() + 1));
    auto append = [&bytes](uint16_t unit) {
        const auto* raw = reinterpret_cast<const uint8_t*>(&unit);
        bytes.insert(bytes.end(), raw, raw + sizeof unit);
    };
    append(0xFEFF);
    // GUIDs are ASCII (they are checked to be canonical before they name anything).
    for (unsigned char c : guid) append(c);
    return bytes;
}

long statusOf(const pf::Ref<pf::Error>& error) { return error ? static_cast<long>(error->code()) : -1L; }

bool isNotFound(const pf::Ref<pf::Error>& error) {
    return error && error->domain() == pf::PFKeychainErrorDomain &&
           error->code() == pf::kPFKeychainItemNotFoundError;
}

}  // namespace

GXAccount::GXAccount(std::string accountName) : GXAccount(std::move(accountName), _currentVersion()) {}

GXAccount::GXAccount(std::string accountName, int32_t currentVersion)
    : _versionNumber(currentVersion),
      _guid(pf::UUID::random().UUIDString()),
      _accountName(std::move(accountName)) {}

GXAccount::GXAccount(pf::KeyedUnarchiver& coder) {
    _accountOptionsSet = coder.decodeBoolForKey(kOptionsSetKey);
    _versionNumber = coder.decodeInt32ForKey(kVersionKey);
    _guid = coder.decodeStringForKey(kGUIDKey).value_or("");
    _accountName = coder.decodeStringForKey(kAccountNameKey).value_or("");
    _isSystem = coder.decodeBoolForKey(kSystemKey);
    if (auto typeString = coder.decodeStringForKey(kTypeKey))
        _accountType = GXAccountType::initWithString(*typeString);
}

GXAccount::~GXAccount() = default;

void GXAccount::finishDecoding() {
    std::lock_guard lock(_lock);
    _metadata = pf::Value::dictionary();
    if (_guid.empty()) {
        _readProtectedInfo(pf::Value());
        return;
    }
    // An item that is there but cannot be read holds secrets this run never saw: it is left
    // alone until a later start reads it again.
    auto unreadable = [this] {
        _KRXForceLog(5, "GXLog", "GXAccount: Error unarchivng account with name:[%@]", _guid);
        _keychainWritesSuspended = true;
        _readProtectedInfo(pf::Value());
    };
    pf::Ref<pf::Error> error;
    auto item = pf::Keychain::sharedInstance()->findItem(_accountQuery(), &error);
    if (!item) {
        if (!isNotFound(error)) return unreadable();
        _readProtectedInfo(pf::Value());
        return;
    }
    pf::Value info = pf::KeyedUnarchiver::unarchiveDictionaryWithData(item->secret);
    if (info.isNull()) return unreadable();
    if (info[kMetadataKey].isDictionary()) _metadata = info[kMetadataKey];
    _readProtectedInfo(info);
}

void GXAccount::encodeWithCoder(pf::KeyedArchiver& coder) const {
    std::lock_guard lock(_lock);
    coder.encodeBoolForKey(_accountOptionsSet, kOptionsSetKey);
    coder.encodeInt32ForKey(_version(), kVersionKey);
    coder.encodeStringForKey(_guid, kGUIDKey);
    coder.encodeStringForKey(_accountName, kAccountNameKey);
    coder.encodeBoolForKey(_isSystem, kSystemKey);
    if (_accountType) coder.encodeStringForKey(_accountType->typeString(), kTypeKey);

    pf::Value info = pf::Value::dictionary();
    if (_metadata.isDictionary()) info.setObjectForKey(_metadata, kMetadataKey);
    _writeProtectedInfo(info);
    auto value = pf::KeyedArchiver::archivedDataWithRootDictionary(info);
    if (!value) {
        _KRXForceLog(5, "GXLog", "GXAccount: Could not archive data for account %@", _guid);
        return;
    }
    writeKeychainItem(*value);
}

void GXAccount::writeKeychainItem(const pf::Bytes& value) const {
    if (_keychainWritesSuspended || _guid.empty()) return;
    auto keychain = pf::Keychain::sharedInstance();
    const pf::KeychainQuery query = _accountQuery();
    pf::Ref<pf::Error> error;
    if (keychain->findItem(query, &error)) {
        pf::Ref<pf::Error> updateError;
        if (!keychain->updateItems(query, value, pf::Value::dictionary(), &updateError))
            _KRXForceLog(5, "GXLog", "GXAccount: Updating account with name:[%@] failed with status[%ld]",
                         _guid, statusOf(updateError));
        return;
    }
    if (!isNotFound(error)) {
        // The item may exist but be unreadable now; adding another would shadow it.
        _KRXForceLog(5, "GXLog", "GXAccount: Looking up account with name:[%@] failed with status[%ld]",
                     _guid, statusOf(error));
        return;
    }
    pf::KeychainItem item;
    item.attributes = query.attributes;
    item.account = _accountName + "_" + _guid;
    item.service = _accountType ? _accountType->typeString() : std::string();
    item.secret = value;
    pf::Ref<pf::Error> addError;
    if (!keychain->addItem(item, &addError))
        _KRXForceLog(5, "GXLog", "GXAccount: Adding account with name:[%@] failed with status[%ld]",
                     _guid, statusOf(addError));
}

pf::KeychainQuery GXAccount::_accountQuery() const {
    pf::KeychainQuery query;
    if (_guid.empty()) return query;
    query.attributes.setObjectForKey(genericAttributeForGUID(_guid), pf::kPFKeychainGenericAttribute);
    if (auto group = _keychainAccessGroup())
        query.attributes.setObjectForKey(*group, pf::kPFKeychainAccessGroupAttribute);
    return query;
}

void GXAccount::willBeDeleted() {
    std::lock_guard lock(_lock);
    // An empty query would match every item of the keychain.
    if (_guid.empty()) return;
    pf::Ref<pf::Error> error;
    if (!pf::Keychain::sharedInstance()->deleteItems(_accountQuery(), &error))
        _KRXForceLog(5, "GXLog", "GXAccount: Removing account with name:[%@] failed with status[%ld]",
                     _guid, statusOf(error));
}

pf::Ref<GXAccountType> GXAccount::type() const {
    std::lock_guard lock(_lock);
    return _accountType ? _accountType : GXAccountType::unknown();
}

void GXAccount::setType(pf::Ref<GXAccountType> type) {
    std::lock_guard lock(_lock);
    _accountType = std::move(type);
}

std::string GXAccount::accountName() const {
    std::lock_guard lock(_lock);
    return _accountName;
}

void GXAccount::setAccountName(std::string accountName) {
    std::lock_guard lock(_lock);
    _accountName = std::move(accountName);
}

pf::Value GXAccount::metadataValueForKey(std::string_view key) const {
    std::lock_guard lock(_lock);
    return _metadata[key];
}

void GXAccount::setMetadataValueForKey(pf::Value value, std::string_view key) {
    std::lock_guard lock(_lock);
    if (value.isNull()) _metadata.removeObjectForKey(key);
    else _metadata.setObjectForKey(std::move(value), key);
}

pf::Value GXAccount::sessionValueForKey(std::string_view key) const {
    std::lock_guard lock(_lock);
    return _session[key];
}

void GXAccount::setSessionValueForKey(pf::Value value, std::string_view key) {
    std::lock_guard lock(_lock);
    if (_session.isNull()) _session = pf::Value::dictionary();
    if (value.isNull()) _session.removeObjectForKey(key);
    else _session.setObjectForKey(std::move(value), key);
}

void GXAccount::markAsDirty() {
    pf::Ref<GXAccount> protectedThis(this);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXAccountDirtyNotification, this);
}

bool GXAccount::accountOptionsSet() const {
    std::lock_guard lock(_lock);
    return _accountOptionsSet;
}

void GXAccount::markAccountOptionsAsSet() {
    std::lock_guard lock(_lock);
    _accountOptionsSet = true;
}

void GXAccount::resetAccountOptions() {
    std::lock_guard lock(_lock);
    if (_lockedForAuthenticator) return;
    _resetSession();
    _accountOptionsSet = false;
}

void GXAccount::resetSession() {
    std::lock_guard lock(_lock);
    if (_lockedForAuthenticator) return;
    _resetSession();
}

void GXAccount::_resetSession() {
    std::lock_guard lock(_lock);
    if (!_session.isNull()) _session = pf::Value::dictionary();
}

void GXAccount::acquireAuthenticatorLock() {
    std::lock_guard lock(_lock);
    _lockedForAuthenticator = true;
}

void GXAccount::releaseAuthenticatorLock() {
    std::lock_guard lock(_lock);
    _lockedForAuthenticator = false;
}

bool GXAccount::lockedForAuthenticator() const {
    std::lock_guard lock(_lock);
    return _lockedForAuthenticator;
}

std::string GXAccount::_assignedGUID() const {
    std::lock_guard lock(_lock);
    return _guid;
}

bool GXAccount::_isSystemAccount() const {
    std::lock_guard lock(_lock);
    return _isSystem;
}

int32_t GXAccount::_version() const {
    std::lock_guard lock(_lock);
    return _versionNumber;
}

void GXAccount::_setVersion(int32_t version) {
    std::lock_guard lock(_lock);
    _versionNumber = version;
}

pf::Ref<GXAccount> GXAuthenticationManagerInterface::currentAccount() { return nullptr; }
