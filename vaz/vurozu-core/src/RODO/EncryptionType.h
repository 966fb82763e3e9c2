#pragma once

#include <memory>
#include <string>

namespace rodo {

class CipherWrapper;

// An encryption type the library can be set to, bound to the wrapper that frames its payloads.
// Process-wide instances, told apart by identity.
class EncryptionType {
public:
    EncryptionType(std::string name, std::shared_ptr<const CipherWrapper> wrapper)
        : name(std::move(name)), wrapper(std::move(wrapper)) {}
    EncryptionType(const EncryptionType&) = delete;
    EncryptionType& operator=(const EncryptionType&) = delete;

    // "EncryptionType[Full:CipherWrapper[Full:0x02]]".
    std::string toString() const;

    static std::shared_ptr<const EncryptionType> NULL_CIPHER();
    static std::shared_ptr<const EncryptionType> TEST_CIPHER();
    static std::shared_ptr<const EncryptionType> FULL_CIPHER();

    const std::string name;
    const std::shared_ptr<const CipherWrapper> wrapper;
};

}  // namespace rodo
