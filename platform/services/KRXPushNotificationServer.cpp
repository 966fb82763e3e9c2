/*
 * Routes push messages to the listeners of a topic and keeps two random device tokens in the
 * keychain. Listeners are stored as weak references, one entry for each listener and topic. A
 * delivery collects the matching entries under the mutex, then queues a block for the main thread
 * that checks each listener again before calling it. Token calls do not use the mutex; when two
 * first uses collide, the keychain decides which token stands.
 */
#include "platform/services/KRXPushNotificationServer.h"

#include "platform/base/Digest.h"
#include "platform/base/Error.h"
#include "platform/prefs/Keychain.h"
#include "platform/services/KRXMainThread.h"
#include "platform/services/KRXPushNotificationListener.h"

#include <algorithm>
#include <openssl/rand.h>

namespace {

constexpr const char* kTokenService = "com.zelto.vimmera.push-token";
constexpr const char* kPublicTokenAccount = "production";
constexpr const char* kDevTokenAccount = "development";
constexpr size_t kTokenLength = 32;

// Sets *missing only when the keychain reports that the item does not exist. Other errors, and an
// item whose secret is not 32 bytes long, return nullopt with *missing false, so the caller can
// tell "make one" from "leave it alone".
std::optional<pf::Bytes> storedToken(pf::Keychain& keychain, const char* account, bool* missing) {
    pf::KeychainQuery query;
    query.service = kTokenService;
    query.account = account;
    pf::Ref<pf::Error> error;
    std::optional<pf::KeychainItem> item = keychain.findItem(query, &error);
    *missing = !item && error && error->domain() == pf::PFKeychainErrorDomain &&
               error->code() == pf::kPFKeychainItemNotFoundError;
    if (!item || item->secret.size() != kTokenLength) return std::nullopt;
    return item->secret;
}

}  // namespace

pf::Ref<KRXPushNotificationServer> KRXPushNotificationServer::sharedInstance() {
    static KRXPushNotificationServer* server = pf::make<KRXPushNotificationServer>().leakRef();
    return pf::Ref<KRXPushNotificationServer>(server);
}

void KRXPushNotificationServer::start(bool qaEnvironment) {
    std::lock_guard lock(_mutex);
    _running = true;
    _qa = qaEnvironment;
}

void KRXPushNotificationServer::stop() {
    std::lock_guard lock(_mutex);
    _running = false;
}

bool KRXPushNotificationServer::isRunning() const {
    std::lock_guard lock(_mutex);
    return _running;
}

bool KRXPushNotificationServer::isQAEnvironment() const {
    std::lock_guard lock(_mutex);
    return _qa;
}

void KRXPushNotificationServer::addListenerForTopic(const pf::IWeak<KRXPushNotificationListener>& listener,
                                                    const std::string& topic) {
    // The raw pointer serves as an identity to compare with; calls to the listener go through the
    // weak reference.
    const KRXPushNotificationListener* key = listener.unsafePtr();
    if (!key || topic.empty()) return;
    std::lock_guard lock(_mutex);
    for (const Entry& entry : _entries)
        if (entry.key == key && entry.topic == topic) return;
    _entries.push_back({listener, key, topic});
}

void KRXPushNotificationServer::removeListener(const KRXPushNotificationListener* listener) {
    std::lock_guard lock(_mutex);
    // Also sweeps out entries of other listeners that no longer exist.
    std::erase_if(_entries, [&](const Entry& entry) { return entry.key == listener || entry.listener.isNull(); });
}

std::vector<std::string> KRXPushNotificationServer::topicsForListener(const KRXPushNotificationListener* listener) const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> topics;
    for (const Entry& entry : _entries)
        if (entry.key == listener && !entry.listener.isNull()) topics.push_back(entry.topic);
    return topics;
}

// Looks the token up, makes one if there is none, and looks again if storing fails. A token is
// returned only after it was read from or added to the keychain, so callers never get one that
// would differ next time.
std::string KRXPushNotificationServer::tokenNamed(const char* account) {
    pf::Ref<pf::Keychain> keychain = pf::Keychain::sharedInstance();
    if (!keychain) return "";
    bool missing = false;
    if (auto token = storedToken(*keychain, account, &missing)) return pf::hexString(*token);
    // A failed read is not taken for a missing token; otherwise a passing keychain error would
    // lead to a new token.
    if (!missing) return "";
    pf::KeychainItem item;
    item.service = kTokenService;
    item.account = account;
    item.secret.resize(kTokenLength);
    // RAND_bytes answers 1 on success; with any other result the buffer must not be used as a
    // token.
    if (RAND_bytes(item.secret.data(), int(item.secret.size())) != 1) return "";
    if (keychain->addItem(item)) return pf::hexString(item.secret);
    // Another first use stored its token in between: that one stands.
    if (auto token = storedToken(*keychain, account, &missing)) return pf::hexString(*token);
    return "";
}

std::string KRXPushNotificationServer::publicToken() { return tokenNamed(kPublicTokenAccount); }
std::string KRXPushNotificationServer::devToken() { return tokenNamed(kDevTokenAccount); }

bool KRXPushNotificationServer::deliverMessageForTopicUserInfo(const std::string& topic, const pf::Value& userInfo) {
    // Weak copies let the lock go before any listener runs and do not keep a listener alive while
    // the message waits.
    std::vector<pf::IWeak<KRXPushNotificationListener>> listeners;
    {
        std::lock_guard lock(_mutex);
        if (!_running) return false;
        for (const Entry& entry : _entries)
            if (entry.topic == topic) listeners.push_back(entry.listener);
    }
    if (listeners.empty()) return false;
    // Keeps the server alive until the queued block has run.
    pf::Ref<KRXPushNotificationServer> self(this);
    KRXPerformBlockOnMainThread([self, listeners, topic, userInfo] {
        for (const auto& weak : listeners) {
            // The strong reference holds the listener for the length of its callback; one that is
            // already gone is skipped.
            pf::IRef<KRXPushNotificationListener> listener = weak.strongRef();
            if (!listener) continue;
            // A listener removed after the message was queued hears no more of it.
            bool stillListening = false;
            // Asked just before each call, so a listener removed by an earlier callback of the
            // same message is left out too. The mutex is free again before the callback, which may
            // therefore add or remove listeners.
            for (const auto& t : self->topicsForListener(listener.get())) stillListening |= t == topic;
            if (stillListening) listener->pushNotificationServerDidReceiveMessageForTopicUserInfo(self.get(), topic, userInfo);
        }
    });
    // True means the message was queued, not that a listener has handled it.
    return true;
}
