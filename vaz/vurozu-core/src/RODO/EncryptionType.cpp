#include "vaz/vurozu-core/src/RODO/EncryptionType.h"

#include "vaz/vurozu-core/src/RODO/CipherWrapper.h"

namespace rodo {

std::string EncryptionType::toString() const { return "EncryptionType[" + name + ":" + wrapper->toString() + "]"; }

std::shared_ptr<const EncryptionType> EncryptionType::NULL_CIPHER() {
    static const auto type = std::make_shared<const EncryptionType>("None", CipherWrapper::NULL_CIPHER());
    return type;
}

std::shared_ptr<const EncryptionType> EncryptionType::TEST_CIPHER() {
    static const auto type = std::make_shared<const EncryptionType>("Test", CipherWrapper::TEST_CIPHER());
    return type;
}

std::shared_ptr<const EncryptionType> EncryptionType::FULL_CIPHER() {
    static const auto type = std::make_shared<const EncryptionType>("Full", CipherWrapper::FULL_CIPHER());
    return type;
}

}  // namespace rodo
