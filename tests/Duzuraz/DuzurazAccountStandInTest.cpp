#include "Duzuraz/DuzurazServices.h"
#include "VimmeraBuildPaths.h"
#include "tests/Duzuraz/support/AccountServiceFixture.h"
#include "tests/support/ChildProcesses.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <utility>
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

// A whole sign-in as `make run` does it: the account tool against the control service's and the
// interface server's stand-ins in their folder forms, with the accounts they ship with.
class DuzurazStandInSignIn : public ::testing::Test {
protected:
    DuzurazStandInSignIn() {
        namespace fs = std::filesystem;
        for (int i = 0; i < 2; ++i) {  // the control service's folder, then the interface server's
            char pattern[] = "/tmp/duzuraz-signin-XXXXXX";
            const char* made = mkdtemp(pattern);
            mFolders.emplace_back(made ? made : "");
            fs::copy_file(ca.path("twoips.chain"), mFolders.back() / "server.pem");
            fs::copy_file(ca.path("twoips.key"), mFolders.back() / "server.key");
        }
        fs::copy_file(VAZ_STANDINS "/content/duzuraz/config.xml", mFolders[1] / "config.xml");
        mPids.push_back(vtest::startStandIn(VAZ_ZADO_STUB_SCRIPT, mFolders[0].string()));
        mPids.push_back(vtest::startStandIn(VAZ_STANDINS "/duzuraz-config/serve.py", mFolders[1].string()));
        for (size_t i = 0; i < mPids.size(); ++i) {
            const std::vector<int> ports = vtest::waitForStandInPorts(mPids[i], mFolders[i].string());
            mPorts.push_back(ports.empty() ? 0 : ports[0]);
        }
    }
    ~DuzurazStandInSignIn() override {
        std::error_code ignored;
        for (size_t i = 0; i < mPids.size(); ++i) {
            vtest::endChild(mPids[i]);
            std::filesystem::remove_all(mFolders[i], ignored);
        }
    }
    // The tool's output and exit status for one flow.
    std::pair<std::string, int> run(const std::string& flow) {
        const std::string command = std::string(DUZURAZ_ACCOUNT_TOOL) + " https://127.0.0.1:" + std::to_string(mPorts[0]) +
                                    "/zado/controller '" + ca.rootFile() + "' 127.0.0.1:" + std::to_string(mPorts[1]) +
                                    " " + flow + " 2>/dev/null";
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return {"", -1};
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        const int status = pclose(pipe);
        return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
    }

    vaztest::HttpTestCA& ca = vaztest::HttpTestCA::shared();
    std::vector<std::filesystem::path> mFolders;
    std::vector<pid_t> mPids;
    std::vector<int> mPorts;
};

TEST_F(DuzurazStandInSignIn, AShippedAccountSignsInByItsEMailAndAWrongPasswordIsRefusedOnce) {
    ASSERT_TRUE(mPorts[0] && mPorts[1]) << "a stand-in did not start";
    const auto [signedIn, signedInStatus] = run("login ada@example.test vimmera-demo-1");
    EXPECT_EQ(signedInStatus, 0) << signedIn;
    EXPECT_NE(signedIn.find("DuzurazDidLoginNotification DuzurazId=set DuzurazUserId SecureDuzurazId=set"),
              std::string::npos)
        << signedIn;
    EXPECT_EQ(signedIn.find("vimmera-demo-1"), std::string::npos) << "the password is never printed";

    const auto [refused, refusedStatus] = run("login ada@example.test wrong");
    EXPECT_EQ(refusedStatus, 1) << refused;
    EXPECT_NE(refused.find("DuzurazDidFailLoginNotification error=131"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("DuzurazDidLoginNotification"), std::string::npos) << refused;
}

}  // namespace
}  // namespace duzuraztest
