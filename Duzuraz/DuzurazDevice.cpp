#include "Duzuraz/DuzurazDevice.h"

#include "Duzuraz/DuzurazVizo.h"
#include "Duzuraz/URLEncode.h"
#include "vaz/vurozu-core/src/VazLib.h"

#include <curl/curl.h>
#include <expat.h>
#include <openssl/crypto.h>
#include <openssl/opensslv.h>
#include <zlib.h>

#include <cstdlib>

namespace {

constexpr const char* kSubObject = "device";

constexpr const char* kSDKVersion = duzuraz::VazLib::kVersion;
constexpr const char* kSDKVersionSuffix = "dev";

// The feature bits of libcurl's version information, in the order their names are listed.
constexpr struct {
    int64_t bit;
    const char* name;
} kCurlFeatures[] = {
    {1 << 0, "IPV6"},      {1 << 1, "KERBEROS4"}, {1 << 2, "SSL"},   {1 << 3, "LIBZ"},       {1 << 4, "NTLM"},
    {1 << 5, "GSSNEGOTIATE"}, {1 << 6, "DEBUG"},  {1 << 8, "SPNEGO"}, {1 << 9, "LARGEFILE"}, {1 << 10, "IDN"},
    {1 << 11, "SSPI"},     {1 << 12, "CONV"},     {1 << 13, "CURLDEBUG"}, {1 << 7, "ASYNCHDNS"},
};

// The build time as "08:55:22" and the date as "Mar  2 2017".
constexpr const char* kBuildTime = __TIME__;
constexpr const char* kBuildDate = __DATE__;

}  // namespace

pf::Ref<DuzurazDevice> DuzurazDevice::sharedInstance() {
    static pf::Ref<DuzurazDevice>* instance = new pf::Ref<DuzurazDevice>(pf::make<DuzurazDevice>());
    return *instance;
}

pf::Value DuzurazDevice::entry(const char* name) {
    return DuzurazVizo::sharedInstance()->withSyncDataForObject(kSubObject, [&](pf::Value& map) { return map[name]; });
}

std::optional<std::string> DuzurazDevice::textEntry(const char* name) {
    pf::Value value = entry(name);
    if (!value.isString()) return std::nullopt;
    return std::move(value).stringValue();
}

std::optional<std::string> DuzurazDevice::softwareVersion() { return textEntry("softwareVersion"); }
uint32_t DuzurazDevice::certificationVersion() {
    // The bridge may report the number as its decimal text.
    const pf::Value version = entry("certificationVersion");
    if (version.isString()) return static_cast<uint32_t>(std::strtoul(version.stringValue().c_str(), nullptr, 10));
    return static_cast<uint32_t>(version.intValue());
}
std::optional<std::string> DuzurazDevice::ESNPrefix() { return textEntry("ESNPrefix"); }
std::optional<std::string> DuzurazDevice::ESN() { return textEntry("ESN"); }
std::optional<std::string> DuzurazDevice::language() { return textEntry("language"); }
std::optional<std::string> DuzurazDevice::parentalControlRating() { return textEntry("parentalControlRating"); }
uint32_t DuzurazDevice::parentalControlOverrideType() {
    return static_cast<uint32_t>(entry("parentalControlOverrideType").intValue());
}
pf::Value DuzurazDevice::capability() { return entry("capability"); }
pf::Value DuzurazDevice::videoOutput() { return entry("videoOutput"); }
bool DuzurazDevice::isScreenSaverOn() { return entry("screensaverOn").boolValue(); }
pf::Value DuzurazDevice::UILanguages() {
    pf::Value languages = entry("UILanguages");
    return languages.isArray() ? languages : pf::Value::array();
}

void DuzurazDevice::setUIVersion(const std::string& version) {
    DuzurazVizo::sharedInstance()->setPropertyPropertyValue(std::string(kSubObject), "UIVersion", version);
}

void DuzurazDevice::setUILanguages(const std::vector<std::string>& languages) {
    std::string text;
    for (const std::string& language : languages) {
        if (!text.empty()) text += ",";
        text += urlEncodeByReplacingPercentEscapesUsingEncoding(language);
    }
    DuzurazVizo::sharedInstance()->setPropertyPropertyValue(std::string(kSubObject), "UILanguages", text);
}

bool DuzurazDevice::updatePropertyValue(const std::string& property, const pf::Value& value) {
    static const std::pair<const char*, const char*> kChangeEvents[] = {
        {"screensaverOn", "screensaverchange"}, {"capability", "capabilitychange"},
        {"videoOutput", "videooutputchange"},   {"language", "languagechange"},
        {"parentalControlRating", "parentalcontrols"},
    };
    pf::Value event;
    for (const auto& [name, type] : kChangeEvents)
        if (property == name) event = pf::Value::dictionary({{"type", type}});
    DuzurazVizo::sharedInstance()->withSyncDataForObject(kSubObject, [&](pf::Value& map) {
        // The screen saver's event carries no old value.
        if (!event.isNull() && property != "screensaverOn" && map.containsKey(property) && !map[property].isNull())
            event.setObjectForKey(map[property], "old");
        map.setObjectForKey(value, property);
    });
    // Listeners read the new value from the properties.
    if (!event.isNull()) DuzurazVizo::sharedInstance()->callEventListenersEvent(kSubObject, event);
    return true;
}

void DuzurazDevice::addEventListenerName(const DuzurazVazObjectCallback& listener, const std::string& name) {
    DuzurazVizo::sharedInstance()->addEventListenerListenerName(kSubObject, listener, name);
}

void DuzurazDevice::removeEventListenerName(const DuzurazVazObjectCallback& listener, const std::string& name) {
    DuzurazVizo::sharedInstance()->removeEventListenerListenerName(kSubObject, listener, name);
}

std::string DuzurazDevice::curlOptions(int64_t features, bool hasAres, const std::vector<std::string>& protocols) {
    std::string text;
    for (const auto& feature : kCurlFeatures) {
        if (!(features & feature.bit)) continue;
        if (!text.empty()) text += " ";
        text += feature.name;
    }
    if (hasAres) text += "ares";
    for (const std::string& protocol : protocols) text += " " + protocol;
    return text;
}

pf::Value DuzurazDevice::SDKVersion() {
    const curl_version_info_data* curl = curl_version_info(CURLVERSION_FOURTH);
    std::vector<std::string> protocols;
    if (curl && curl->protocols)
        for (const char* const* protocol = curl->protocols; *protocol; ++protocol) protocols.emplace_back(*protocol);
    const XML_Expat_Version expat = XML_ExpatVersionInfo();
    const std::string versionString = std::string(kSDKVersion) + "-" + kSDKVersionSuffix;
    return pf::Value::dictionary({
        {"debug", false},
        {"production", true},
        {"string", "Duzuraz SDK " + versionString + " - Built " + kBuildTime + " " + kBuildDate},
        {"version", kSDKVersion},
        {"versionString", versionString},
        {"versionSuffix", kSDKVersionSuffix},
        {"buildTime", kBuildTime},
        {"buildDate", kBuildDate},
        {"libraries",
         pf::Value::array({
             pf::Value::dictionary({{"name", "openssl"},
                                    {"runtime", OpenSSL_version(OPENSSL_VERSION)},
                                    {"compiled", OPENSSL_VERSION_TEXT},
                                    {"options", OpenSSL_version(OPENSSL_CFLAGS)}}),
             pf::Value::dictionary({{"name", "libcurl"},
                                    {"runtime", curl && curl->version ? curl->version : ""},
                                    {"compiled", LIBCURL_VERSION},
                                    {"options", curlOptions(curl ? curl->features : 0,
                                                            curl && curl->ares_num != 0, protocols)}}),
             pf::Value::dictionary({{"name", "libz"}, {"runtime", zlibVersion()}, {"compiled", ZLIB_VERSION}}),
             pf::Value::dictionary({{"name", "expat"},
                                    {"runtime", std::to_string(expat.major) + "." + std::to_string(expat.minor) +
                                                    "." + std::to_string(expat.micro)},
                                    {"compiled", std::to_string(XML_MAJOR_VERSION) + "." +
                                                     std::to_string(XML_MINOR_VERSION) + "." +
                                                     std::to_string(XML_MICRO_VERSION)}}),
         })},
    });
}
