/*
 * Keeps the properties of one account behind a single mutex. Getters return copies made under the
 * lock and setters replace the whole value, so a screen can go on using what it read while a load
 * stores something new. The lock covers one property at a time: two getters called in a row can
 * straddle a load and return values from before and after it.
 */
#include "photos/KRXInternetPhotosAccount.h"

#include "photos/KRXInternetPhotosCollection.h"
#include "platform/base/Strings.h"

// Each call makes a new, empty account; nothing is shared between callers.
pf::Ref<KRXInternetPhotosAccount> KRXInternetPhotosAccount::account() { return pf::make<KRXInternetPhotosAccount>(); }

KRXInternetPhotosAccount::~KRXInternetPhotosAccount() = default;

std::optional<std::string> KRXInternetPhotosAccount::accountName() const {
    std::lock_guard lock(_lock);
    return _accountName;
}

void KRXInternetPhotosAccount::setAccountName(std::optional<std::string> name) {
    std::lock_guard lock(_lock);
    _accountName = std::move(name);
}

std::optional<std::string> KRXInternetPhotosAccount::accountID() const {
    std::lock_guard lock(_lock);
    return _accountID;
}

void KRXInternetPhotosAccount::setAccountID(std::optional<std::string> identifier) {
    std::lock_guard lock(_lock);
    _accountID = std::move(identifier);
}

std::optional<std::string> KRXInternetPhotosAccount::displayName() const {
    std::lock_guard lock(_lock);
    return _displayName;
}

// Trimming happens before the lock is taken, on the caller's own copy. A name of blanks only is
// stored as an empty string, which is still present, while an absent name stays absent.
void KRXInternetPhotosAccount::setDisplayName(std::optional<std::string> name) {
    if (name) name = pf::trim(*name);
    std::lock_guard lock(_lock);
    _displayName = std::move(name);
}

// The list is a copy, but its elements are the same account objects the setter was given, so a
// change made to one of them shows in every copy.
std::vector<pf::Ref<KRXInternetPhotosAccount>> KRXInternetPhotosAccount::subAccounts() const {
    std::lock_guard lock(_lock);
    return _subAccounts;
}

void KRXInternetPhotosAccount::setSubAccounts(std::vector<pf::Ref<KRXInternetPhotosAccount>> accounts) {
    std::lock_guard lock(_lock);
    _subAccounts = std::move(accounts);
}

std::vector<pf::Ref<KRXInternetPhotosCollection>> KRXInternetPhotosAccount::mediaCollections() const {
    std::lock_guard lock(_lock);
    return _mediaCollections;
}

void KRXInternetPhotosAccount::setMediaCollections(std::vector<pf::Ref<KRXInternetPhotosCollection>> collections) {
    std::lock_guard lock(_lock);
    _mediaCollections = std::move(collections);
}

pf::Ref<KRXInternetPhotosCollection> KRXInternetPhotosAccount::lastModifiedCollection() const {
    std::lock_guard lock(_lock);
    return _lastModifiedCollection;
}

// Set independently of the collection list; nothing here checks that the collection is one of
// mediaCollections().
void KRXInternetPhotosAccount::setLastModifiedCollection(pf::Ref<KRXInternetPhotosCollection> collection) {
    std::lock_guard lock(_lock);
    _lastModifiedCollection = std::move(collection);
}

std::optional<pf::Date> KRXInternetPhotosAccount::modDate() const {
    std::lock_guard lock(_lock);
    return _modDate;
}

void KRXInternetPhotosAccount::setModDate(std::optional<pf::Date> date) {
    std::lock_guard lock(_lock);
    _modDate = date;
}

std::optional<pf::Date> KRXInternetPhotosAccount::lastCheckedDate() const {
    std::lock_guard lock(_lock);
    return _lastCheckedDate;
}

void KRXInternetPhotosAccount::setLastCheckedDate(std::optional<pf::Date> date) {
    std::lock_guard lock(_lock);
    _lastCheckedDate = date;
}

std::optional<std::string> KRXInternetPhotosAccount::accountIconPath() const {
    std::lock_guard lock(_lock);
    return _accountIconPath;
}

void KRXInternetPhotosAccount::setAccountIconPath(std::optional<std::string> path) {
    std::lock_guard lock(_lock);
    _accountIconPath = std::move(path);
}

// Reads the field directly: accountName() would lock the same mutex again, and a std::mutex must
// not be locked twice by one thread.
std::string KRXInternetPhotosAccount::description() const {
    std::lock_guard lock(_lock);
    return "<KRXInternetPhotosAccount " + _accountName.value_or("(no name)") + ">";
}
