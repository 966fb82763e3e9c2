/*
 * Works out which proxies to try for a URL, as an ordered array of entry dictionaries.
 * systemProxySettings gathers a settings dictionary from the environment and the stored
 * auto-configuration URL, and proxiesForURL applies it to a target. An auto-configuration entry in
 * that result only names a script; the caller resolves it with proxiesFromAutoConfigurationURL,
 * which fetches the script, runs it in JavaScriptCore and parses its answer. A script that cannot
 * be fetched or run yields a single direct entry. The stored settings are shared by all threads
 * under settingsMutex, while script runs are serialized by a lock of their own.
 */
#include "platform/foundation/ProxySettings.h"

#include "platform/foundation/FileSystem.h"
#include "platform/foundation/HTTPHeaderFields.h"
#include "platform/foundation/HTTPMessage.h"
#include "platform/foundation/HTTPReadStream.h"
#include "platform/foundation/URL.h"

#include <JavaScriptCore/JavaScript.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

// Not in the public headers, but exported by the library: stops a script that runs too long.
extern "C" {
typedef bool (*JSShouldTerminateCallback)(JSContextRef context, void* argument);
JS_EXPORT void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit,
                                                   JSShouldTerminateCallback callback, void* argument);
}

namespace pf::ProxySettings {
namespace {

// Guards testSettings, autoConfigurationURL and extraTrustAnchors. It is held just long enough to
// copy or replace them, never across a fetch or a script run.
std::mutex settingsMutex;
// When set, this replaces the environment and the auto-configuration URL entirely, even if it
// holds a null Value.
std::optional<Value> testSettings;
std::string autoConfigurationURL;
// In seconds; atomic because evaluate reads it without taking settingsMutex.
std::atomic<double> executionLimit{5.0};
std::string extraTrustAnchors;
// In bytes, 1048576, for scripts from files and from HTTPS alike.
constexpr size_t kMaximumScript = 1 << 20;

std::string lowered(std::string_view text) { return HTTPHeaderFields::lowercased(text); }

// "http://user:pw@host:port/" or "host:port" of a proxy variable.
bool parseProxyVariable(const char* text, std::string* host, int* port) {
    if (!text || !*text) return false;
    std::string value = text;
    if (value.find("://") == std::string::npos) value = "http://" + value;
    URL url = URL::URLWithString(value);
    if (!url || url.host().empty()) return false;
    *host = url.host();
    *port = url.port() > 0 ? url.port() : 80;
    return true;
}

bool matchesException(const std::string& host, const Value& exceptions) {
    std::string h = lowered(host);
    for (const Value& item : exceptions.arrayValue()) {
        std::string rule = lowered(item.stringValue());
        if (rule.empty()) continue;
        if (rule == "*") return true;
        if (rule[0] == '.') rule = rule.substr(1);
        if (h == rule) return true;
        if (h.size() > rule.size() && h.compare(h.size() - rule.size(), rule.size(), rule) == 0 &&
            h[h.size() - rule.size() - 1] == '.')
            return true;
    }
    return false;
}

// An empty host or a port of 0 leaves its key out, so readers of an entry must allow for both
// being absent.
Value entry(const char* type, const std::string& host = {}, int port = 0) {
    Value e = Value::dictionary({{kEntryType, type}});
    if (!host.empty()) e.setObjectForKey(host, kEntryHost);
    if (port > 0) e.setObjectForKey(port, kEntryPort);
    return e;
}

// "DIRECT; PROXY host:port; SOCKS5 host:port" as entries.
Value parseAutoConfigurationAnswer(const std::string& answer) {
    Value entries = Value::array();
    size_t start = 0;
    // The last item sets start to one past the size, which ends the loop; an empty answer makes
    // one pass and adds nothing there.
    while (start <= answer.size()) {
        size_t end = answer.find(';', start);
        std::string item = HTTPHeaderFields::trimmedValue(answer.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? answer.size() + 1 : end + 1;
        if (item.empty()) continue;
        size_t space = item.find_first_of(" \t");
        // Without a space the substring runs to the end of the item, so a bare "DIRECT" is
        // recognized too.
        std::string kind = lowered(item.substr(0, space));
        if (kind == "direct") {
            entries.append(entry(kTypeNone));
            continue;
        }
        if (space == std::string::npos) continue;
        std::string address = HTTPHeaderFields::trimmedValue(item.substr(space + 1));
        // The last colon splits off the port: "PROXY a.local:8080" gives host "a.local" and port
        // 8080. With no colon the port is 0 and the entry carries none.
        size_t colon = address.rfind(':');
        std::string host = colon == std::string::npos ? address : address.substr(0, colon);
        int port = colon == std::string::npos ? 0 : std::atoi(address.c_str() + colon + 1);
        if (host.empty() || port < 0 || port > 65535) continue;
        if (kind == "proxy" || kind == "http") entries.append(entry(kTypeHTTP, host, port));
        else if (kind == "https") entries.append(entry(kTypeHTTPS, host, port));
        else if (kind == "socks" || kind == "socks4" || kind == "socks5") entries.append(entry(kTypeSOCKS, host, port));
    }
    // An answer with no usable item means a direct connection, so the result is never empty.
    if (entries.count() == 0) entries.append(entry(kTypeNone));
    return entries;
}

// The helper functions scripts expect, without any that reach the network: names are never
// resolved, so a script cannot make the box look up hosts of its choosing.
constexpr const char* kPrelude = R"JS(
function isPlainHostName(h) { return h.indexOf('.') < 0; }
function dnsDomainIs(h, d) { return h.length >= d.length && h.substring(h.length - d.length) == d; }
function localHostOrDomainIs(h, d) { return h == d || d.lastIndexOf(h + '.', 0) == 0; }
function dnsResolve(h) { return /^\d+\.\d+\.\d+\.\d+$/.test(h) ? h : null; }
function isResolvable(h) { return dnsResolve(h) != null; }
function myIpAddress() { return '127.0.0.1'; }
function dnsDomainLevels(h) { return h.split('.').length - 1; }
function convert_addr(a) { var b = a.split('.'); return ((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]) >>> 0; }
function isInNet(h, p, m) { var a = dnsResolve(h); if (a == null) return false;
  return (convert_addr(a) & convert_addr(m)) == (convert_addr(p) & convert_addr(m)); }
function shExpMatch(s, p) { p = p.replace(/[.+^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*').replace(/\?/g, '.');
  return new RegExp('^' + p + '$').test(s); }
function weekdayRange() { return true; }
function dateRange() { return true; }
function timeRange() { return true; }
)JS";

// Called when the time limit runs out; true tells the engine to stop the script, where false would
// let it go on.
bool terminate(JSContextRef, void*) { return true; }

// Returns the string FindProxyForURL answers, or nothing if a script throws, is stopped or answers
// with something other than a string.
std::optional<std::string> evaluate(const std::string& script, const URL& target) {
    // One group for the process: every script gets a fresh global context of its own, and the
    // engine's machinery is made once instead of torn down after each run.
    static std::mutex evaluationMutex;
    static JSContextGroupRef group = JSContextGroupCreate();
    std::lock_guard evaluationLock(evaluationMutex);
    // Set before each run, so a changed limit applies to the next script. The limit belongs to the
    // shared group, which is why the lock must already be held.
    JSContextGroupSetExecutionTimeLimit(group, executionLimit.load(), terminate, nullptr);
    JSGlobalContextRef context = JSGlobalContextCreateInGroup(group, nullptr);
    std::optional<std::string> answer;
    auto run = [&](const std::string& text, JSValueRef* result) {
        JSStringRef source = JSStringCreateWithUTF8CString(text.c_str());
        JSValueRef exception = nullptr;
        *result = JSEvaluateScript(context, source, nullptr, nullptr, 1, &exception);
        JSStringRelease(source);
        return exception == nullptr && *result != nullptr;
    };
    JSValueRef result = nullptr;
    std::string url = target.absoluteString();
    std::string host = target.host();
    // Builds a JavaScript string literal, so that a quote or backslash in the URL cannot end it
    // early. Control characters are dropped: a raw line break would be a syntax error.
    auto quoted = [](const std::string& s) {
        std::string out = "\"";
        for (char c : s) {
            if (c == '"' || c == '\\') out += '\\';
            if (uint8_t(c) >= 0x20) out += c;
        }
        return out + "\"";
    };
    // The order matters: the helpers must exist before the script's top-level code runs, and a
    // script that defines a helper of the same name replaces it. The first failure skips the rest.
    if (run(kPrelude, &result) && run(script, &result) &&
        run("FindProxyForURL(" + quoted(url) + ", " + quoted(host) + ")", &result) && JSValueIsString(context, result)) {
        JSStringRef text = JSValueToStringCopy(context, result, nullptr);
        if (text) {
            // The maximum size counts the terminating zero, which the string made from the buffer
            // relies on.
            std::vector<char> buffer(JSStringGetMaximumUTF8CStringSize(text));
            JSStringGetUTF8CString(text, buffer.data(), buffer.size());
            answer = std::string(buffer.data());
            JSStringRelease(text);
        }
    }
    // Results belong to this context, so the answer is copied out before the release, which every
    // path reaches.
    JSGlobalContextRelease(context);
    return answer;
}

// Accepts file URLs under the box root and HTTPS URLs; any other scheme, plain HTTP included,
// gives nothing.
std::optional<std::string> fetchScript(const URL& scriptURL) {
    if (scriptURL.isFileURL()) {
        // The prefix test adds a slash to the root, so with a root of "/box", "/box/a.pac" fits
        // and "/boxes/a.pac" does not.
        std::string root = boxRoot();
        std::string path = scriptURL.path();
        // Only files the box itself put under its root.
        if (path.find("/../") != std::string::npos || path.rfind(root + "/", 0) != 0) return std::nullopt;
        std::optional<Bytes> bytes = readFile(path);
        if (!bytes || bytes->size() > kMaximumScript) return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    }
    if (!scriptURL.isHTTPSURL()) return std::nullopt;
    auto request = HTTPMessage::createRequest("GET", scriptURL.absoluteString());
    URLRequest options;
    {
        std::lock_guard lock(settingsMutex);
        // Copied under the lock in a scope of its own, so the slow network work below does not
        // block the setters.
        options.setExtraTrustAnchorFile(extraTrustAnchors);
    }
    Ref<HTTPReadStream> stream = HTTPReadStream::createForRequest(*request, options, false);
    if (!stream || !stream->open()) return std::nullopt;
    std::string script;
    for (;;) {
        if (!stream->waitForEvent(30)) return std::nullopt;
        uint8_t buffer[16384];
        int64_t n = stream->read(buffer, sizeof(buffer));
        if (n < 0) return std::nullopt;
        script.append(reinterpret_cast<char*>(buffer), size_t(n));
        if (script.size() > kMaximumScript) return std::nullopt;
        // A read of 0 bytes alone is not the end; the stream must also say so, otherwise the loop
        // waits for the next event.
        if (n == 0 && stream->status() == ReadStreamStatus::AtEnd) break;
    }
    // The status is looked at after the body is complete, so an error page is read and then
    // discarded, not run as a script.
    Ref<HTTPMessage> header = stream->responseHeader();
    int status = header ? header->responseStatusCode() : 0;
    if (status < 200 || status > 299) return std::nullopt;
    return script;
}

}  // namespace

Value systemProxySettings() {
    {
        std::lock_guard lock(settingsMutex);
        if (testSettings) return *testSettings;
    }
    Value settings = Value::dictionary();
    // Both calls below share host and port. A failed parse leaves the old values in place, so they
    // are used only after a true result.
    std::string host;
    int port = 0;
    if (parseProxyVariable(std::getenv("http_proxy"), &host, &port)) {
        settings.setObjectForKey(1, kHTTPEnable);
        settings.setObjectForKey(host, kHTTPProxy);
        settings.setObjectForKey(port, kHTTPPort);
    }
    if (parseProxyVariable(std::getenv("https_proxy"), &host, &port)) {
        settings.setObjectForKey(1, kHTTPSEnable);
        settings.setObjectForKey(host, kHTTPSProxy);
        settings.setObjectForKey(port, kHTTPSPort);
    }
    // Even an empty no_proxy adds a list, so the settings then count as present.
    if (const char* exceptions = std::getenv("no_proxy")) {
        Value list = Value::array();
        std::string text = exceptions;
        size_t start = 0;
        while (start <= text.size()) {
            size_t comma = text.find(',', start);
            std::string item = HTTPHeaderFields::trimmedValue(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (!item.empty()) list.append(item);
            start = comma == std::string::npos ? text.size() + 1 : comma + 1;
        }
        settings.setObjectForKey(list, kExceptionsList);
    }
    {
        std::lock_guard lock(settingsMutex);
        if (!autoConfigurationURL.empty()) {
            settings.setObjectForKey(1, kAutoConfigEnable);
            settings.setObjectForKey(autoConfigurationURL, kAutoConfigURLString);
        }
    }
    // Null means nothing is configured. proxiesForURL answers that with an empty array, not with a
    // direct entry.
    return settings.count() ? settings : Value();
}

// An empty string turns auto-configuration off again.
void setAutoConfigurationURL(std::string url) {
    std::lock_guard lock(settingsMutex);
    autoConfigurationURL = std::move(url);
}

void setSettingsForTesting(std::optional<Value> settings) {
    std::lock_guard lock(settingsMutex);
    testSettings = std::move(settings);
}

void setExecutionLimitForTesting(double seconds) { executionLimit.store(seconds); }

void setExtraTrustAnchorFile(std::string path) {
    std::lock_guard lock(settingsMutex);
    extraTrustAnchors = std::move(path);
}

// An invalid URL or settings that are no dictionary give an empty array; otherwise there is at
// least one entry. A matching exception wins over everything else, including the script.
Value proxiesForURL(const URL& url, const Value& settings) {
    Value entries = Value::array();
    if (!url || !settings.isDictionary()) return entries;
    if (matchesException(url.host(), settings[kExceptionsList])) {
        entries.append(entry(kTypeNone));
        return entries;
    }
    // The script entry goes first and the fixed proxy after it, so callers that work in order have
    // the latter as a fallback.
    if (settings[kAutoConfigEnable].boolValue() && settings[kAutoConfigURLString].isString()) {
        Value pac = entry(kTypeAutoConfigurationURL);
        pac.setObjectForKey(settings[kAutoConfigURLString], kEntryScriptURL);
        entries.append(pac);
    }
    bool secure = url.isHTTPSURL();
    const char* enable = secure ? kHTTPSEnable : kHTTPEnable;
    const char* proxy = secure ? kHTTPSProxy : kHTTPProxy;
    const char* port = secure ? kHTTPSPort : kHTTPPort;
    // The entry type tells how to speak to the proxy, not the target's scheme, so an HTTPS target
    // gets an HTTP entry here too.
    if (settings[enable].boolValue() && settings[proxy].isString())
        entries.append(entry(kTypeHTTP, settings[proxy].stringValue(), int(settings[port].intValue(80))));
    if (entries.count() == 0) entries.append(entry(kTypeNone));
    return entries;
}

Value proxiesFromAutoConfigurationScript(const std::string& script, const URL& target) {
    std::optional<std::string> answer = evaluate(script, target);
    return answer ? parseAutoConfigurationAnswer(*answer) : Value::array({entry(kTypeNone)});
}

// Blocks while the script is fetched and run. Both failures end in the same direct entry, so the
// caller cannot tell them from a script that answers "DIRECT".
Value proxiesFromAutoConfigurationURL(const URL& scriptURL, const URL& target) {
    std::optional<std::string> script = fetchScript(scriptURL);
    return script ? proxiesFromAutoConfigurationScript(*script, target) : Value::array({entry(kTypeNone)});
}

}  // namespace pf::ProxySettings
