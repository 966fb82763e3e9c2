#pragma once

#include "accounts/KRXParvelAccount.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "platform/base/Value.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace pf {
class SystemAccount;
}

namespace vtest {

// The cloud account type's manager for tests: its current account is whatever the test set.
class CloudAccountManager final : public GXAuthenticationManagerInterface {
public:
    CloudAccountManager();
    ~CloudAccountManager() override;

    // None unless the test set what a sign-in attempt does.
    pf::IRef<GXAuthenticatorInterface> authenticatorWithAccount(GXAccount*) override;
    pf::Ref<GXAccount> currentAccount() override;
    void setCurrentAccount(pf::Ref<KRXParvelAccount> account);
    // Signs out as the real manager does: the account goes and activity 0 is posted.
    void removeCurrentAccount() override;
    // Run by the authenticator's authenticate(); a null function leaves no authenticator.
    void setAuthenticate(std::function<void()> authenticate);

private:
    std::mutex _mutex;
    pf::Ref<KRXParvelAccount> _account;
    std::function<void()> _authenticate;
};

// Signs `personID` in: a system account whose stream and content data classes point at
// `serviceURL` (the fake's "/stream" and "/content"), with a token, and the cloud account.
pf::Ref<KRXParvelAccount> signInCloudAccount(CloudAccountManager& manager, const std::string& personID,
                                             const std::string& serviceURL, const std::string& apsEnv = "production");

// The device file's 1080p flag (and any other keys) under the current box root.
void writeDeviceFile(bool supports1080p, const pf::Value& extra = pf::Value::dictionary());

// Runs the main run loop's due work until `done` answers true or `seconds` of real time pass.
bool spinUntil(const std::function<bool()>& done, double seconds = 20);

// A collection of the fake's fixture: its master and, optionally, derived renditions, the file
// of each named by the rendition's hash.
pf::Value fixtureAsset(const std::string& hash, int width, int height, int64_t size, const std::string& date,
                       int mediaType = 1);
pf::Value fixtureCollection(const std::string& identifier, const pf::Value& master,
                            const pf::Value& derived = pf::Value::array());

}  // namespace vtest
