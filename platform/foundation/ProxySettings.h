#pragma once

#include "platform/base/Value.h"

#include <optional>
#include <string>

namespace pf {

class URL;

// The box's proxy settings and the proxies they give a URL. The settings come from the
// environment ("http_proxy", "https_proxy", "no_proxy") and from a configured proxy
// auto-configuration URL; tests put in settings of their own.
namespace ProxySettings {

// Keys of the settings dictionary.
inline constexpr const char* kHTTPEnable = "HTTPEnable";
inline constexpr const char* kHTTPProxy = "HTTPProxy";
inline constexpr const char* kHTTPPort = "HTTPPort";
inline constexpr const char* kHTTPSEnable = "HTTPSEnable";
inline constexpr const char* kHTTPSProxy = "HTTPSProxy";
inline constexpr const char* kHTTPSPort = "HTTPSPort";
inline constexpr const char* kExceptionsList = "ExceptionsList";
inline constexpr const char* kAutoConfigEnable = "ProxyAutoConfigEnable";
inline constexpr const char* kAutoConfigURLString = "ProxyAutoConfigURLString";

// Keys and types of the entries proxiesForURL() answers.
inline constexpr const char* kEntryType = "Type";
inline constexpr const char* kEntryHost = "Host";
inline constexpr const char* kEntryPort = "Port";
inline constexpr const char* kEntryUser = "User";
inline constexpr const char* kEntryPassword = "Password";
inline constexpr const char* kEntryScriptURL = "ScriptURL";
inline constexpr const char* kTypeNone = "None";
inline constexpr const char* kTypeHTTP = "HTTP";
inline constexpr const char* kTypeHTTPS = "HTTPS";
inline constexpr const char* kTypeSOCKS = "SOCKS";
inline constexpr const char* kTypeAutoConfigurationURL = "AutoConfigurationURL";

// A dictionary of the keys above; null when nothing is configured.
Value systemProxySettings();
// The proxy auto-configuration URL the box is configured with ("" for none).
void setAutoConfigurationURL(std::string url);
// Tests replace the whole settings (nullopt goes back to the environment).
void setSettingsForTesting(std::optional<Value> settings);

// The entries for `url` in order (an array; a URL matching "no_proxy" gets one "None" entry).
Value proxiesForURL(const URL& url, const Value& settings);

// Runs a script's FindProxyForURL(url, host) in a context holding only the auto-configuration
// functions, within the execution limit; its answer as entries, or one "None" entry when the
// script fails, runs too long or answers nothing usable.
Value proxiesFromAutoConfigurationScript(const std::string& script, const URL& target);
// The same for the script at `scriptURL`: only over checked https or from a file under the
// box root, and only from a 2xx answer.
Value proxiesFromAutoConfigurationURL(const URL& scriptURL, const URL& target);
// A PEM file trusted beside the system's certificates when fetching scripts (test servers).
void setExtraTrustAnchorFile(std::string path);
// Seconds a script may run (5 unless a test says otherwise).
void setExecutionLimitForTesting(double seconds);

}  // namespace ProxySettings
}  // namespace pf
