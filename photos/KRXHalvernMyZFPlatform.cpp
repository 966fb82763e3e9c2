/*
 * Supplies the stream daemon with facts about the device, the account and the plug-ins, and
 * creates that daemon on first use. Answers about a person start from a fresh account lookup by
 * identifier, and are null when no account matches. The device identifier and the system version
 * string are instead computed once per process and shared under one mutex. Plug-in requests are
 * passed to the access object. An authentication failure comes back from the daemon as a mark on
 * the current account.
 */
#include "photos/KRXHalvernMyZFPlatform.h"

#include "accounts/KRXParvelAccount.h"
#include "channels/script/KRXHalvernMerchant.h"
#include "photos/KRXHalvernCloudAccount.h"
#include "photos/KRXHalvernDaemon.h"
#include "photos/KRXHalvernMyZFAccessObject.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/base/Format.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXPushNotificationServer.h"

namespace {

constexpr const char* kSystemVersionPath = "/System/Library/CoreServices/SystemVersion.plist";

// The flags are separate from the values so that a null result is remembered too and isn't
// computed again on each call.
struct ComputedValues {
    std::mutex mutex;
    bool haveUDID = false;
    std::optional<std::string> udid;
    bool haveOSString = false;
    std::optional<std::string> osString;
};

ComputedValues& computed() {
    // A function-local static is built on first use, and C++ guarantees that concurrent first
    // callers get the same finished object.
    static ComputedValues values;
    return values;
}

std::optional<std::string> readOSString() {
    std::string path = pf::boxPath(kSystemVersionPath);
    if (path.empty() || !pf::fileExists(path)) return std::nullopt;
    pf::Value version = pf::propertyListWithContentsOfFile(path);
    const pf::Value& name = version["ProductName"];
    const pf::Value& number = version["ProductVersion"];
    const pf::Value& build = version["ProductBuildVersion"];
    // All three parts are needed; one missing gives null instead of a partial string. With name
    // "A", version "1.2" and build "3B" the result is "A;1.2;3B".
    if (!name.isString() || !number.isString() || !build.isString()) return std::nullopt;
    return pf::format("%@;%@;%@", name.stringValue(), number.stringValue(), build.stringValue());
}

}  // namespace

void KRXHalvernMyZFPlatform::resetComputedValuesForTesting() {
    // Both values are dropped under one lock, so no caller sees one reset and the other not.
    std::lock_guard lock(computed().mutex);
    computed().haveUDID = computed().haveOSString = false;
    computed().udid.reset();
    computed().osString.reset();
}

std::string KRXHalvernMyZFPlatform::streamFolder() { return KRXHalvernMerchant::halvernMediaPath(); }

std::optional<std::string> KRXHalvernMyZFPlatform::UDID() {
    // Held during the computation as well, so simultaneous first callers wait for a single result.
    std::lock_guard lock(computed().mutex);
    if (!computed().haveUDID) {
        computed().udid = KRXDevice::hostUUID();
        computed().haveUDID = true;
    }
    return computed().udid;
}

std::optional<std::string> KRXHalvernMyZFPlatform::hardwareString() {
    std::string model = KRXDevice::hardwareModel();
    // An unknown model is reported as null, not as an empty string.
    if (model.empty()) return std::nullopt;
    return model;
}

std::optional<std::string> KRXHalvernMyZFPlatform::OSString() {
    std::lock_guard lock(computed().mutex);
    if (!computed().haveOSString) {
        computed().osString = readOSString();
        computed().haveOSString = true;
    }
    return computed().osString;
}

std::optional<std::string> KRXHalvernMyZFPlatform::appBundleInfoString() {
    pf::Ref<pf::Bundle> bundle = pf::Bundle::mainBundle();
    pf::Value info = bundle ? bundle->infoDictionary() : pf::Value();
    return pf::format("%@/%@", info["PFBundleIdentifier"].stringValue(), info["PFBundleVersion"].stringValue());
}

std::optional<std::string> KRXHalvernMyZFPlatform::pushTokenForPersonID(const std::string& personID) {
    pf::Ref<pf::SystemAccount> account = KRXHalvernCloudAccount::matchingAccount(personID);
    if (!account) return std::nullopt;
    // Only the exact value "production" selects the public token; any other value, or none,
    // selects the development one.
    bool production =
        account->propertiesForDataclass(pf::kSystemAccountDataclassMediaStream)["apsEnv"].stringValue() == "production";
    pf::Ref<KRXPushNotificationServer> server = KRXPushNotificationServer::sharedInstance();
    return production ? server->publicToken() : server->devToken();
}

std::optional<std::string> KRXHalvernMyZFPlatform::contentURLForPersonID(const std::string& personID) {
    pf::Ref<pf::SystemAccount> account = KRXHalvernCloudAccount::matchingAccount(personID);
    std::string url = account ? account->urlForDataclass(pf::kSystemAccountDataclassContent) : "";
    if (url.empty()) return std::nullopt;
    // Adds the slash only when it is absent, so "base" and "base/" both give "base/a%20b" for the
    // identifier "a b". Encoding keeps characters such as "/" or "?" in the identifier from
    // altering the URL's structure. The back() call relies on the empty check before it.
    if (url.back() != '/') url += "/";
    return url + pf::URL::percentEncode(personID);
}

std::optional<std::string> KRXHalvernMyZFPlatform::baseURLForPersonID(const std::string& personID) {
    pf::Ref<pf::SystemAccount> account = KRXHalvernCloudAccount::matchingAccount(personID);
    std::string url = account ? account->urlForDataclass(pf::kSystemAccountDataclassMediaStream) : "";
    if (url.empty()) return std::nullopt;
    // Returned exactly as the account gives it, without the trailing slash that
    // contentURLForPersonID ensures.
    return url;
}

std::optional<std::string> KRXHalvernMyZFPlatform::authTokenForPersonID(const std::string& personID) {
    pf::Ref<pf::SystemAccount> account = KRXHalvernCloudAccount::matchingAccount(personID);
    return account ? account->authenticationToken() : std::nullopt;
}

pf::IRef<pf::CloudStreamSubscriberPlugin> KRXHalvernMyZFPlatform::subscriberPluginForPersonID(
    const std::string& personID) {
    return KRXHalvernMyZFAccessObject::subscriberPluginForPersonID(personID);
}

pf::IRef<pf::CloudStreamDeleterPlugin> KRXHalvernMyZFPlatform::deleterPluginForPersonID(const std::string& personID) {
    return KRXHalvernMyZFAccessObject::deleterPluginForPersonID(personID);
}

pf::Ref<pf::CloudStreamDaemon> KRXHalvernMyZFPlatform::theDaemon() {
    std::lock_guard lock(_daemonMutex);
    // The lock makes concurrent first callers share one daemon. The daemon gets only a weak
    // reference to this object, which owns it, so the two don't keep each other alive.
    if (!_daemon) _daemon = pf::make<KRXHalvernDaemon>(pf::IWeak<pf::CloudStreamDaemonDelegate>(this));
    return _daemon;
}

void KRXHalvernMyZFPlatform::daemonDidReceiveAuthenticationFailureForPersonID(pf::CloudStreamDaemon*,
                                                                             const std::string& personID) {
    // A failure for a person who no longer matches an account, for example one reported late, must
    // not force the current account to sign in again.
    if (!KRXHalvernCloudAccount::matchingAccount(personID)) return;
    if (pf::Ref<KRXParvelAccount> account = KRXHalvernCloudAccount::currentAccount())
        account->setForceAuthentication(true);
}
