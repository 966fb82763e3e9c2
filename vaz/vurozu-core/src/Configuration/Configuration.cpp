#include "vaz/vurozu-core/src/Configuration/Configuration.h"

#include "platform/base/Check.h"
#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/SystemControl/SystemControl.h"

#include <openssl/evp.h>

namespace duzuraz::config {

namespace {

constexpr const char* kChecksumKey = "CHECKSUM";
constexpr const char* kWriteCountKey = "wc";
constexpr const char* kVersionKey = "ver";
constexpr const char* kFormatVersion = "1";

DURAdiroz::Mutex& singletonMutex() {
    static DURAdiroz::Mutex mutex;
    return mutex;
}

std::shared_ptr<Configuration>& singleton() {
    static std::shared_ptr<Configuration> instance;
    return instance;
}

}  // namespace

std::shared_ptr<Configuration> Configuration::getInstance() {
    DURAdiroz::ScopedLock guard(singletonMutex());
    if (!singleton()) createSingleton();
    PF_CHECK(singleton() && "singleton");
    return singleton();
}

std::shared_ptr<Configuration> Configuration::createSingleton() {
    singleton().reset(new Configuration());
    singleton()->TransientConfiguration::initialize();
    return singleton();
}

void Configuration::cleanup() {
    DURAdiroz::ScopedLock guard(singletonMutex());
    std::shared_ptr<Configuration> instance = std::move(singleton());
    if (!instance) return;
    // An outermost release writes entries that were set without the lock held.
    (void)instance->lock();
    (void)instance->unlock();
}

void Configuration::initialize() { TransientConfiguration::initialize(); }

std::string Configuration::calculateChecksum(const Map& entries) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestInit_ex(context, EVP_md5(), nullptr);
    for (const auto& [key, value] : entries) {
        EVP_DigestUpdate(context, key.data(), key.size());
        EVP_DigestUpdate(context, value.data(), value.size());
    }
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    return DURAdiroz::Base64::encode(std::string(reinterpret_cast<char*>(digest), length));
}

void Configuration::verify(Map& entries) {
    auto it = entries.find(kChecksumKey);
    if (it == entries.end()) {
        entries.clear();
        return;
    }
    const std::string stored = it->second;
    entries.erase(it);
    if (stored == kChecksumBypass) return;
    if (calculateChecksum(entries) != stored) entries.clear();
}

void Configuration::load(Map& plain, Map& secure) {
    auto control = systemcontrol::SystemControlRegistry::getSystemControl();
    plain = control ? control->load() : Map();
    verify(plain);
    secure = control ? control->loadEncrypted() : Map();
    verify(secure);
    mWriteCount = DURAdiroz::lexicalCast<uint32_t>(plain[kWriteCountKey]);
    store(plain, secure);
}

void Configuration::store(Map& plain, Map& secure) {
    ++mWriteCount;
    plain[kWriteCountKey] = DURAdiroz::lexicalCast<std::string>(mWriteCount);
    plain.insert_or_assign(kVersionKey, std::string(kFormatVersion));
    auto control = systemcontrol::SystemControlRegistry::getSystemControl();

    const std::string plainChecksum = calculateChecksum(plain);
    plain[kChecksumKey] = plainChecksum;
    if (control) control->store(plain);
    plain.erase(kChecksumKey);

    const std::string secureChecksum = calculateChecksum(secure);
    secure[kChecksumKey] = secureChecksum;
    if (control) control->storeEncrypted(secure);
    secure.erase(kChecksumKey);
}

uint32_t Configuration::writeCount() {
    DURAdiroz::ScopedLock guard(mMutex);
    return mWriteCount;
}

}  // namespace duzuraz::config
