/*
 * Keeps credentials in a map in memory, backed by the keychain for permanent ones. Both getters go
 * through lookUp, which tries the map first and then the keychain; both setters go through store,
 * which writes in the same order. The two build their key with entryKey, so what store files under
 * a space and user is what lookUp finds. The mutex covers just the map and is not held during a
 * keychain call.
 */
#include "platform/prefs/URLCredentialStorage.h"

#include "platform/prefs/Keychain.h"

namespace pf {
namespace {

constexpr const char* kService = "URLCredential";

// A default is filed under a marker in place of its user name, so it can be found without knowing
// the user, and asking by user does not reach it. For space key "2 h:443 r" and user "u1" the
// entry is "2 h:443 r", a newline, then "u1".
std::string entryKey(const URLProtectionSpace& space, const std::string& user, bool isDefault) {
    return space.key() + "\n" + (isDefault ? std::string("\x01" "default") : user);
}

}  // namespace

std::string URLProtectionSpace::key() const {
    return std::to_string(int(type)) + " " + host + ":" + std::to_string(port) + " " + realm;
}

URLCredentialStorage::URLCredentialStorage(Ref<Keychain> keychain) : _keychain(std::move(keychain)) {}
URLCredentialStorage::~URLCredentialStorage() = default;

std::optional<URLCredential> URLCredentialStorage::lookUp(const URLProtectionSpace& space, const std::string& user,
                                                          bool isDefault) {
    std::string key = entryKey(space, user, isDefault);
    {
        std::lock_guard lock(_mutex);
        auto it = _credentials.find(key);
        if (it != _credentials.end()) return it->second;
    }
    if (!_keychain) return std::nullopt;
    KeychainQuery query;
    query.service = kService;
    query.account = key;
    std::optional<KeychainItem> item = _keychain->findItem(query);
    if (!item) return std::nullopt;
    URLCredential credential;
    credential.user = item->attributes["user"].stringValue();
    // An empty secret alone cannot tell an empty password from none, so the flag that store wrote
    // decides.
    if (item->attributes["hasPassword"].boolValue()) credential.password = std::string(item->secret.begin(), item->secret.end());
    credential.persistence = URLCredential::Persistence::Permanent;
    std::lock_guard lock(_mutex);
    // Later look-ups of this key are then answered from memory.
    _credentials[key] = credential;
    return credential;
}

void URLCredentialStorage::store(const URLCredential& credential, const URLProtectionSpace& space, bool isDefault) {
    if (credential.persistence == URLCredential::Persistence::None) return;
    std::string key = entryKey(space, credential.user, isDefault);
    {
        std::lock_guard lock(_mutex);
        _credentials[key] = credential;
    }
    // Session credentials stop here and live in the map alone.
    if (!_keychain || credential.persistence != URLCredential::Persistence::Permanent) return;
    KeychainQuery query;
    query.service = kService;
    query.account = key;
    (void)_keychain->deleteItems(query);  // none there is the usual case
    KeychainItem item;
    item.service = kService;
    item.account = key;
    if (credential.password) item.secret = Bytes(credential.password->begin(), credential.password->end());
    item.attributes.setObjectForKey(credential.user, "user");
    item.attributes.setObjectForKey(bool(credential.password), "hasPassword");
    // A keychain that cannot be written still leaves the credential for this process.
    (void)_keychain->addItem(item);
}

std::optional<URLCredential> URLCredentialStorage::credential(const URLProtectionSpace& space, const std::string& user) {
    return lookUp(space, user, false);
}

std::optional<URLCredential> URLCredentialStorage::defaultCredential(const URLProtectionSpace& space) {
    return lookUp(space, {}, true);
}

void URLCredentialStorage::setCredential(const URLCredential& credential, const URLProtectionSpace& space) {
    store(credential, space, false);
}

void URLCredentialStorage::setDefaultCredential(const URLCredential& credential, const URLProtectionSpace& space) {
    store(credential, space, true);
}

}  // namespace pf
