#include "Duzuraz/DuzurazStartup.h"

#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazFacadeHost.h"
#include "Duzuraz/DuzurazNotifications.h"
#include "Duzuraz/DuzurazPlaylistBridge.h"
#include "Duzuraz/DuzurazPlaylistSettings.h"
#include "Duzuraz/DuzurazPlaybackManager.h"
#include "Duzuraz/DuzurazServices.h"
#include "Duzuraz/DuzurazVizo.h"
#include "Duzuraz/KRXJSDuzuraz.h"
#include "Duzuraz/PlaylistBuilder.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "merchants/KRXPreferenceFeedResource.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

constexpr const char* kDeveloperFeedStoragePath = "/var/mobile/Library/Preferences/com.zelto.duzuraz.feed.plist";

// Says once that the bridge's objects have synced to the facade.
class DeveloperBridgeReadyLogger final : public pf::Object {
public:
    void bridgeReady(const pf::Value&) { _KRXLog(3, kKRXSystemLog, "Duzuraz bridge ready"); }
};

// Observers that live as long as the process; held where the leak checker still sees them.
std::vector<pf::Ref<pf::Object>>& keptObservers() {
    static auto* tokens = new std::vector<pf::Ref<pf::Object>>();
    return *tokens;
}

bool isLoopbackHost(const std::string& host) { return host == "127.0.0.1" || host == "127.0.0.2" || host == "::1"; }

bool isReadableFile(const std::string& path) {
    struct stat status {};
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(path.c_str(), R_OK) == 0;
}

}  // namespace

std::optional<std::string> DuzurazLoopbackServiceURLRefusal(const std::string& url) {
    const pf::URL parsed = pf::URL::URLWithString(url);
    if (parsed.isNull() || !parsed.isHTTPSURL()) return std::string("the ZADO URL is not https");
    if (!isLoopbackHost(parsed.host())) return std::string("the ZADO URL's host is not 127.0.0.1, 127.0.0.2 or ::1");
    return std::nullopt;
}

std::optional<std::string> DuzurazLoopbackHostRefusal(const std::string& hostAndPort) {
    // A host and port, nothing more: it becomes the configuration service's https URL.
    const pf::URL host = pf::URL::URLWithString("https://" + hostAndPort + "/");
    if (host.isNull() || host.path() != "/" || !host.query().empty() ||
        hostAndPort.find_first_of("/?#@") != std::string::npos)
        return std::string("the API host is not a host and port");
    if (!isLoopbackHost(host.host())) return std::string("the API host is not 127.0.0.1, 127.0.0.2 or ::1");
    return std::nullopt;
}

std::optional<DuzurazDeveloperStart> DuzurazDeveloperStartFromPreferences(const KRXPreferences& preferences,
                                                                          std::string* warning) {
    const std::optional<std::string> url = preferences.stringForKey(kDuzurazDeveloperZadoServerUrlKey);
    const std::optional<std::string> caFile = preferences.stringForKey(kDuzurazDeveloperZadoCAFileKey);
    const auto refuse = [warning](std::string why) -> std::optional<DuzurazDeveloperStart> {
        if (warning) *warning = "Duzuraz developer start refused: " + why;
        return std::nullopt;
    };
    if (!url && !caFile) return std::nullopt;
    if (!url || !caFile)
        return refuse(
            pf::format("%@ and %@ go together", kDuzurazDeveloperZadoServerUrlKey, kDuzurazDeveloperZadoCAFileKey));
    if (std::optional<std::string> why = DuzurazLoopbackServiceURLRefusal(*url)) return refuse(*why);
    if (!isReadableFile(*caFile)) return refuse("the CA file cannot be read");
    DuzurazDeveloperStart start{*url, *caFile, std::nullopt};
    if (const std::optional<std::string> api = preferences.stringForKey(kDuzurazDeveloperApiServerHostnameKey)) {
        if (std::optional<std::string> why = DuzurazLoopbackHostRefusal(*api)) return refuse(*why);
        start.apiServerHostname = *api;
    }
    return start;
}

void DuzurazLogNotificationNames() {
    static const bool logging = [] {
        for (const std::string& name : DuzurazNotificationArray())
            keptObservers().push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr,
                [](pf::Notification* notification) { _KRXLog(3, kKRXSystemLog, "%@", notification->name()); }));
        return true;
    }();
    (void)logging;
}

void DuzurazRunDeveloperStart(const DuzurazDeveloperStart& start) {
    const pf::URL url = pf::URL::URLWithString(start.zadoServerUrl);
    _KRXLog(3, kKRXSystemLog, "Duzuraz developer start: %@://%@%@", url.scheme(), url.host(), url.path());
    DuzurazLogNotificationNames();
    // The sync ends once per run: the root raises "init" only then.
    static const bool listening = [] {
        DuzurazVizo::sharedInstance()->addEventListenerName(
            DuzurazVazObjectCallback(pf::make<DeveloperBridgeReadyLogger>(), &DeveloperBridgeReadyLogger::bridgeReady),
            "init");
        return true;
    }();
    (void)listening;
    pf::Ref<Duzuraz> facade = Duzuraz::sharedInstance();
    facade->setZadoCAFilePath(start.caFile);
    pf::Value params = pf::Value::dictionary({{DuzurazStartParamZadoServerUrl, start.zadoServerUrl}});
    if (start.apiServerHostname) {
        params.setObjectForKey(*start.apiServerHostname, DuzurazStartParamAPIServerHostname);
        facade->setServiceTrustAnchorFile(start.caFile);
        _KRXLog(3, kKRXSystemLog, "Duzuraz developer configuration: https://%@/", *start.apiServerHostname);
    }
    pf::Ref<KRXPreferenceFeedResource> storage =
        KRXPreferenceFeedResource::initWithPath(pf::boxPath(kDeveloperFeedStoragePath));
    facade->startNewUidFeedStorageParams(KRXDevice::uniqueIdentifier(), "", pf::IRef<KRXReadWriteFeedResource>(storage),
                                         params);
}

void DuzurazProgramWillTerminate() {
    // Without waiting for a title still open: the main loop that would close it has ended, so a
    // wait would only hold the exit up.
    Duzuraz::sharedInstance()->stopToTerminate(false);
}

void DuzurazInstallStartupService() {
    duzuraz::DuzurazHost::setSharedInstance(std::make_shared<DuzurazFacadeHost>());
    DuzurazFacadeServices::setShared(std::make_shared<DuzurazServices>());
    duzuraz::DuzurazPlaylistHost::setSharedInstance(std::make_shared<duzuraz::DuzurazPlaylistBridge>());
    duzuraz::DuzurazPlaybackHost::setSharedInstance(std::make_shared<DuzurazPlaybackManagerHost>());
    // The master playlist's key and the figures of the applied configuration, read afresh for
    // every playlist.
    duzuraz::PlaylistBuilder::sharedInstance().setSettingsSource(DuzurazPlaylistSettings);
    // The channel's script reaches the facade through krx.duzuraz.
    KRXJSInstallDuzurazObject();
    static const bool terminating = [] {
        keptObservers().push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            pf::kApplicationWillTerminateNotification, nullptr, nullptr,
            [](pf::Notification*) { DuzurazProgramWillTerminate(); }));
        return true;
    }();
    (void)terminating;
}
