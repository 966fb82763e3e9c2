/*
 * Holds the process-wide settings and derives from them the URLs the interface is started with.
 * The server URL and CA path are refreshed from the host whenever their getters run, while
 * validation looks only at what is stored, so the getters come first. The boot URL is chosen in
 * order: the configured interface URL, then a boot URL carrying device details, then the fixed
 * local one.
 */
#include "vaz/app/zud/ZUDConfiguration.h"

#include "vaz/app/zud/UrlEncoder.h"
#include "vaz/app/zud/ZUDApplication.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/SystemControl/SystemControl.h"
#include "vaz/vurozu-device/velorn/DuzurazHost.h"

namespace duzuraz::zud {

int32_t ZUDConfiguration::sCompatibility = 0;
std::string ZUDConfiguration::sZadoServerUrl = config::SystemData::kDefaultZadoUrl;
std::string ZUDConfiguration::sZadoCAFile = "etc/certs/zado_ca.pem";
std::string ZUDConfiguration::sTraceAreas;
std::string ZUDConfiguration::sUIUrl;
std::string ZUDConfiguration::sQueryString;
std::string ZUDConfiguration::sUIBootUrl;
std::string ZUDConfiguration::sLogFile;
int32_t ZUDConfiguration::sConsoleSinkLogLevel = 50;

// The URL is checked first, so when both are empty only its warning is logged.
bool ZUDConfiguration::isValid() {
    if (sZadoServerUrl.empty()) {
        ZUDApplication::log(ZUDApplication::Warn, "ZADO URL must not be empty!", 9);
        return false;
    }
    if (sZadoCAFile.empty()) {
        ZUDApplication::log(ZUDApplication::Warn, "ZADO CA must not be empty!", 9);
        return false;
    }
    return true;
}

std::string ZUDConfiguration::getCompatibilityString() {
    switch (sCompatibility) {
    case 0: return "3.1sm";
    case 1: return "3.0.0";
    default: return "";
    }
}

std::string ZUDConfiguration::getZadoServerUrl() {
    // Without a host the stored value stands, be it the default or one assigned earlier; with a
    // host even an empty answer replaces it, which isValid then rejects.
    if (std::shared_ptr<DuzurazHost> host = DuzurazHost::sharedInstance()) sZadoServerUrl = host->zadoServerUrl();
    return sZadoServerUrl;
}

std::string ZUDConfiguration::getZadoCAFile() {
    if (std::shared_ptr<DuzurazHost> host = DuzurazHost::sharedInstance()) sZadoCAFile = host->zadoCAFilePath();
    return sZadoCAFile;
}

namespace {

// Starts the query or extends it: "page" becomes "page?", and "page?x=1" becomes "page?x=1&".
void appendQuerySeparator(std::string& url) { url += url.find('?') == std::string::npos ? '?' : '&'; }

}  // namespace

std::string ZUDConfiguration::getUIUrl() {
    std::string url = sUIUrl;
    // An empty base stays empty even when a query string is set; getUIBootUrl relies on that to
    // detect that no interface URL is configured.
    if (!url.empty() && !sQueryString.empty()) {
        appendQuerySeparator(url);
        url += "q=" + UrlEncoder::encode(sQueryString);
    }
    return url;
}

std::string ZUDConfiguration::getUIBootUrl() {
    std::string url = getUIUrl();
    if (!url.empty()) return url;
    ZUDApplication* application = ZUDApplication::instance();
    std::shared_ptr<systemcontrol::SystemControl> control = systemcontrol::SystemControlRegistry::getSystemControl();
    // The device details need a running local client and its system control; lacking either, or a
    // configured boot URL, the fixed URL is returned without any parameters.
    if (!application || !application->isLocalVAZ() || sUIBootUrl.empty() || !control) return kLocalControlBootUrl;
    url = sUIBootUrl;
    // Only the first parameter needs this choice, since sUIBootUrl may bring its own query; after
    // it a '?' is certainly present, so the rest join with '&'.
    appendQuerySeparator(url);
    url += "v=2.0";
    url += "&e=" + UrlEncoder::encode(control->getEsn());
    url += "&device_type=" + UrlEncoder::encode(control->getEsnPrefix());
    url += "&certification_version=" + std::to_string(control->getCertificationVersion());
    url += "&sdk_version=" + UrlEncoder::encode(getCompatibilityString());
    url += "&sw_version=" + UrlEncoder::encode(control->getSoftwareVersion());
    // Every value goes through the encoder on its own, the query string too.
    if (!sQueryString.empty()) url += "&q=" + UrlEncoder::encode(sQueryString);
    return url;
}

}  // namespace duzuraz::zud
