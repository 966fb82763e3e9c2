#pragma once

#include "platform/base/Object.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace pf {

class Keychain;

// Where a credential applies: a server (with its realm) or a proxy.
struct URLProtectionSpace {
    enum Type { ServerHTTP = 1, ServerHTTPS = 2, ProxyHTTP = 5, ProxyHTTPS = 6, ProxySOCKS = 8 };
    std::string host;
    int port = 0;
    Type type = ServerHTTP;
    std::string realm;  // none for proxies
    bool isProxy() const { return type >= ProxyHTTP; }
    // One text naming the space, for maps and keychain accounts.
    std::string key() const;
    bool operator<(const URLProtectionSpace& other) const { return key() < other.key(); }
};

struct URLCredential {
    enum class Persistence { None, ForSession, Permanent };
    std::string user;
    std::optional<std::string> password;
    Persistence persistence = Persistence::ForSession;
};

// A credential storage of this process's own. Permanent credentials are also kept in the
// keychain, so that they outlive the process; nothing else sees them. Thread-safe.
class URLCredentialStorage final : public Object {
public:
    // `keychain` may be null: permanent credentials then last as long as the process.
    explicit URLCredentialStorage(Ref<Keychain> keychain);

    std::optional<URLCredential> credential(const URLProtectionSpace& space, const std::string& user);
    std::optional<URLCredential> defaultCredential(const URLProtectionSpace& space);
    void setCredential(const URLCredential& credential, const URLProtectionSpace& space);
    void setDefaultCredential(const URLCredential& credential, const URLProtectionSpace& space);

private:
    ~URLCredentialStorage() override;
    std::optional<URLCredential> lookUp(const URLProtectionSpace& space, const std::string& user, bool isDefault);
    void store(const URLCredential& credential, const URLProtectionSpace& space, bool isDefault);

    Ref<Keychain> _keychain;
    std::mutex _mutex;
    std::map<std::string, URLCredential> _credentials;  // by space key and user ("" for the default)
};

}  // namespace pf
