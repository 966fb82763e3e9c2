#include "Duzuraz/DuzurazServices.h"
#include "VimmeraBuildPaths.h"
#include "tests/Duzuraz/support/AccountServiceFixture.h"
#include "tests/support/ChildProcesses.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace duzuraztest {
namespace {

// The account requests against the interface server's stand-in (standins/duzuraz-config under
// nginx) as `scripts/run-box` starts it, with the accounts it ships with.
class DuzurazAccountStandIn : public AccountServiceFixture {
protected:
    DuzurazAccountStandIn() {
        char pattern[] = "/tmp/duzuraz-standin-XXXXXX";
        if (const char* made = mkdtemp(pattern)) mFolder = made;
        namespace fs = std::filesystem;
        fs::copy_file(ca.path("twoips.chain"), mFolder / "server.pem");
        fs::copy_file(ca.path("twoips.key"), mFolder / "server.key");
        fs::copy_file(VAZ_STANDINS "/content/duzuraz/config.xml", mFolder / "config.xml");
        mPid = vtest::startStandIn(VAZ_STANDINS "/duzuraz-config/serve.py", mFolder.string());
        const std::vector<int> ports = vtest::waitForStandInPorts(mPid, mFolder.string());
        EXPECT_FALSE(ports.empty()) << "the stand-in did not start; see " << mFolder.string();
        if (!ports.empty())
            facade->updateParams(pf::Value::dictionary(
                {{DuzurazStartParamAPIServerHostname, "127.0.0.1:" + std::to_string(ports[0])}}));
        DuzurazFacadeServices::setShared(std::make_shared<DuzurazServices>());
    }
    ~DuzurazAccountStandIn() override {
        vtest::endChild(mPid);
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }
    void signInAs(const std::string& id, const std::string& secure, const Opt& user) {
        facade->purgeIdentity();
        ASSERT_TRUE(facade->setDeviceTokensFromZadoCookies(accountCookies("DuzurazId=" + id, "SecureDuzurazId=" + secure)));
        facade->setUserId(user);
    }

    std::filesystem::path mFolder;
    pid_t mPid = -1;
};

TEST_F(DuzurazAccountStandIn, EachAccountIsNamedAndItsLanguagesComeBackWithItsCookiesReissued) {
    struct Case {
        const char *id, *secure, *user;
        std::vector<std::string> languages;
    };
    const Case cases[] = {
        {"acct-u1000001", "sacct-u1000001", "U1000001", {"de", "en"}},
        {"acct-u1000002", "sacct-u1000002", "U1000002", {"fr"}},
    };
    for (const Case& c : cases) {
        signInAs(c.id, c.secure, std::nullopt);
        std::optional<std::string> user = DuzurazFacadeServices::shared()->fetchUserId();
        EXPECT_EQ(user, Opt(c.user)) << c.user;
        facade->setUserId(user);
        EXPECT_EQ(DuzurazFacadeServices::shared()->fetchPreferredLanguages(), std::optional(c.languages)) << c.user;
        EXPECT_TRUE(facade->preferredLanguagesSuccess());
        // The reissued cookies replace the box's own, with the same values.
        size_t identityCookies = 0;
        for (const pf::Ref<pf::HTTPCookie>& cookie : store->cookies())
            identityCookies += cookie->name() == kDuzurazIdKey || cookie->name() == kSecureDuzurazIdKey;
        EXPECT_EQ(identityCookies, 2u) << c.user;
        EXPECT_EQ(manager->valueForKey(kDuzurazIdKey), Opt(c.id));
        EXPECT_EQ(manager->valueForKey(kSecureDuzurazIdKey), Opt(c.secure));
        EXPECT_EQ(facade->duzurazIdValue(), Opt(c.id));
        EXPECT_TRUE(signedIn());
    }
}

TEST_F(DuzurazAccountStandIn, CookiesOfNoAccountAreRefusedAndAnotherUsersLanguagesAreNotGiven) {
    // Another user's languages: a plain failure, still signed in.
    signInAs("acct-u1000001", "sacct-u1000001", Opt("U1000002"));
    pf::Ref<pf::Error> error;
    EXPECT_EQ(facade->fetchPreferredLanguagesError(false, &error), std::nullopt);
    expectInternal(error, 13, "another user");
    EXPECT_FALSE(underlying(error));
    drainMainLoop();
    EXPECT_TRUE(signedIn());

    // Half of an account's pair: refused, and only the public request signs the user out.
    signInAs("acct-u1000001", "sacct-u1000002", Opt("U1000001"));
    EXPECT_EQ(facade->fetchUserIdError(true, &error), std::nullopt);
    expectInternal(error, 12, "internal");
    ASSERT_TRUE(underlying(error));
    EXPECT_EQ(underlying(error)->code(), pf::PFURLErrorUserCancelledAuthentication);
    drainMainLoop();
    EXPECT_TRUE(signedIn());
    EXPECT_EQ(indexOf(DuzurazInvalidCredentialsNotification), -1);

    EXPECT_EQ(DuzurazFacadeServices::shared()->fetchUserId(), std::nullopt);
    drainMainLoop();
    EXPECT_FALSE(signedIn());
    EXPECT_GE(indexOf(DuzurazInvalidCredentialsNotification), 0);
    expectLogHoldsNoIdentity();
}

}  // namespace
}  // namespace duzuraztest
