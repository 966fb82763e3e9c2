#include "vaz/vurozu-core/src/Configuration/DeviceAccounts.h"

#include "vaz/vurozu-core/src/Base/Base64.h"
#include "vaz/vurozu-core/src/Base/LexicalCast.h"
#include "vaz/vurozu-core/src/Configuration/Configuration.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/RODO/RodoCryptoFactory.h"
#include "vaz/vurozu-core/src/Utilities/StringTokenizer.h"
#include "vaz/vurozu-partners/src/Kernel/ReadWriteLock.h"
#include "vaz/vurozu-partners/src/Kernel/Time.h"

namespace duzuraz::config {

using DURAdiroz::ScopedLock;
using crypto::RodoCryptoFactory;

namespace {

DURAdiroz::Mutex& instanceMutex() {
    static DURAdiroz::Mutex mutex;
    return mutex;
}

std::shared_ptr<DeviceAccounts>& instanceSlot() {
    static std::shared_ptr<DeviceAccounts> instance;
    return instance;
}

std::string textOf(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::string currentAccountOf(const std::shared_ptr<SystemData>& systemData) {
    return systemData ? systemData->currentDeviceAccount() : std::string();
}

}  // namespace

std::shared_ptr<DeviceAccounts> DeviceAccounts::instance() {
    ScopedLock guard(instanceMutex());
    std::shared_ptr<DeviceAccounts>& slot = instanceSlot();
    if (!slot) slot.reset(new DeviceAccounts());
    return slot;
}

void DeviceAccounts::cleanup() {
    ScopedLock guard(instanceMutex());
    instanceSlot().reset();
}

DeviceAccounts::DeviceAccounts() { load(); }

DeviceAccounts::~DeviceAccounts() = default;

void DeviceAccounts::load() {
    const std::string stored = Configuration::getInstance()->get<std::string>(SystemKeys::DeviceAccountList);
    std::vector<std::string> tokens;
    util::StringTokenizer::tokenize(stored, tokens, "|");
    ScopedLock guard(mAccountsMutex);
    mAccounts.clear();
    mLastAccountNumber = 0;
    if (tokens.empty()) return;
    mLastAccountNumber = DURAdiroz::lexicalCast<uint32_t>(tokens[0]);
    // A key left without its time is what a damaged list ends with; it is dropped.
    for (size_t i = 1; i + 1 < tokens.size(); i += 2)
        mAccounts[tokens[i]] = std::make_shared<AccountDetails>(tokens[i], DURAdiroz::lexicalCast<uint64_t>(tokens[i + 1]));
}

void DeviceAccounts::store() {
    std::string text;
    {
        ScopedLock guard(mAccountsMutex);
        text = std::to_string(mLastAccountNumber);
        for (const auto& [key, account] : mAccounts) text += "|" + key + "|" + std::to_string(account->lastUsed);
    }
    Configuration::getInstance()->set(SystemKeys::DeviceAccountList, text, false);
}

DZErrors DeviceAccounts::createAccount(std::string& key) {
    std::shared_ptr<Configuration> configuration = Configuration::getInstance();
    // The configuration lock comes before mAccountsMutex, and the space count reads the
    // configuration; the count check and the insertion then share one hold of the mutex, so
    // two threads cannot both take the last place.
    ScopedLock configurationHold(*configuration);
    {
        ScopedLock guard(mAccountsMutex);
        if (mAccounts.size() >= kMaxAccounts) return DZErr_DeviceAccount_TooManyAccounts;
        const uint32_t used = configuration->calculateUserSpace();
        const uint32_t budget = SecureStoreBudget::budgetedSpace(SecureStoreBudget::UserSpace);
        if (budget < used || budget - used < SecureStoreBudget::budgetedSpace(SecureStoreBudget::AccountSpace)) {
            DURAdiroz::Log::error(DURAdiroz::TRACE_SECURE_STORE,
                                  "Unable to add new device account due to insufficient secure store space: used space %d",
                                  static_cast<int>(used));
            return DZErr_NoMemory;
        }
        ++mLastAccountNumber;
        const std::string created = std::to_string(mLastAccountNumber);
        mAccounts[created] = std::make_shared<AccountDetails>(created, 0);
        key = created;
    }
    store();
    return DZErr_OK;
}

DZErrors DeviceAccounts::deleteAccount(const std::string& key) {
    {
        ScopedLock guard(mAccountsMutex);
        auto found = mAccounts.find(key);
        if (found == mAccounts.end()) return DZErr_DeviceAccount_InvalidKey;
        mAccounts.erase(found);
    }
    store();
    std::shared_ptr<SystemData> systemData = SystemDataRegistry::instance().get();
    if (systemData && systemData->currentDeviceAccount() == key) systemData->setCurrentDeviceAccount("");
    Configuration::getInstance()->clear(key);
    return DZErr_OK;
}

DZErrors DeviceAccounts::getCurrentAccount(std::string& key) {
    const std::string current = currentAccountOf(SystemDataRegistry::instance().get());
    if (current.empty()) return DZErr_DeviceAccount_NoCurrentKey;
    key = current;
    return DZErr_OK;
}

DZErrors DeviceAccounts::setCurrentAccount(const std::string& key) {
    std::shared_ptr<SystemData> systemData = SystemDataRegistry::instance().get();
    if (!systemData) return DZErr_Uninitialized;
    std::shared_ptr<Configuration> configuration = Configuration::getInstance();
    DURAdiroz::ScopedReadWriteLock auth(systemData->mAuthLock, true);
    ScopedLock configurationHold(*configuration);

    const std::string current = systemData->currentDeviceAccount();
    if (current == key) return DZErr_OK;
    if (!current.empty()) {
        // Filed under the outgoing account, which is still current.
        std::vector<uint8_t> encryptionKey, hmacKey;
        RodoCryptoFactory::getKeys(encryptionKey, hmacKey);
        configuration->set(UserKeys::ClientEncryptionKey, textOf(DURAdiroz::Base64::encode(encryptionKey)), true);
        configuration->set(UserKeys::ClientHmacKey, textOf(DURAdiroz::Base64::encode(hmacKey)), true);
    }
    {
        ScopedLock guard(mAccountsMutex);
        auto found = mAccounts.find(key);
        if (found == mAccounts.end()) return DZErr_DeviceAccount_InvalidKey;
        // A new record, so that references handed out earlier never change under their readers.
        found->second = std::make_shared<AccountDetails>(key, DURAdiroz::Time::now().ms());
    }
    store();
    systemData->setCurrentDeviceAccount(key);
    RodoCryptoFactory::setKeys(
        DURAdiroz::Base64::decode(bytesOf(configuration->get<std::string>(UserKeys::ClientEncryptionKey))),
        DURAdiroz::Base64::decode(bytesOf(configuration->get<std::string>(UserKeys::ClientHmacKey))));
    RodoCryptoFactory::setEphemeralKeys({}, {});
    return DZErr_OK;
}

void DeviceAccounts::unsetCurrentAccount() {
    if (std::shared_ptr<SystemData> systemData = SystemDataRegistry::instance().get())
        systemData->setCurrentDeviceAccount("");
}

bool DeviceAccounts::isValidKey(const std::string& key) {
    ScopedLock guard(mAccountsMutex);
    return mAccounts.count(key) != 0;
}

std::vector<std::shared_ptr<const AccountDetails>> DeviceAccounts::getDeviceAccounts() {
    ScopedLock guard(mAccountsMutex);
    std::vector<std::shared_ptr<const AccountDetails>> accounts;
    for (const auto& [key, account] : mAccounts) accounts.push_back(account);
    return accounts;
}

}  // namespace duzuraz::config
