/*
 * Turns an application id, a user and a host into a file path and passes reads, changes and
 * synchronize calls on to the one PreferenceDomain kept for that path. Values and pending changes
 * live in the domains; the store itself holds the map of opened domains and the names behind the
 * current-user and current-application placeholders, all guarded by _mutex. domainPath reads those
 * names through getters that lock, so it must not be called with _mutex held. Setting a value does
 * not write it: that takes one of the synchronize calls.
 */
#include "platform/prefs/PreferenceStore.h"

#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/prefs/PreferenceDomain.h"
#include "platform/services/KRXLog.h"

#include <cerrno>
#include <errno.h>  // program_invocation_short_name
#include <cstdio>
#include <unistd.h>

namespace pf {

namespace {

// The host part of per-host file names: the machine's name, with anything that is not a plain
// name character replaced, so it is always one safe file-name component.
std::string currentHostName() {
    // Zero-filled and passed one byte short, so the name ends in a null byte even if gethostname
    // cuts it off.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
    std::string host = name;
    for (char& c : host) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_' || c == '.';
        // "my box" becomes "my_box". The loop works on bytes, so a character of several UTF-8
        // bytes turns into as many underscores.
        if (!plain) c = '_';
    }
    // Dots count as plain above, so a name such as ".." comes through the loop unchanged and is
    // judged here.
    if (!isSafeFileName(host)) return "localhost";
    return host;
}

std::string programName() {
    // glibc sets this name from argv[0]; the fixed name covers a null or empty one, so the
    // application id has a usable default.
    return program_invocation_short_name && *program_invocation_short_name
               ? program_invocation_short_name
               : "vimmera";
}

}  // namespace

Ref<PreferenceStore> PreferenceStore::sharedInstance() {
    // Built once, on the first call, even when threads race for it. The leaked reference keeps the
    // destructor from running at exit, when other static objects may already be gone.
    static PreferenceStore* store = make<PreferenceStore>().leakRef();  // lives until exit
    return Ref<PreferenceStore>(store);
}

PreferenceStore::PreferenceStore() : _currentApplication(programName()) {}

PreferenceStore::~PreferenceStore() = default;

std::string PreferenceStore::currentUserName() const {
    std::lock_guard guard(_mutex);
    return _currentUser;
}

void PreferenceStore::setCurrentUserName(std::string user) {
    std::lock_guard guard(_mutex);
    // Affects paths worked out from now on. A domain that is already open keeps its file, since
    // its path is fixed when it is made.
    _currentUser = std::move(user);
}

std::string PreferenceStore::currentApplicationID() const {
    std::lock_guard guard(_mutex);
    return _currentApplication;
}

void PreferenceStore::setCurrentApplicationID(std::string applicationID) {
    std::lock_guard guard(_mutex);
    _currentApplication = std::move(applicationID);
}

// With user "mobile", id "com.a" and any host the path is
// "/var/mobile/Library/Preferences/com.a.plist" under the box root; for a host "box" it ends in
// "ByHost/com.a.box.plist". The placeholders are compared by their text, so an ordinary string
// with the same letters is taken as the placeholder.
std::string PreferenceStore::domainPath(std::string_view applicationID, std::string_view user,
                                        std::string_view host, Ref<Error>* error) const {
    std::string application(applicationID);
    if (applicationID == kPFPreferencesCurrentApplication) application = currentApplicationID();
    else if (applicationID == kPFPreferencesAnyApplication) application = ".GlobalPreferences";

    std::string folder;
    if (user == kPFPreferencesAnyUser) {
        folder = boxPath("/Library/Preferences");
    } else {
        std::string name(user == kPFPreferencesCurrentUser ? currentUserName() : std::string(user));
        std::string home = childPath(boxPath("/var"), name, error);
        // An empty home means childPath refused the user name; going on would build a path
        // starting at "/Library" outside the box root.
        if (home.empty()) return {};
        folder = home + "/Library/Preferences";
    }
    std::string fileName = application + ".plist";
    if (host == kPFPreferencesCurrentHost) {
        folder += "/ByHost";
        fileName = application + "." + currentHostName() + ".plist";
    } else if (host != kPFPreferencesAnyHost) {
        folder += "/ByHost";
        fileName = application + "." + std::string(host) + ".plist";
    }
    // The application id (and a named host) may come from outside; neither may reach another
    // folder.
    if (!isSafeFileName(application)) {
        // The id is tested on its own because the suffix would disguise it: ".." would become
        // "...plist" in fileName.
        setError(error, Error::posix(EINVAL, application));
        return {};
    }
    // A named host is part of fileName, so it is checked here along with the rest of the name.
    return childPath(folder, fileName, error);
}

Ref<PreferenceDomain> PreferenceStore::domain(std::string_view applicationID,
                                              std::string_view user, std::string_view host) {
    Ref<Error> error;
    // Must come before the lock below, as domainPath may lock _mutex through the getters.
    std::string path = domainPath(applicationID, user, host, &error);
    if (path.empty()) {
        _KRXLog(1, kKRXSystemLog, "Preferences: refused domain \"%@\": %@", applicationID,
                error ? error->localizedDescription() : std::string());
        return nullptr;
    }
    std::lock_guard guard(_mutex);
    // Keyed by path, not by the names given: while the current user is "mobile", the placeholder
    // and a plain "mobile" reach the same object and so see the same pending changes.
    auto found = _domains.find(path);
    if (found != _domains.end()) return found->second;
    auto created = make<PreferenceDomain>(path);
    _domains.emplace(path, created);
    return created;
}

Value PreferenceStore::copyAppValue(std::string_view key, std::string_view applicationID) {
    // The three app-level calls fix the same user and host, so a value set by one is found and
    // written by the others.
    return copyValue(key, applicationID, kPFPreferencesCurrentUser, kPFPreferencesAnyHost);
}

void PreferenceStore::setAppValue(std::string_view key, const Value& value,
                                  std::string_view applicationID) {
    setValue(key, value, applicationID, kPFPreferencesCurrentUser, kPFPreferencesAnyHost);
}

bool PreferenceStore::appSynchronize(std::string_view applicationID, Ref<Error>* error) {
    return synchronize(applicationID, kPFPreferencesCurrentUser, kPFPreferencesAnyHost, error);
}

Value PreferenceStore::copyValue(std::string_view key, std::string_view applicationID,
                                 std::string_view user, std::string_view host) {
    auto d = domain(applicationID, user, host);
    // Null stands for a missing key and for a refused domain alike; the refusal shows only in the
    // log.
    return d ? d->copyValue(key) : Value();
}

void PreferenceStore::setValue(std::string_view key, const Value& value,
                               std::string_view applicationID, std::string_view user,
                               std::string_view host) {
    if (auto d = domain(applicationID, user, host))
        (void)d->setValue(key, value);  // a refused value is logged by the domain
}

Value PreferenceStore::copyMultiple(const Value& keys, std::string_view applicationID,
                                    std::string_view user, std::string_view host) {
    auto d = domain(applicationID, user, host);
    if (!d) return Value::dictionary();
    // One copy taken under a single domain lock, so the chosen values belong to the same moment
    // even if another thread is setting some.
    Value::Dictionary all = d->copyAll();
    if (keys.isNull()) return Value(std::move(all));
    Value::Dictionary chosen;
    for (const Value& key : keys.arrayValue()) {
        auto found = all.find(key.stringValue());
        // Entries that are not strings are skipped, and a key listed twice is added once.
        if (key.isString() && found != all.end()) chosen.insert(*found);
    }
    return Value(std::move(chosen));
}

void PreferenceStore::setMultiple(const Value& keysToSet, const Value& keysToRemove,
                                  std::string_view applicationID, std::string_view user,
                                  std::string_view host) {
    auto d = domain(applicationID, user, host);
    if (!d) return;
    for (const auto& [key, value] : keysToSet.dictionaryValue())
        (void)d->setValue(key, value);  // a refused value is logged by the domain
    // Removals come last, so a key in both arguments ends up removed. Each change locks the domain
    // separately, so another thread may see some of them applied and others not.
    for (const Value& key : keysToRemove.arrayValue())
        if (key.isString()) (void)d->setValue(key.stringValue(), Value());
}

Value PreferenceStore::copyKeyList(std::string_view applicationID, std::string_view user,
                                   std::string_view host) {
    auto d = domain(applicationID, user, host);
    if (!d) return Value();
    auto keys = d->keys();
    if (keys.empty()) return Value();
    Value list = Value::array();
    for (auto& key : keys) list.append(std::move(key));
    return list;
}

bool PreferenceStore::synchronize(std::string_view applicationID, std::string_view user,
                                  std::string_view host, Ref<Error>* error) {
    Ref<Error> pathError;
    // domain() only logs a refusal and answers null, so the path is tried first to give the caller
    // the reason.
    if (domainPath(applicationID, user, host, &pathError).empty()) {
        setError(error, pathError);
        return false;
    }
    return domain(applicationID, user, host)->synchronize(error);
}

bool PreferenceStore::synchronizeAll(Ref<Error>* error) {
    std::vector<Ref<PreferenceDomain>> domains;
    {
        std::lock_guard guard(_mutex);
        // Copying the references lets the file work below run without _mutex, so a slow disk does
        // not block other users of the store.
        for (const auto& entry : _domains) domains.push_back(entry.second);
    }
    bool ok = true;
    for (const auto& d : domains) {
        Ref<Error> failure;
        // The call stands before `&& ok` so that it runs for later domains too. If the second and
        // third of three domains fail, all three are tried and the second's error is reported.
        if (!d->synchronize(&failure) && ok) {
            ok = false;
            setError(error, failure);
        }
    }
    return ok;
}

}  // namespace pf
