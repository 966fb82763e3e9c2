#pragma once

#include "vaz/vurozu-core/src/Base/Noncopyable.h"
#include "vaz/vurozu-core/src/RODO/ICipherContext.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rodo {

class Buffer;
struct CipherSpec;
using Bytes = std::vector<uint8_t>;

// Frames a protected payload: the version byte, the IV block when the cipher has one, and the
// ciphertext block. The cipher context does the ciphering; a receiver finds the wrapper again
// from the first byte. Wrappers are process-wide instances told apart by identity.
class CipherWrapper : private duzuraz::Noncopyable {
public:
    using ICipherContext = duzuraz::crypto::ICipherContext;

    explicit CipherWrapper(std::string name) : name(std::move(name)) {}
    virtual ~CipherWrapper() = default;

    // Empty when refused: a context of another cipher, or one that will not start.
    virtual Bytes encrypt(const Bytes& plain, ICipherContext& context) const;
    virtual uint8_t version() const = 0;
    // "CipherWrapper[Full:0x02]".
    virtual std::string toString() const;
    virtual bool operator==(const CipherWrapper& other) const { return this == &other; }
    virtual bool operator!=(const CipherWrapper& other) const { return !(*this == other); }
    virtual std::shared_ptr<const CipherSpec> cipherSpec() const = 0;

    // By the payload's first byte, with a wrapper that is allowed and of the context's cipher;
    // empty for every refusal.
    static Bytes decrypt(const Bytes& payload, ICipherContext& context);
    static std::shared_ptr<const CipherWrapper> forID(uint8_t version);
    static void init();
    static void cleanup();

    static std::shared_ptr<const CipherWrapper> NULL_CIPHER();
    static std::shared_ptr<const CipherWrapper> TEST_CIPHER();
    static std::shared_ptr<const CipherWrapper> FULL_CIPHER();

    const std::string name;

protected:
    // `buffer` stands after the version byte.
    virtual Bytes doDecrypt(Buffer& buffer, ICipherContext& context) const;

private:
    static bool init_;
    static std::map<uint8_t, std::shared_ptr<const CipherWrapper>> wrappers_;
};

// Version 0: the plaintext in a block, unencrypted.
class CipherWrapper00 final : public CipherWrapper {
public:
    CipherWrapper00() : CipherWrapper("Null") {}
    Bytes encrypt(const Bytes& plain, ICipherContext& context) const override;
    uint8_t version() const override { return 0x00; }
    std::shared_ptr<const CipherSpec> cipherSpec() const override;

protected:
    Bytes doDecrypt(Buffer& buffer, ICipherContext& context) const override;
};

// Version 1: AES-128-ECB with PKCS#5 padding, no IV.
class CipherWrapper01 final : public CipherWrapper {
public:
    CipherWrapper01() : CipherWrapper("Test") {}
    uint8_t version() const override { return 0x01; }
    std::shared_ptr<const CipherSpec> cipherSpec() const override;
};

// Version 2: AES-128-CBC with PKCS#5 padding and a fresh random IV per message.
class CipherWrapper02 final : public CipherWrapper {
public:
    CipherWrapper02() : CipherWrapper("Full") {}
    uint8_t version() const override { return 0x02; }
    std::shared_ptr<const CipherSpec> cipherSpec() const override;
};

}  // namespace rodo
