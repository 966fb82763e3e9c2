#include "vaz/vurozu-core/src/RODO/CipherWrapper.h"

#include "vaz/vurozu-core/src/RODO/Asn1.h"
#include "vaz/vurozu-core/src/RODO/Cipher.h"
#include "vaz/vurozu-core/src/RODO/RODOLib.h"
#include "vaz/vurozu-core/src/RODO/RodoSupport.h"

namespace rodo {

bool CipherWrapper::init_ = false;
std::map<uint8_t, std::shared_ptr<const CipherWrapper>> CipherWrapper::wrappers_;

std::shared_ptr<const CipherWrapper> CipherWrapper::NULL_CIPHER() {
    static const std::shared_ptr<const CipherWrapper> wrapper = std::make_shared<const CipherWrapper00>();
    return wrapper;
}

std::shared_ptr<const CipherWrapper> CipherWrapper::TEST_CIPHER() {
    static const std::shared_ptr<const CipherWrapper> wrapper = std::make_shared<const CipherWrapper01>();
    return wrapper;
}

std::shared_ptr<const CipherWrapper> CipherWrapper::FULL_CIPHER() {
    static const std::shared_ptr<const CipherWrapper> wrapper = std::make_shared<const CipherWrapper02>();
    return wrapper;
}

std::shared_ptr<const CipherSpec> CipherWrapper00::cipherSpec() const { return CipherSpec::NULL_CIPHER(); }
std::shared_ptr<const CipherSpec> CipherWrapper01::cipherSpec() const { return CipherSpec::AES_128_ECB_PKCS5(); }
std::shared_ptr<const CipherSpec> CipherWrapper02::cipherSpec() const { return CipherSpec::AES_128_CBC_PKCS5(); }

std::string CipherWrapper::toString() const { return "CipherWrapper[" + name + ":0x" + Util::toHexString(version()) + "]"; }

void CipherWrapper::init() {
    if (init_) return;
    init_ = true;
    for (const auto& wrapper : {NULL_CIPHER(), TEST_CIPHER(), FULL_CIPHER()}) wrappers_[wrapper->version()] = wrapper;
}

void CipherWrapper::cleanup() {
    init_ = false;
    wrappers_.clear();
}

std::shared_ptr<const CipherWrapper> CipherWrapper::forID(uint8_t version) {
    if (!init_) init();
    auto found = wrappers_.find(version);
    return found == wrappers_.end() ? nullptr : found->second;
}

Bytes CipherWrapper::encrypt(const Bytes& plain, ICipherContext& context) const {
    if (!init_) init();
    const std::shared_ptr<const CipherSpec> spec = cipherSpec();
    if (spec->id != context.spec()) return {};
    Buffer buffer(plain.size() + spec->ivSize + spec->blockSize + 1);
    if (!buffer.put(version())) return {};
    Bytes iv;
    if (spec->ivSize > 0) {
        iv = Random::next(spec->ivSize);
        if (!buffer.put(OctetString(iv))) return {};
    }
    if (!context.encryptInit(iv)) return {};
    Bytes ciphertext = context.update(plain);
    const Bytes last = context.final();
    ciphertext.insert(ciphertext.end(), last.begin(), last.end());
    if (!buffer.put(OctetString(std::move(ciphertext)))) return {};
    return buffer.toByteArray();
}

Bytes CipherWrapper00::encrypt(const Bytes& plain, ICipherContext&) const {
    Buffer buffer(plain.size() + 3);
    if (!buffer.put(version()) || !buffer.put(OctetString(plain))) return {};
    return buffer.toByteArray();
}

Bytes CipherWrapper::decrypt(const Bytes& payload, ICipherContext& context) {
    if (!init_) init();
    Buffer buffer(payload);
    UInt8 version;
    if (!buffer.nextUInt8(version)) return {};
    const std::shared_ptr<const CipherWrapper> wrapper = forID(version.value());
    if (!wrapper) return {};
    if (!RODOLib::isAllowedCipherWrapper(wrapper)) return {};
    if (wrapper->cipherSpec()->id != context.spec()) return {};
    return wrapper->doDecrypt(buffer, context);
}

Bytes CipherWrapper::doDecrypt(Buffer& buffer, ICipherContext& context) const {
    const std::shared_ptr<const CipherSpec> spec = cipherSpec();
    Bytes iv;
    if (spec->ivSize > 0) {
        OctetString ivBlock;
        if (!buffer.nextOctetString(ivBlock)) return {};
        if (ivBlock.byteLength() != spec->ivSize) return {};
        iv = ivBlock.toByteArray();
    }
    context.decryptInit(iv);
    OctetString data;
    if (!buffer.nextOctetString(data)) return {};
    if (buffer.unread() != 0) return {};
    // What is decrypted came from outside: a block whose padding does not check is a payload that
    // does not open, never a reason to stop the program.
    try {
        Bytes plain = context.update(data.toByteArray());
        const Bytes last = context.final();
        plain.insert(plain.end(), last.begin(), last.end());
        return plain;
    } catch (const OpenSSLException&) {
        return {};
    }
}

Bytes CipherWrapper00::doDecrypt(Buffer& buffer, ICipherContext&) const {
    OctetString data;
    if (!buffer.nextOctetString(data) || buffer.unread() != 0) return {};
    return data.toByteArray();
}

}  // namespace rodo
