#pragma once

#include "platform/base/Value.h"

#include <string>
#include <vector>

class LMString;
namespace pf {
class HTTPURLResponse;
class URL;
}  // namespace pf

// The media core's bridge to the shared cookie storage.

// The "Cookie" value for `url`; a null Value when there are no cookies.
pf::Value LMCookieCopyHeaderForURL(const pf::URL& url);
// Stores the cookies of a response's header fields (a dictionary) received from `url`.
void LMCookieStoreFromResponse(const pf::Value& headerFields, const std::string& url);
// The same for a response as the loader delivered it, every Set-Cookie field kept apart.
void LMCookieStoreFromURLResponse(const pf::HTTPURLResponse& response, const pf::URL& url);
// The value of the first of the URL's cookies named `name`; empty when there is none.
void LMCookieCopyValue(LMString* value, const std::string& name, const std::string& url);
// Invalid properties store nothing.
void LMCookieStoreWithProperties(const pf::Value& properties);

// Host against a cookie domain: equal, or the domain starts with "." and the host ends with it
// (never for an IPv4 address).
bool LMCookieDomainMatches(const std::string& host, const std::string& domain);
// Splits a comma-separated cookie header value, keeping an "expires" date's comma.
std::vector<std::string> LMCookieSplitHeaderValue(const std::string& value);

// A cookie of the legacy list, as the old store kept it.
struct LMLegacyCookie {
    std::string name, value, domain, path;
    double expiry = 0;  // seconds since 2001 GMT
    bool hasExpiry = false;
    bool discard = false;
    bool secure = false;
};
// Null-equivalent (false) when the old store would have refused the stored dictionary.
bool LMCookieCreateFromDictionary(const pf::Value& dictionary, LMLegacyCookie* cookie);
// For logs; the value never appears.
std::string LMLegacyCookieDescription(const LMLegacyCookie& cookie);
pf::Value LMLegacyCookieProperties(const LMLegacyCookie& cookie);

// Moves the cookies of the legacy "cookies" preference into the shared storage, once per
// process, and removes the preference.
void LMCookieMigrateLegacy();
// Tests: the next LMCookieMigrateLegacy() migrates again, as the first of a process does.
void LMCookieResetLegacyMigrationForTesting();
// Installs the migration as the preferences' legacy cookie step.
void LMCookieInstallLegacyMigration();
