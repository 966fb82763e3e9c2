// The version description of the device object ("SDKVersion").
#include "vaz/app/zud/bridge/DeviceBridge.h"

#include "vaz/app/zud/bridge/SystemBridge.h"
#include "vaz/vurozu-core/src/VazLib.h"

#include <curl/curl.h>
#include <expat.h>
#include <openssl/crypto.h>
#include <openssl/opensslv.h>
#include <zlib.h>

namespace duzuraz::zud {

namespace {

constexpr const char* kVersionSuffix = "dev";

Variant textOrNull(const char* text) { return text ? Variant(text) : Variant(); }

std::string curlOptions(const curl_version_info_data& info) {
    struct Feature {
        int bit;
        const char* name;
    };
    static const Feature kFeatures[] = {
        {CURL_VERSION_IPV6, "IPV6"},       {CURL_VERSION_KERBEROS4, "KERBEROS4"},
        {CURL_VERSION_SSL, "SSL"},         {CURL_VERSION_LIBZ, "LIBZ"},
        {CURL_VERSION_NTLM, "NTLM"},       {CURL_VERSION_GSSNEGOTIATE, "GSSNEGOTIATE"},
        {CURL_VERSION_DEBUG, "DEBUG"},     {CURL_VERSION_SPNEGO, "SPNEGO"},
        {CURL_VERSION_LARGEFILE, "LARGEFILE"}, {CURL_VERSION_IDN, "IDN"},
        {CURL_VERSION_SSPI, "SSPI"},       {CURL_VERSION_CONV, "CONV"},
        {CURL_VERSION_CURLDEBUG, "CURLDEBUG"}, {CURL_VERSION_ASYNCHDNS, "ASYNCHDNS"},
    };
    std::string text;
    for (const Feature& feature : kFeatures) {
        if (!(info.features & feature.bit)) continue;
        if (!text.empty()) text += ' ';
        text += feature.name;
        if (feature.bit == CURL_VERSION_LIBZ) text += std::string(" (") + (info.libz_version ? info.libz_version : "") + ")";
    }
    if (info.ares) text += std::string(" (ares ") + info.ares + ")";
    for (const char* const* protocol = info.protocols; protocol && *protocol; ++protocol) text += std::string(" ") + *protocol;
    return text;
}

std::string expatText(int major, int minor, int micro) {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(micro);
}

}  // namespace

Variant DeviceBridge::getDuzurazVersion() const {
    const std::string version = VazLib::kVersion;
    const std::string versionString = version + "-" + kVersionSuffix;
#ifdef NDEBUG
    const bool debug = false;
#else
    const bool debug = true;
#endif
    Variant::VariantMap description;
    description["buildDate"] = Variant(__DATE__);
    description["buildTime"] = Variant(__TIME__);
    description["debug"] = Variant(debug);
    description["production"] = Variant(!debug);
    description["string"] = Variant("Duzuraz SDK " + versionString + " - Built " + __TIME__ + " " + __DATE__);
    description["version"] = Variant(version);
    description["versionString"] = Variant(versionString);
    description["versionSuffix"] = Variant(kVersionSuffix);

    Variant::VariantArray libraries;
    libraries.push_back(Variant(Variant::VariantMap{{"name", Variant("openssl")},
                                                    {"runtime", textOrNull(OpenSSL_version(OPENSSL_VERSION))},
                                                    {"compiled", Variant(OPENSSL_VERSION_TEXT)},
                                                    {"options", textOrNull(OpenSSL_version(OPENSSL_CFLAGS))}}));
    const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
    libraries.push_back(Variant(Variant::VariantMap{{"name", Variant("libcurl")},
                                                    {"runtime", curl ? textOrNull(curl->version) : Variant()},
                                                    {"compiled", Variant(LIBCURL_VERSION)},
                                                    {"options", curl ? Variant(curlOptions(*curl)) : Variant()}}));
    libraries.push_back(Variant(Variant::VariantMap{
        {"name", Variant("libz")}, {"runtime", textOrNull(zlibVersion())}, {"compiled", Variant(ZLIB_VERSION)}}));
    const XML_Expat_Version expat = XML_ExpatVersionInfo();
    libraries.push_back(Variant(Variant::VariantMap{
        {"name", Variant("expat")},
        {"runtime", Variant(expatText(expat.major, expat.minor, expat.micro))},
        {"compiled", Variant(expatText(XML_MAJOR_VERSION, XML_MINOR_VERSION, XML_MICRO_VERSION))}}));
    description["libraries"] = Variant(libraries);
    description["uiLibraries"] = Variant(mSystem->libraries());
    return Variant(description);
}

}  // namespace duzuraz::zud
