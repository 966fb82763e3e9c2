/*
 * Holds the cookies in memory under one mutex, ordered by creation date, and mirrors the
 * persistent ones into a single keychain item. Methods ending in Locked expect the caller to hold
 * _mutex; it is not recursive, so they must not take it again. Reads and changes first follow the
 * box root, and reads also drop expired cookies. A change is made under the lock, then
 * cookiesChanged() runs with the lock released, schedules writeToKeychain() and posts the
 * notification. Loading goes the other way through loadLocked() and posts nothing.
 */
#include "platform/foundation/HTTPCookieStorage.h"

#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/HTTPCookie.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URL.h"
#include "platform/prefs/Keychain.h"
#include "platform/services/KRXLog.h"

#include <algorithm>

namespace pf {

namespace {

// The last two labels of a domain: close enough to a registrable domain for fair eviction.
std::string evictionGroup(const std::string& domain) {
    // The leading dot is dropped so that a domain cookie and a host-only cookie of one site share
    // a group: ".example.com" and "example.com" both give "example.com".
    std::string d = (!domain.empty() && domain[0] == '.') ? domain.substr(1) : domain;
    size_t last = d.rfind('.');
    // Without a dot, as in "localhost", the whole name is the group. The check for 0 also keeps
    // last - 1 below from wrapping round to the largest size_t.
    if (last == std::string::npos || last == 0) return d;
    size_t previous = d.rfind('.', last - 1);
    // For "a.b.example.com" the previous dot is the one before "example", which leaves
    // "example.com". With only one dot the domain already is the group.
    return previous == std::string::npos ? d : d.substr(previous + 1);
}

void logCookieStoreProblem(const std::string& message) { _KRXLog(1, kKRXSystemLog, "Cookies: %@", message); }

KeychainQuery cookieItemQuery(const char* account) {
    KeychainQuery query;
    query.service = HTTPCookieStorage::kKeychainService;
    query.account = account;
    return query;
}

// Replaces the item of `account` with `secret`, or removes it when there is none.
bool replaceCookieItem(Keychain& keychain, const char* account, const std::optional<Bytes>& secret,
                       Ref<Error>* error) {
    Ref<Error> deleteError;
    // Having nothing to delete counts as success, so the first write for an account and the
    // removal of an absent item both get past this check.
    if (!keychain.deleteItems(cookieItemQuery(account), &deleteError) &&
        !(deleteError && deleteError->code() == kPFKeychainItemNotFoundError)) {
        setError(error, deleteError);
        return false;
    }
    if (!secret) return true;
    KeychainItem item;
    item.service = HTTPCookieStorage::kKeychainService;
    item.account = account;
    item.secret = *secret;
    return keychain.addItem(item, error);
}

}  // namespace

Ref<HTTPCookieStorage> HTTPCookieStorage::sharedHTTPCookieStorage() {
    // Allocated once and never freed, so the storage stays usable by code that still runs during
    // program exit. It starts without a keychain; followBoxRootLocked() supplies one.
    static Ref<HTTPCookieStorage>* shared = new Ref<HTTPCookieStorage>(make<HTTPCookieStorage>(FollowsBoxRoot()));
    return *shared;
}

HTTPCookieStorage::HTTPCookieStorage() = default;

HTTPCookieStorage::HTTPCookieStorage(Ref<Keychain> keychain) : _keychain(std::move(keychain)) {
    // No other thread can hold the object yet; the lock keeps the rule that loadLocked() runs with
    // _mutex held.
    std::lock_guard lock(_mutex);
    loadLocked();
}

HTTPCookieStorage::HTTPCookieStorage(FollowsBoxRoot) : _followsBoxRoot(true) {}

HTTPCookieStorage::~HTTPCookieStorage() = default;

void HTTPCookieStorage::followBoxRootLocked() const {
    // Storages made the other ways stop at the first test, so their cookies and keychain are never
    // swapped.
    if (!_followsBoxRoot || !_boxRoot.rootChanged()) return;
    _keychain = Keychain::sharedInstance();
    // The old root's cookies must go before loading, because loadLocked() adds to what _cookies
    // already holds.
    _cookies.clear();
    loadLocked();
}

void HTTPCookieStorage::loadLocked() const {
    if (!_keychain) return;
    Ref<Error> error;
    std::optional<KeychainItem> item = _keychain->findItem(cookieItemQuery(kKeychainAccount), &error);
    if (!item) {
        // A missing item is the normal state before anything was kept, so only other errors are
        // logged.
        if (error && error->code() != kPFKeychainItemNotFoundError)
            logCookieStoreProblem("cannot read the kept cookies, starting without them: " + error->localizedDescription());
        return;
    }
    Ref<Error> parseError;
    Value array = propertyListWithData(item->secret, &parseError);
    if (parseError || !array.isArray()) {
        Ref<Error> moveError;
        // The order matters: the unreadable data is stored under the other account first, and the
        // main item is removed only if that succeeded. A failed copy leaves the original where it
        // was.
        if (replaceCookieItem(*_keychain, kSetAsideAccount, item->secret, &moveError) &&
            replaceCookieItem(*_keychain, kKeychainAccount, std::nullopt, &moveError))
            logCookieStoreProblem("set aside the unreadable kept cookies; starting without them");
        else
            logCookieStoreProblem("cannot set aside the unreadable kept cookies: " + moveError->localizedDescription());
        return;
    }
    Date now = Date::now();
    for (const Value& properties : array.arrayValue()) {
        if (!properties.isDictionary()) continue;
        Ref<HTTPCookie> cookie = HTTPCookie::cookieWithProperties(properties, now);
        if (!cookie || cookie->isExpiredAt(now)) continue;
        // When two entries share name, domain and path, the later one in the array wins, so
        // _cookies holds no duplicates.
        std::erase_if(_cookies, [&](const Ref<HTTPCookie>& c) { return c->isSameCookieAs(*cookie); });
        _cookies.push_back(cookie);
    }
    std::stable_sort(_cookies.begin(), _cookies.end(), [](const Ref<HTTPCookie>& a, const Ref<HTTPCookie>& b) {
        return a->creationDate() < b->creationDate();
    });
    // The list is sorted oldest first, so the surplus is cut from the front: with 3005 cookies the
    // first 5 go.
    if (_cookies.size() > kMaximumCookies)
        _cookies.erase(_cookies.begin(), _cookies.begin() + long(_cookies.size() - kMaximumCookies));
}

void HTTPCookieStorage::writeToKeychain() const {
    Ref<Keychain> keychain;
    Value persistent = Value::array();
    {
        // The keychain and the cookies are taken together: the shared storage may have moved to
        // another root since the write was asked for.
        std::lock_guard lock(_mutex);
        keychain = _keychain;
        persistent = persistentCookiesValueLocked();
    }
    // The keychain work below runs on local copies with the mutex released, so other threads can
    // use the cookies meanwhile.
    if (!keychain) return;
    // Stays empty when no persistent cookie is left, which makes replaceCookieItem() remove the
    // item instead of storing an empty list.
    std::optional<Bytes> data;
    Ref<Error> error;
    if (persistent.count() > 0) {
        data = dataWithPropertyList(persistent, PropertyListFormat::Binary, &error);
        if (!data) {
            logCookieStoreProblem("cannot encode the kept cookies: " + error->localizedDescription());
            return;
        }
    }
    if (!replaceCookieItem(*keychain, kKeychainAccount, data, &error))
        logCookieStoreProblem("cannot keep the cookies: " + error->localizedDescription());
}

// Takes no lock, because a pending writeToKeychain() needs _mutex to finish.
void HTTPCookieStorage::synchronize() { WriteBehind::waitForWrites(); }

// Expiry is applied lazily, when the cookies are next read. Dropping cookies here neither posts a
// notification nor schedules a write.
void HTTPCookieStorage::removeExpiredLocked() const {
    followBoxRootLocked();
    Date now = Date::now();
    _cookies.erase(std::remove_if(_cookies.begin(), _cookies.end(),
                                  [&](const Ref<HTTPCookie>& c) { return c->isExpiredAt(now); }),
                   _cookies.end());
}

std::vector<Ref<HTTPCookie>> HTTPCookieStorage::cookies() const {
    std::lock_guard lock(_mutex);
    removeExpiredLocked();
    return _cookies;
}

std::vector<Ref<HTTPCookie>> HTTPCookieStorage::cookiesForURL(const URL& url) const {
    std::vector<Ref<HTTPCookie>> matching;
    {
        std::lock_guard lock(_mutex);
        removeExpiredLocked();
        for (const Ref<HTTPCookie>& cookie : _cookies)
            if (cookie->shouldBeSentToURL(url)) matching.push_back(cookie);
    }
    // Sorts the local copy outside the lock. A cookie for "/a/b" comes before one for "/a"; with
    // equal path lengths the older one comes first.
    std::stable_sort(matching.begin(), matching.end(), [](const Ref<HTTPCookie>& a, const Ref<HTTPCookie>& b) {
        if (a->path().size() != b->path().size()) return a->path().size() > b->path().size();
        return a->creationDate() < b->creationDate();
    });
    return matching;
}

std::optional<std::string> HTTPCookieStorage::cookieHeaderForURL(const URL& url) const {
    return HTTPCookie::requestHeaderFieldsWithCookies(cookiesForURL(url)).value("Cookie");
}

// Must be called with _mutex released, since it takes the mutex itself and observers may call back
// into the storage.
void HTTPCookieStorage::cookiesChanged() {
    bool kept;
    {
        std::lock_guard lock(_mutex);
        kept = _keychain != nullptr;
    }
    // The captured reference keeps the storage alive until the write has run. The write collects
    // the cookies when it runs, not now, so it includes later changes too.
    if (kept) _writer.schedule([self = Ref<HTTPCookieStorage>(this)] { self->writeToKeychain(); });
    NotificationCenter::defaultCenter()->postNotificationNameObject(kHTTPCookieStorageCookiesChangedNotification,
                                                                     this);
}

void HTTPCookieStorage::setCookie(const Ref<HTTPCookie>& cookie) {
    if (!cookie) return;
    {
        std::lock_guard lock(_mutex);
        followBoxRootLocked();
        Ref<HTTPCookie> stored = cookie;
        auto existing = std::find_if(_cookies.begin(), _cookies.end(),
                                     [&](const Ref<HTTPCookie>& c) { return c->isSameCookieAs(*cookie); });
        const bool replaces = existing != _cookies.end();
        if (replaces) {
            // Cookies are immutable, so keeping the first creation date takes a new object. A
            // cookie created at 10 and replaced at 20 is stored with 10 and keeps its age for
            // sorting and eviction.
            if (cookie->creationDate() != (*existing)->creationDate())
                stored = make<HTTPCookie>(cookie->name(), cookie->value(), cookie->domain(), cookie->path(),
                                          cookie->expiresDate(), cookie->isSecure(), cookie->isHTTPOnly(),
                                          (*existing)->creationDate());
            _cookies.erase(existing);
        }
        // An expired cookie is how a server deletes one: the stored match is already erased above,
        // nothing is added, and the removal is still announced below.
        if (cookie->isExpiredAt(Date::now())) {
            if (!replaces) return;  // an expired cookie for nothing stored changes nothing
        } else {
            _cookies.push_back(stored);
            std::stable_sort(_cookies.begin(), _cookies.end(),
                             [](const Ref<HTTPCookie>& a, const Ref<HTTPCookie>& b) {
                                 return a->creationDate() < b->creationDate();
                             });
            // Runs after the sort, because eviction relies on the oldest cookies being at the
            // front.
            enforceLimitsLocked(stored->domain());
        }
    }
    cookiesChanged();
}

void HTTPCookieStorage::enforceLimitsLocked(const std::string& domain) {
    std::string group = evictionGroup(domain);
    size_t inGroup = std::count_if(_cookies.begin(), _cookies.end(),
                                   [&](const Ref<HTTPCookie>& c) { return evictionGroup(c->domain()) == group; });
    // Walks from the oldest and stops once the group fits: with 51 cookies in the group, one is
    // erased. Cookies of other groups are stepped over.
    for (auto it = _cookies.begin(); inGroup > kMaximumCookiesPerDomain && it != _cookies.end();) {
        if (evictionGroup((*it)->domain()) == group) {
            it = _cookies.erase(it);
            --inGroup;
        } else {
            ++it;
        }
    }
    if (_cookies.size() > kMaximumCookies)
        _cookies.erase(_cookies.begin(), _cookies.begin() + long(_cookies.size() - kMaximumCookies));
}

void HTTPCookieStorage::setCookies(const std::vector<Ref<HTTPCookie>>& cookies) {
    // Each cookie is its own locked change with its own notification, so other threads can see a
    // batch half stored.
    for (const Ref<HTTPCookie>& cookie : cookies) setCookie(cookie);
}

void HTTPCookieStorage::setCookiesFromResponse(const HTTPURLResponse& response, const URL& url) {
    setCookies(HTTPCookie::cookiesWithResponseHeaderFieldsForURL(response.allHeaderFields(), url));
}

void HTTPCookieStorage::deleteCookie(const HTTPCookie& cookie) {
    {
        std::lock_guard lock(_mutex);
        followBoxRootLocked();
        auto removed = std::remove_if(_cookies.begin(), _cookies.end(),
                                      [&](const Ref<HTTPCookie>& c) { return c->isSameCookieAs(cookie); });
        // Without a match nothing is written or posted.
        if (removed == _cookies.end()) return;
        _cookies.erase(removed, _cookies.end());
    }
    cookiesChanged();
}

void HTTPCookieStorage::removeAllCookies() {
    {
        std::lock_guard lock(_mutex);
        // Follows the root before the emptiness test, so that the cookies cleared are those of the
        // root in force.
        followBoxRootLocked();
        if (_cookies.empty()) return;
        _cookies.clear();
    }
    cookiesChanged();
}

Value HTTPCookieStorage::persistentCookiesValueLocked() const {
    removeExpiredLocked();
    Value array = Value::array();
    for (const Ref<HTTPCookie>& cookie : _cookies)
        if (!cookie->isSessionOnly()) array.append(cookie->properties());
    return array;
}

Value HTTPCookieStorage::persistentCookiesValue() const {
    std::lock_guard lock(_mutex);
    return persistentCookiesValueLocked();
}

void HTTPCookieStorage::addCookiesFromValue(const Value& array) {
    // Merges into the stored cookies instead of replacing them. An invalid dictionary gives null,
    // which setCookie() ignores.
    for (const Value& properties : array.arrayValue())
        if (properties.isDictionary()) setCookie(HTTPCookie::cookieWithProperties(properties));
}

}  // namespace pf
