#include "mediacore/net/LMProxies.h"

#include "mediacore/runtime/LMURLUtilities.h"
#include "platform/foundation/HTTPMessage.h"
#include "platform/foundation/ProxySettings.h"
#include "platform/foundation/URL.h"

namespace ps = pf::ProxySettings;

namespace {

// The proxy URL of one entry; null for a direct entry or one of another type.
pf::Value proxyURL(const pf::Value& entry) {
    const std::string& type = entry[ps::kEntryType].stringValue();
    const char* scheme = type == ps::kTypeHTTP ? "http" : type == ps::kTypeHTTPS ? "https" : type == ps::kTypeSOCKS ? "socks5" : nullptr;
    if (!scheme || !entry[ps::kEntryHost].isString()) return {};
    int32_t port = int32_t(entry[ps::kEntryPort].intValue(type == ps::kTypeSOCKS ? 1080 : 80));
    return LMURLCreateWithComponents(nullptr, pf::Value(scheme), entry[ps::kEntryHost], port, entry[ps::kEntryUser],
                                     entry[ps::kEntryPassword]);
}

}  // namespace

pf::Value LMProxyCopyForURL(const pf::HTTPMessage* request, const pf::Value& settings) {
    if (!request || !settings.isDictionary()) return {};
    pf::URL url = pf::URL::URLWithString(request->requestURL());
    if (!url) return {};
    pf::Value entries = ps::proxiesForURL(url, settings);
    pf::Value expanded = pf::Value::array();
    for (const pf::Value& e : entries.arrayValue()) {
        if (e[ps::kEntryType].stringValue() != ps::kTypeAutoConfigurationURL) {
            expanded.append(e);
            continue;
        }
        pf::URL script = pf::URL::URLWithString(e[ps::kEntryScriptURL].stringValue());
        pf::Value answers = ps::proxiesFromAutoConfigurationURL(script, url);
        for (const pf::Value& answer : answers.arrayValue()) expanded.append(answer);
    }
    for (const pf::Value& e : expanded.arrayValue()) {
        pf::Value proxy = proxyURL(e);
        if (proxy.isString()) return proxy;
    }
    return {};
}

bool LMProxyNoneConfigured(const pf::Value& settings) {
    if (!settings.isDictionary()) return true;
    bool http = settings[ps::kHTTPEnable].boolValue() && settings[ps::kHTTPProxy].isString() &&
                settings[ps::kHTTPPort].intValue() > 0;
    bool pac = settings[ps::kAutoConfigEnable].boolValue() && settings[ps::kAutoConfigURLString].isString();
    return !http && !pac;
}

std::string LMURLCopyOrigin(const pf::URL& url) {
    if (!url) return {};
    std::string origin = url.scheme() + "://" + url.host();
    if (url.port() > 0) origin += ":" + std::to_string(url.port());
    return origin + url.percentEncodedPath();
}
