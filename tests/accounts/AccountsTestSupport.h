#pragma once

#include "accounts/GXAccount.h"
#include "accounts/GXAccountClass.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXUserPasswordAccount.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/prefs/Keychain.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace vtest {

// A file as plistutil reads it (null when plistutil cannot).
inline pf::Value plistutilRead(const std::string& path) {
    std::string command = "plistutil -i '" + path + "' -f xml 2>/dev/null";
    std::string xml;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) xml.append(buffer, n);
    if (pclose(pipe) != 0) return {};
    return pf::propertyListWithData(pf::Bytes(xml.begin(), xml.end()));
}

struct PostedNotification {
    std::string name;
    pf::Object* object;
};

// A temporary box root with its keychain, a manager over it that knows "com.example.channel"
// as a user-password type, the "GXLog" lines and the manager's notifications.
class AccountsTest : public ::testing::Test {
protected:
    AccountsTest() {
        for (const char* name : {GXPreferredEstablished, GXPreferredAccountRemoved, GXAccountRemoved}) {
            tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this](pf::Notification* notification) {
                    std::lock_guard lock(postedLock);
                    posted.push_back({notification->name(), notification->object()});
                }));
        }
        manager = freshManager();
        manager->setupAccounts();
    }
    ~AccountsTest() override {
        for (const auto& token : tokens) pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        pf::Keychain::setFindFaultForTesting(0);
        pf::clearFileFaultsForTesting();
    }

    pf::Ref<GXAccountManager> freshManager() {
        auto fresh = pf::make<GXAccountManager>(GXAccountManager::IndependentInstance());
        fresh->registerClassForType(GXAccountClass::of<GXUserPasswordAccount>(), channel.get());
        return fresh;
    }
    // A new manager over the same files, as after a restart of the box.
    void restart() {
        manager = freshManager();
        manager->setupAccounts();
    }

    pf::Ref<GXUserPasswordAccount> managedAnna() {
        auto account = pf::dynamicCast<GXUserPasswordAccount>(
            manager->accountWithNameOfTypeCreate("anna", channel.get(), true));
        account->setPassword("pw");
        manager->manageAccount(account.get());
        return account;
    }

    std::string fileOf(const GXAccount& account) const {
        return manager->dataPath() + "/" + account._assignedGUID() + ".acct";
    }
    std::string prefsFile() const { return manager->accountPath() + "/prefs"; }

    std::vector<pf::KeychainItem> keychainItems() {
        return pf::Keychain::sharedInstance()->findItems(pf::KeychainQuery()).value_or(
            std::vector<pf::KeychainItem>());
    }
    // The decoded value of the one item whose account attribute is `account`.
    pf::Value itemValue(const std::string& account) {
        for (const auto& item : keychainItems())
            if (item.account == account) return pf::KeyedUnarchiver::unarchiveDictionaryWithData(item.secret);
        return {};
    }
    // The "$values" of an account file, and a rewrite of them (to make records another build or
    // a damaged disk could hold).
    pf::Value recordValues(const std::string& path) {
        return pf::propertyListWithData(*pf::readFile(path))["$top"]["$values"];
    }
    void rewriteRecord(const std::string& path, const std::string& key, pf::Value value) {
        pf::Value document = pf::propertyListWithData(*pf::readFile(path));
        pf::Value top = document["$top"];
        pf::Value values = top["$values"];
        values.setObjectForKey(std::move(value), key);
        top.setObjectForKey(values, "$values");
        document.setObjectForKey(top, "$top");
        ASSERT_TRUE(pf::writeFileAtomically(path, *pf::dataWithPropertyList(document, pf::PropertyListFormat::Binary)));
    }

    std::vector<std::string> postedNames() {
        std::lock_guard lock(postedLock);
        std::vector<std::string> names;
        for (const auto& p : posted) names.push_back(p.name);
        return names;
    }
    void clearPosted() {
        std::lock_guard lock(postedLock);
        posted.clear();
    }

    TestRoot root;
    LogCapture logs{"GXLog"};
    pf::Ref<GXAccountType> channel = GXAccountType::initWithString("com.example.channel");
    pf::Ref<GXAccountManager> manager;
    std::mutex postedLock;
    std::vector<PostedNotification> posted;
    std::vector<pf::Ref<pf::Object>> tokens;
};

}  // namespace vtest
