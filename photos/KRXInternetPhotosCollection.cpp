/*
 * Adds dates, parent account and preview URL to the base photo collection. Each accessor copies or
 * replaces one value under the lock inherited from the base, so loads and screens can use a
 * collection at the same time.
 */
#include "photos/KRXInternetPhotosCollection.h"

KRXInternetPhotosCollection::KRXInternetPhotosCollection(pf::Value collectionInfo)
    : GXPhotoMediaCollection(std::move(collectionInfo)) {}

KRXInternetPhotosCollection::~KRXInternetPhotosCollection() = default;

std::optional<pf::Date> KRXInternetPhotosCollection::modDate() const {
    std::lock_guard guard(lock());
    return _modDate;
}

// Only stores the date; it does not touch lastCheckedDate, which its own setter changes.
void KRXInternetPhotosCollection::setModDate(std::optional<pf::Date> date) {
    std::lock_guard guard(lock());
    _modDate = date;
}

std::optional<pf::Date> KRXInternetPhotosCollection::lastCheckedDate() const {
    std::lock_guard guard(lock());
    return _lastCheckedDate;
}

void KRXInternetPhotosCollection::setLastCheckedDate(std::optional<pf::Date> date) {
    std::lock_guard guard(lock());
    _lastCheckedDate = date;
}

std::optional<std::string> KRXInternetPhotosCollection::parentAccountName() const {
    std::lock_guard guard(lock());
    return _parentAccountName;
}

// Name and identifier of the parent are set in separate locked steps, so a reader between the two
// calls can see the new name with the previous identifier.
void KRXInternetPhotosCollection::setParentAccountName(std::optional<std::string> name) {
    std::lock_guard guard(lock());
    _parentAccountName = std::move(name);
}

std::optional<std::string> KRXInternetPhotosCollection::parentAccountID() const {
    std::lock_guard guard(lock());
    return _parentAccountID;
}

void KRXInternetPhotosCollection::setParentAccountID(std::optional<std::string> identifier) {
    std::lock_guard guard(lock());
    _parentAccountID = std::move(identifier);
}

std::optional<std::string> KRXInternetPhotosCollection::previewURL() const {
    std::lock_guard guard(lock());
    return _previewURL;
}

void KRXInternetPhotosCollection::setPreviewURL(std::optional<std::string> url) {
    std::lock_guard guard(lock());
    _previewURL = std::move(url);
}
