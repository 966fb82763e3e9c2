#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/HTTPCookie.h"
#include "platform/foundation/WriteBehind.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pf {

class HTTPURLResponse;
class Keychain;
class URL;

// Posted by a storage, as the sender, after each call that added, replaced or removed cookies,
// on the thread that made the change (the storage is unlocked by then, so observers may read it).
inline constexpr const char* kHTTPCookieStorageCookiesChangedNotification =
    "PFHTTPCookieStorageCookiesChangedNotification";

// The cookies the box keeps for HTTP loads: RFC 6265 storage and retrieval (domain and path
// matching, host-only and secure cookies, expiry). Safe to use from any thread.
//
// A kept storage holds its persistent cookies in a keychain, as one item (cookies carry sign-ins,
// so they are secrets): read back when the storage is made, written behind every change. Session
// cookies are never written, so none outlives the program. An item that does not read as a list
// of cookies is set aside (under kSetAsideAccount) with a log line, and the storage starts empty.
class HTTPCookieStorage final : public Object {
public:
    // Beyond these, the oldest cookies make room (per registrable domain, then in all).
    static constexpr size_t kMaximumCookiesPerDomain = 50;
    static constexpr size_t kMaximumCookies = 3000;

    // The keychain item of a kept storage's cookies, and where an unreadable one is set aside.
    static constexpr const char* kKeychainService = "com.zelto.vimmera.http-cookies";
    static constexpr const char* kKeychainAccount = "persistent";
    static constexpr const char* kSetAsideAccount = "persistent.unreadable";

    // The box's storage, kept in the keychain of the box root in force: when the root changes
    // (a test's own root), the storage holds that root's cookies from then on.
    static Ref<HTTPCookieStorage> sharedHTTPCookieStorage();

    // Memory only: a client's private cookies.
    HTTPCookieStorage();
    // Kept in `keychain`, whose cookies it reads now.
    explicit HTTPCookieStorage(Ref<Keychain> keychain);

    // Waits until every change made so far is in the keychain.
    void synchronize();

    // Every unexpired cookie, oldest first.
    std::vector<Ref<HTTPCookie>> cookies() const;
    // The cookies to send to `url`: longer paths first, then older ones first.
    std::vector<Ref<HTTPCookie>> cookiesForURL(const URL& url) const;
    // The value of the "Cookie" field for `url`, none without cookies.
    std::optional<std::string> cookieHeaderForURL(const URL& url) const;

    // Replaces the cookie with the same name, domain and path (keeping its creation date); an
    // expired cookie only removes that one.
    void setCookie(const Ref<HTTPCookie>& cookie);
    void setCookies(const std::vector<Ref<HTTPCookie>>& cookies);
    // Stores the cookies of every Set-Cookie field of a response received from `url`.
    void setCookiesFromResponse(const HTTPURLResponse& response, const URL& url);
    void deleteCookie(const HTTPCookie& cookie);
    void removeAllCookies();

    // The persistent (not session) cookies as an array of property dictionaries, and back.
    // Entries that do not make a valid cookie, or have expired, are skipped.
    Value persistentCookiesValue() const;
    void addCookiesFromValue(const Value& array);

private:
    struct FollowsBoxRoot {};

public:
    explicit HTTPCookieStorage(FollowsBoxRoot);  // only sharedHTTPCookieStorage() can name the tag

private:
    ~HTTPCookieStorage() override;
    // For the shared storage: takes the cookies of the root in force when it is another one.
    void followBoxRootLocked() const;
    void loadLocked() const;
    void removeExpiredLocked() const;
    Value persistentCookiesValueLocked() const;
    void enforceLimitsLocked(const std::string& domain);
    // Posts the change and, for a kept storage, asks for a write.
    void cookiesChanged();
    void writeToKeychain() const;

    mutable std::mutex _mutex;
    mutable std::vector<Ref<HTTPCookie>> _cookies;  // in order of creation
    mutable Ref<Keychain> _keychain;  // null: memory only
    const bool _followsBoxRoot = false;
    mutable BoxRootWatch _boxRoot;
    WriteBehind _writer;
};

}  // namespace pf
