#include "vaz/vurozu-core/src/ZADO/ZadoDeactivateChecker.h"

#include "vaz/vurozu-core/src/ZADO/AuthRenewRequest.h"
#include "tests/vaz/support/ZadoStubFixture.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {

using namespace duzuraz;
using IdPair = config::SystemData::IdPair;

struct Deactivations : VazLib::DeactivateListener {
    void notifyDeactivated(const std::string& account) override {
        std::lock_guard guard(mutex);
        accounts.push_back(account);
    }
    std::mutex mutex;
    std::vector<std::string> accounts;
};

class DeactivateCheckerTest : public vaztest::ZadoStubFixture {
protected:
    DeactivateCheckerTest() { zado::AuthRenewRequest::installErrorActions(); }
    Deactivations listener;
};

TEST_F(DeactivateCheckerTest, AsksForEveryAccountAndTellsTheDeactivatedOnes) {
    host.host->onBox = true;
    const std::string first = newAccount(false), second = newAccount(true), third = newAccount(false),
                      fourth = newAccount(false);
    ASSERT_EQ((std::vector<std::string>{first, second, third, fourth}),
              (std::vector<std::string>{"1", "2", "3", "4"}));
    registerStored("1", "T1", 1500000000, {"z1", "s1"}, freshKey(16, 10), freshKey(32, 11));
    registerCurrent("T2", 1500000000, {"z2", "s2"}, freshKey(16, 20), freshKey(32, 21));
    // "3" was signed out and keeps only its cookie pair: it registers again by it.
    config::Configuration::getInstance()->setByAccount("3", config::UserKeys::DuzurazId, "z3", true);
    // "4" has neither: nothing is asked for it.
    stub.script("authenticationrenewal", {vaztest::ZadoStub::error(8), vaztest::ZadoStub::renewed("N2", 2000000000)});
    stub.script("register", {vaztest::ZadoStub::registered("N3", 2000000000, "z3", "")});

    EXPECT_EQ(zado::ZadoDeactivateChecker::check(listener), DZErr_OK);
    EXPECT_EQ(listener.accounts, std::vector<std::string>{"1"});
    EXPECT_EQ(postedNames(), (std::vector<std::string>{"authenticationrenewal", "authenticationrenewal", "register"}));
    const auto posts = stub.records();
    EXPECT_EQ(posts[0].header("X-CTicket"), "T1");
    EXPECT_EQ(posts[1].header("X-CTicket"), "T2");
    EXPECT_NE(posts[2].payload.find("<zado:duzurazidreg><zado:duzurazidpair><zado:duzurazid>z3</zado:duzurazid>"),
              std::string::npos)
        << posts[2].payload;

    EXPECT_TRUE(host.host->logouts.empty()) << "another account's deactivation does not sign the user out";
    EXPECT_EQ(systemData().cTicket(), bytes("N2")) << "the current account, renewed";
    EXPECT_EQ(config::Configuration::getInstance()->getByAccount("3", config::UserKeys::CTicket), "N3");
    EXPECT_TRUE(systemData().isRegistered("1")) << "the service's word on another account clears nothing here";
}

TEST_F(DeactivateCheckerTest, WithoutAccountsAsksNothing) {
    EXPECT_EQ(zado::ZadoDeactivateChecker::check(listener), DZErr_OK);
    EXPECT_EQ(stub.count(), 0u);
    EXPECT_TRUE(listener.accounts.empty());
}

}  // namespace
