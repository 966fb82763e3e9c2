/*
 * Keeps two layers in memory, the file as last read (_values) and the changes not yet written
 * (_pending), and answers reads from the pending layer first. Public methods take _mutex and then,
 * where the file is involved, a lock on a hidden file beside it. The private helpers that touch
 * the layers expect _mutex to be held already, because it is not recursive. The first access loads
 * the file through readFile; synchronize uses the same reader to get a fresh base, merges the
 * pending layer over it, writes the result and only then clears that layer.
 */
#include "platform/prefs/PreferenceDomain.h"

#include "platform/foundation/FileLock.h"

#include "platform/base/Error.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXLog.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pf {

namespace {

void logPreferencesProblem(const std::string& message) {
    _KRXLog(1, kKRXSystemLog, "Preferences: %@", message);
}

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A value goes in only when the file can hold it; otherwise one bad value would make every later
// write of the domain fail.
bool isStorable(std::string_view key, const Value& value) {
    // A null value means removal, so true takes its place and only the key is put to the test. The
    // trial runs the XML writer on a one-entry dictionary and drops the output.
    Value entry = Value::dictionary();
    entry.setObjectForKey(value.isNull() ? Value(true) : value, key);
    return dataWithPropertyList(entry, PropertyListFormat::XML).has_value();
}

// "/a/b.plist" gives "/a/.b.plist.lock" and a bare "b.plist" gives "./.b.plist.lock". The lock
// needs a file of its own because the domain file can be renamed or removed while the lock is
// held.
std::string lockPathFor(const std::string& domainPath) {
    return folderOf(domainPath) + "/." + nameOf(domainPath) + ".lock";
}

}  // namespace

PreferenceDomain::PreferenceDomain(std::string path) : _path(std::move(path)) {}

PreferenceDomain::~PreferenceDomain() = default;

std::string PreferenceDomain::description() const { return "<PreferenceDomain " + _path + ">"; }

bool PreferenceDomain::readFile(Value::Dictionary& values, bool holdsLock, Ref<Error>* error) {
    values.clear();
    struct stat info;
    if (::stat(_path.c_str(), &info) != 0) {
        // A domain that was never written is just empty. Any other stat failure must be reported,
        // or synchronize would take an existing file for an empty one and write over it.
        if (errno == ENOENT) return true;
        setError(error, Error::posix(errno, _path));
        return false;
    }
    Ref<Error> readError;
    auto contents = readTextFile(_path, &readError);
    if (!contents) {
        setError(error, readError);
        return false;
    }
    Ref<Error> parseError;
    Value root = propertyListWithData(*contents, &parseError);
    if (parseError || !root.isDictionary()) {
        std::string reason =
            parseError ? parseError->localizedDescription() : "the root is not a dictionary";
        // Without the lock, a rename could carry off a good file that another process has just put
        // in place. Both branches answer true with `values` empty.
        if (holdsLock) setAside(reason);
        else logPreferencesProblem("unreadable file " + _path + " left in place for now: " + reason);
        return true;
    }
    values = root.dictionaryValue();
    return true;
}

void PreferenceDomain::setAside(const std::string& reason) {
    std::string aside = _path + ".corrupt";
    // Earlier copies are kept by trying ".corrupt", then ".corrupt.2" and so on up to
    // ".corrupt.99", where the search ends.
    for (int n = 2; fileExists(aside) && n < 100; ++n) aside = _path + ".corrupt." + std::to_string(n);
    Ref<Error> error;
    if (moveItem(_path, aside, &error)) {
        logPreferencesProblem("set aside unreadable file " + _path + " as " + aside + " (" +
                              reason + ")");
    } else {
        logPreferencesProblem("could not set aside unreadable file " + _path + " (" + reason +
                              "): " + error->localizedDescription());
    }
}

void PreferenceDomain::loadIfNeeded() {
    if (_loaded) return;
    // Setting a broken file aside must not race a writer that is replacing it, so even the first
    // read takes the lock.
    // A hidden lock file beside the domain: two processes synchronizing at once take turns, so
    // neither loses the other's changes.
    FileLock lock(lockPathFor(_path), 0755);
    Ref<Error> error;
    if (!lock.isHeld() && fileExists(_path))
        logPreferencesProblem("cannot lock " + _path + "; reading it without the lock");
    if (!readFile(_values, lock.isHeld(), &error)) {
        logPreferencesProblem("cannot read " + _path + ": " + error->localizedDescription());
        return;  // stays unloaded: the next use tries again
    }
    _loaded = true;
}

void PreferenceDomain::setAsideUnusableFile(const std::string& reason) {
    std::lock_guard guard(_mutex);
    FileLock lock(lockPathFor(_path), 0755);
    if (fileExists(_path)) setAside(reason);
    _values.clear();
    _pending.clear();
    // Marked as loaded so that the next read answers from the empty domain and does not go back to
    // the file.
    _loaded = true;
}

// With _values {a: 1, b: 2} and _pending {b: nullopt, c: 3} the result is {a: 1, c: 3}.
Value::Dictionary PreferenceDomain::mergedValues() const {
    Value::Dictionary merged = _values;
    for (const auto& [key, change] : _pending) {
        if (change) merged.insert_or_assign(key, *change);
        else merged.erase(key);
    }
    return merged;
}

Value PreferenceDomain::copyValue(std::string_view key) {
    std::lock_guard guard(_mutex);
    loadIfNeeded();
    // A pending removal answers null here; falling through to _values would bring the old value
    // back until the next synchronize.
    if (auto pending = _pending.find(key); pending != _pending.end())
        return pending->second ? *pending->second : Value();
    auto found = _values.find(key);
    return found == _values.end() ? Value() : found->second;
}

bool PreferenceDomain::setValue(std::string_view key, Value value) {
    if (!isStorable(key, value)) {
        logPreferencesProblem("refused a key or value without a property-list form in " + _path);
        return false;
    }
    std::lock_guard guard(_mutex);
    loadIfNeeded();
    // A later change to the same key replaces the earlier one, so a set followed by a removal
    // leaves just the removal.
    if (value.isNull()) _pending.insert_or_assign(std::string(key), std::nullopt);
    else _pending.insert_or_assign(std::string(key), std::move(value));
    return true;
}

Value::Dictionary PreferenceDomain::copyAll() {
    std::lock_guard guard(_mutex);
    loadIfNeeded();
    return mergedValues();
}

std::vector<std::string> PreferenceDomain::keys() {
    std::vector<std::string> keys;
    // copyAll takes _mutex itself, so this method must not hold it.
    for (const auto& entry : copyAll()) keys.push_back(entry.first);
    return keys;
}

bool PreferenceDomain::synchronize(Ref<Error>* error) {
    std::lock_guard guard(_mutex);
    FileLock lock(lockPathFor(_path), 0755);
    if (!lock.isHeld()) {
        setError(error, lock.error());
        return false;
    }
    Value::Dictionary onDisk;
    // On failure neither _values nor _pending has been touched, so reads go on as before and a
    // later call can retry.
    if (!readFile(onDisk, true, error)) return false;
    _values = std::move(onDisk);
    _loaded = true;
    // Even with nothing to write, _values has been refreshed by now, which is how changes from
    // other processes become visible.
    if (_pending.empty()) return true;

    Value::Dictionary merged = mergedValues();
    // The pending changes already match the file, for instance a key set to the value it had, so
    // the write is skipped.
    if (merged == _values) {
        _pending.clear();
        return true;
    }
    removeStaleTemporaryFiles(folderOf(_path));
    Ref<Error> writeError;
    bool written;
    // An emptied domain is stored as no file at all, which readFile reads back as empty. A file
    // that is already gone counts as removed.
    if (merged.empty()) {
        written = removeItem(_path, &writeError) || isNoSuchFileError(writeError.get());
    } else {
        written = writePropertyListToFile(Value(merged), _path, PropertyListFormat::XML,
                                          &writeError, 0600);
    }
    if (!written) {
        // The file keeps its last good contents; the changes stay pending in memory and the
        // next synchronize tries again.
        logPreferencesProblem("cannot write " + _path + ": " + writeError->localizedDescription());
        setError(error, writeError);
        return false;
    }
    // Done only after the write succeeded, so _values keeps describing what the file holds.
    _values = std::move(merged);
    _pending.clear();
    return true;
}

}  // namespace pf
