#pragma once

#include <map>
#include <memory>

namespace rodo {

class CipherWrapper;
class EncryptionType;

// The static set-up of the message-security library: which encryption types are allowed, the
// current one, the wrapper registry and the crypto factory. init runs while the client core's
// library object is built, before any exchange; cleanup after the last.
class RODOLib {
public:
    RODOLib() = delete;

    static void init();
    static void cleanup();
    // Only the full wrapper is allowed: the unencrypted and ECB payloads would let anyone on the
    // path read or forge a message, so they are never accepted, whatever a payload claims.
    static bool isAllowedCipherWrapper(const std::shared_ptr<const CipherWrapper>& wrapper);

    static bool initialized() { return init_; }
    // The encryption type every new context encrypts with; empty before the first init.
    static std::shared_ptr<const EncryptionType> type() { return type_; }

private:
    struct ByInstance {
        bool operator()(const std::shared_ptr<const EncryptionType>& a,
                        const std::shared_ptr<const EncryptionType>& b) const {
            return a.get() < b.get();
        }
    };

    static bool init_;
    // Each type has a wrapper of its own, so the order of the walk never changes an answer.
    static std::map<std::shared_ptr<const EncryptionType>, bool, ByInstance> allowedEncryption_;
    static std::shared_ptr<const EncryptionType> type_;
};

}  // namespace rodo
