/*
 * Holds the library's static set-up and answers which cipher wrappers a message may use. init
 * fills the table of allowed types, then starts the crypto factory and the wrapper registry, and
 * last picks the current type; isAllowedCipherWrapper runs it on demand.
 */
#include "vaz/vurozu-core/src/RODO/RODOLib.h"

#include "vaz/vurozu-core/src/RODO/CipherWrapper.h"
#include "vaz/vurozu-core/src/RODO/EncryptionType.h"
#include "vaz/vurozu-core/src/RODO/RodoCryptoFactory.h"

namespace rodo {

bool RODOLib::init_ = false;
std::map<std::shared_ptr<const EncryptionType>, bool, RODOLib::ByInstance> RODOLib::allowedEncryption_;
std::shared_ptr<const EncryptionType> RODOLib::type_;

void RODOLib::init() {
    if (init_) return;
    // Set before the other steps, so a permission query made during the set-up does not start it
    // again.
    init_ = true;
    allowedEncryption_[EncryptionType::NULL_CIPHER()] = false;
    allowedEncryption_[EncryptionType::TEST_CIPHER()] = false;
    allowedEncryption_[EncryptionType::FULL_CIPHER()] = true;
    (void)duzuraz::crypto::RodoCryptoFactory::init();  // always DZErr_OK: missing keys read as empty
    CipherWrapper::init();
    type_ = EncryptionType::FULL_CIPHER();
}

void RODOLib::cleanup() {
    // The next init then runs in full; the table and type_ keep their values until it does.
    init_ = false;
    CipherWrapper::cleanup();
    duzuraz::crypto::RodoCryptoFactory::cleanup();
}

bool RODOLib::isAllowedCipherWrapper(const std::shared_ptr<const CipherWrapper>& wrapper) {
    if (!init_) init();
    if (!wrapper) return false;
    // Wrappers match by address, not by content, so a separately built copy of the full wrapper is
    // refused.
    for (const auto& [type, allowed] : allowedEncryption_)
        if (type->wrapper.get() == wrapper.get()) return allowed;
    return false;
}

}  // namespace rodo
