// What the program's start-up gets from installAccountServices(): the shell's "account types",
// "authentication managers" and "user notification centre" steps, called as the application
// delegate calls them, find the store's, Lanshare's and the cloud's classes and start the
// store's questions; the channels' token issuer is the cloud account's.
#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "accounts/KRXPFUserNotificationCenter.h"
#include "accounts/KRXParvelAccount.h"
#include "accounts/KRXParvelAuthenticationManager.h"
#include "accounts/KRXParvelChannelTokenIssuer.h"
#include "accounts/VQLumoraLanshareAccount.h"
#include "accounts/VQLumoraLanshareAuthenticationManager.h"
#include "accounts/VQLumoraStoreAccount.h"
#include "accounts/VQLumoraStoreAuthenticationManager.h"
#include "app/startup/AccountServices.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "platform/services/KRXLog.h"
#include "platform/store/KRXUserNotificationCenter.h"
#include "shell/services/GXAccountManagerInterface.h"
#include "shell/services/KRXPFUserNotificationCenterInterface.h"
#include "tests/support/TestRoot.h"
#include "tests/ui/doubles/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(AccountServicesTest, StartUpFindsTheAccountClassesAndManagersAndStartsTheQuestions) {
    vtest::TestRoot root;
    LogCapture log({kKRXSystemLog});
    GXAuthenticationManager::installStartupService();
    vimmera::installAccountServices();
    // What start-up installed stays for the process; a later test must not meet its presenter,
    // which would put a refused sign-in's question on that test's screen.
    struct Uninstall {
        ~Uninstall() {
            KRXUserNotificationCenter::sharedCenter()->stop();
            vimmera::uninstallAccountServicesForTesting();
            GXAuthenticationManager::uninstallStartupServiceForTesting();
        }
    } uninstall;
    GXAccountManagerInterface* accounts = GXAccountManagerInterface::shared();
    GXAuthenticationManagerInterface* managers = GXAuthenticationManagerInterface::shared();
    KRXPFUserNotificationCenterInterface* questions = KRXPFUserNotificationCenterInterface::shared();
    ASSERT_TRUE(accounts && managers && questions);

    // The names the application delegate's tables give.
    accounts->registerClassForType("VQLumoraStoreAccount", "lumora");
    accounts->registerClassForType("VQLumoraLanshareAccount", "lanshare");
    accounts->registerClassForType("VQMelviraAccount", "melvira");
    accounts->registerClassForType("KRXParvelAccount", "halvern");
    accounts->setupAccounts();
    accounts->openPlatformAccountStore();
    managers->registerManager("VQLumoraLanshareAuthenticationManager");
    managers->registerManager("VQLumoraStoreAuthenticationManager");
    managers->registerManager("KRXParvelAuthenticationManager");
    questions->startUserNotificationCenter();

    const std::vector<std::string> lines = log.linesOf(kKRXSystemLog);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("no class") != std::string::npos; }),
              0)
        << "every class the tables name is registered";

    auto store = GXAccountManager::sharedInstance()->accountWithNameOfTypeCreate("alice", GXAccountType::lumora().get(), true);
    EXPECT_TRUE(pf::dynamicCast<VQLumoraStoreAccount>(store));
    auto lanshare =
        GXAccountManager::sharedInstance()->accountWithNameOfTypeCreate("alice", GXAccountType::lanshare().get(), true);
    EXPECT_TRUE(pf::dynamicCast<VQLumoraLanshareAccount>(lanshare));
    EXPECT_TRUE(pf::dynamicCast<VQLumoraStoreAuthenticationManager>(
        GXAuthenticationManager::managerForAccountType(GXAccountType::lumora().get())));
    EXPECT_TRUE(pf::dynamicCast<VQLumoraLanshareAuthenticationManager>(
        GXAuthenticationManager::managerForAccountType(GXAccountType::lanshare().get())));
    auto cloud = GXAccountManager::sharedInstance()->accountWithNameOfTypeCreate("ada", GXAccountType::halvern().get(), true);
    EXPECT_TRUE(pf::dynamicCast<KRXParvelAccount>(cloud));
    EXPECT_TRUE(pf::dynamicCast<KRXParvelAuthenticationManager>(
        GXAuthenticationManager::managerForAccountType(GXAccountType::halvern().get())));

    EXPECT_TRUE(KRXPFUserNotificationCenter::sharedInstance());
    // A channel's script gets the cloud account only through the cloud account's own issuer.
    EXPECT_TRUE(dynamic_cast<KRXParvelChannelTokenIssuer*>(KRXChannelTokenIssuerInterface::shared()));
}

}  // namespace
