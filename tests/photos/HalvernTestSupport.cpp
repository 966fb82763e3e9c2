/*
 * Stands in for the cloud account side of the app in tests: a manager whose account and sign-in
 * behaviour the test sets, plus builders for the stored account, the device file and the stream
 * fixture's values. Constructing the manager publishes it through a file-level pointer and a
 * lookup function, and from then on a lookup of the Halvern account type reaches the test's
 * object. Signing in fills the system account store first and the manager second, with the same
 * person ID in both. One mutex guards the manager's account and its sign-in function.
 */
#include "tests/photos/HalvernTestSupport.h"

#include "accounts/GXAccountType.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/accounts/SystemAccountStore.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDevice.h"
#include "tests/support/net/MainLoopWait.h"
#include "ui/controllers/GXAuthenticationController.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"

#include <thread>

namespace vtest {

namespace {

// Holds one manager at a time: constructing a second replaces the first, and the destructor of
// either clears it for both.
CloudAccountManager* gManager = nullptr;

// Carries no state of its own, so it finds the manager through gManager. An account type other
// than Halvern's gets null.
GXAuthenticationManagerInterface* lookup(GXAccountType* type) {
    return type == GXAccountType::halvern().get() ? gManager : nullptr;
}

}  // namespace

CloudAccountManager::CloudAccountManager() {
    gManager = this;
    GXAuthenticationManagerInterface::setManagerLookup(lookup);
}

CloudAccountManager::~CloudAccountManager() {
    // The lookup is withdrawn before the pointer it reads is cleared, the reverse of the order in
    // the constructor.
    GXAuthenticationManagerInterface::setManagerLookup(nullptr);
    gManager = nullptr;
}

namespace {

// Runs the test's function as the whole sign-in attempt. It has no screen to offer, so
// makeAuthenticationController() answers null.
class ScriptedAuthenticator final : public pf::Object, public GXAuthenticatorInterface {
public:
    explicit ScriptedAuthenticator(std::function<void()> authenticate) : _authenticate(std::move(authenticate)) {}
    pf::Ref<GXAuthenticationController> makeAuthenticationController() override { return nullptr; }
    void authenticate() override { _authenticate(); }

private:
    std::function<void()> _authenticate;
};

}  // namespace

pf::IRef<GXAuthenticatorInterface> CloudAccountManager::authenticatorWithAccount(GXAccount*) {
    std::lock_guard lock(_mutex);
    if (!_authenticate) return nullptr;
    // The function is copied into the authenticator, so a later setAuthenticate() changes only the
    // authenticators made after it.
    return pf::IRef<GXAuthenticatorInterface>(pf::make<ScriptedAuthenticator>(_authenticate));
}

void CloudAccountManager::setAuthenticate(std::function<void()> authenticate) {
    std::lock_guard lock(_mutex);
    _authenticate = std::move(authenticate);
}

pf::Ref<GXAccount> CloudAccountManager::currentAccount() {
    std::lock_guard lock(_mutex);
    return _account;
}

void CloudAccountManager::removeCurrentAccount() {
    // setCurrentAccount() takes the mutex and releases it before the post below. An observer can
    // therefore call currentAccount() from its handler without deadlocking on the non-recursive
    // mutex, and it finds the account already gone.
    setCurrentAccount(nullptr);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(
        kGXAuthenticationManagerAccountActivityNotification, nullptr,
        pf::Value::dictionary({{kGXAuthenticationManagerAccountActivityKey, int64_t(kGXAuthenticationManagerAccountActivityAccountChanged)}}));
}

void CloudAccountManager::setCurrentAccount(pf::Ref<KRXParvelAccount> account) {
    std::lock_guard lock(_mutex);
    _account = std::move(account);
}

pf::Ref<KRXParvelAccount> signInCloudAccount(CloudAccountManager& manager, const std::string& personID,
                                             const std::string& serviceURL, const std::string& apsEnv) {
    // For a service URL S the stream class gets S/stream, the content class S/content and the
    // shared streams class S itself. Only the stream class carries apsEnv.
    pf::Value dataclasses = pf::Value::dictionary({
        {pf::kSystemAccountDataclassMediaStream,
         pf::Value::dictionary({{"url", serviceURL + "/stream"}, {"apsEnv", apsEnv}})},
        {pf::kSystemAccountDataclassContent, pf::Value::dictionary({{"url", serviceURL + "/content"}})},
        {pf::kSystemAccountDataclassSharedStreams, pf::Value::dictionary({{"url", serviceURL}})},
    });
    // The names and the address are the same on each call, so two accounts differ by person ID and
    // token: "42" gets "token-42".
    pf::SystemAccountStore::sharedInstance()->addAccountForTesting(personID, "Ada", "Lovelace", "ada@example.com",
                                                                  dataclasses, "token-" + personID);
    auto account = pf::make<KRXParvelAccount>("ada@example.com", personID);
    // Set before the manager receives the account, so whoever reads currentAccount() finds it
    // already authenticated.
    account->setAuthenticatedThisSession(true);
    manager.setCurrentAccount(account);
    return account;
}

void writeDeviceFile(bool supports1080p, const pf::Value& extra) {
    pf::Value device = extra;
    // Written after the extra keys are in place, so the argument wins if extra holds the same key.
    device.setObjectForKey(supports1080p, KRXDevice::kKRXDeviceSupports1080pKey);
    // The parent directory is the path up to its last slash: "/a/b/c" needs "/a/b" created before
    // the file can be written.
    std::string path = pf::boxPath(KRXDevice::kKRXDevicePath);
    (void)pf::createDirectory(path.substr(0, path.rfind('/')), true);
    (void)pf::writePropertyListToFile(device, path, pf::PropertyListFormat::XML);
}

bool spinUntil(const std::function<bool()>& done, double seconds) { return runMainLoopUntil(done, seconds); }

pf::Value fixtureAsset(const std::string& hash, int width, int height, int64_t size, const std::string& date,
                       int mediaType) {
    // The hash also names the file: "ab12" gives "ab12.jpg". The type stays JPEG whatever
    // mediaType says.
    pf::Value asset = pf::Value::dictionary({{"hash", hash},
                                             {"width", int64_t(width)},
                                             {"height", int64_t(height)},
                                             {"size", size},
                                             {"mediaType", int64_t(mediaType)},
                                             {"type", "public.jpeg"},
                                             {"file", hash + ".jpg"}});
    // An empty date leaves the key out altogether instead of storing an empty string.
    if (!date.empty()) asset.setObjectForKey(date, "date");
    return asset;
}

pf::Value fixtureCollection(const std::string& identifier, const pf::Value& master, const pf::Value& derived) {
    return pf::Value::dictionary({{"id", identifier}, {"deleted", false}, {"master", master}, {"derived", derived}});
}

}  // namespace vtest
