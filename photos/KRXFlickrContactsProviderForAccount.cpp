/*
 * Supplies a user's contacts as list rows and decides which changed objects concern those rows.
 * The constructor registers with the shared monitor and asks it to load the contacts, and the
 * destructor unregisters under the same identifier. The rows are read afresh from the account at
 * each call, so no second copy of the contacts has to be kept in step.
 */
#include "photos/KRXFlickrContactsProviderForAccount.h"

#include "photos/KRXFlickrMonitor.h"
#include "photos/KRXInternetPhotosAccount.h"
#include "photos/KRXInternetPhotosCollection.h"

#include <algorithm>

KRXFlickrContactsProviderForAccount::KRXFlickrContactsProviderForAccount(pf::Ref<KRXInternetPhotosAccount> account)
    : _account(std::move(account)) {
    KRXFlickrMonitor* shared = monitor();
    // Without a monitor nothing is loaded or observed, but rows still gives the contacts the
    // account already holds.
    if (!shared) return;
    shared->registerAccountListenerWithID(uniqueID());
    // Listening starts before the load is requested, so a result that comes at once is not missed.
    observeListenerNotification(KRXInternetPhotosMonitorAccountListenerNotification);
    shared->loadSubAccountsForAccount(_account.get());
}

KRXFlickrContactsProviderForAccount::~KRXFlickrContactsProviderForAccount() {
    if (KRXFlickrMonitor* shared = monitor()) shared->unregisterAccountListenerWithID(uniqueID());
}

pf::Ref<KRXFlickrContactsProviderForAccount> KRXFlickrContactsProviderForAccount::providerForAccount(
    const pf::Ref<KRXInternetPhotosAccount>& account) {
    // The overrides use _account without a test, so a null account has to be stopped here.
    return account ? pf::make<KRXFlickrContactsProviderForAccount>(account) : nullptr;
}

std::vector<pf::Value> KRXFlickrContactsProviderForAccount::rows() const {
    std::vector<pf::Value> rows;
    for (const auto& contact : _account->subAccounts()) rows.emplace_back(pf::Ref<pf::Object>(contact));
    return rows;
}

// Contacts are told apart by account name, not by object, so a new object with the same name keeps
// the same identity.
std::optional<std::string> KRXFlickrContactsProviderForAccount::rowIdentity(const pf::Value& row) const {
    auto contact = row.objectValueAs<KRXInternetPhotosAccount>();
    return contact ? contact->accountName() : std::nullopt;
}

bool KRXFlickrContactsProviderForAccount::reactsToObject(pf::Object* object) const {
    if (object == _account.get()) return true;
    std::vector<pf::Ref<KRXInternetPhotosAccount>> contacts = _account->subAccounts();
    if (std::any_of(contacts.begin(), contacts.end(), [&](const auto& c) { return c.get() == object; })) return true;
    // A contact's row can be pictured by a photo of its last modified collection, so a change to
    // such a key photo concerns the list as well.
    std::vector<pf::Ref<KRXInternetPhotosCollection>> pictures;
    for (const auto& contact : contacts)
        if (auto last = contact->lastModifiedCollection()) pictures.push_back(last);
    return isKeyPhotoOfCollections(object, pictures);
}
