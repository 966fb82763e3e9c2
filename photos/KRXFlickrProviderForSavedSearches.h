#pragma once

#include "photos/KRXFlickrProvider.h"

class KRXFlickrCollection;

// One search collection per saved search term, in the order the terms were saved.
class KRXFlickrProviderForSavedSearches final : public KRXFlickrProvider {
public:
    KRXFlickrProviderForSavedSearches();
    static pf::Ref<KRXFlickrProviderForSavedSearches> providerOfSavedSearchCollections();

protected:
    std::vector<pf::Value> rows() const override;
    std::optional<std::string> rowIdentity(const pf::Value& row) const override;
    bool reactsToObject(pf::Object* object) const override;

private:
    ~KRXFlickrProviderForSavedSearches() override;
    void searchSaved(pf::Notification* notification);
    void searchRemoved(pf::Notification* notification);
    std::vector<pf::Ref<KRXInternetPhotosCollection>> collections() const;

    mutable std::mutex _searchesLock;
    std::vector<pf::Ref<KRXInternetPhotosCollection>> _collections;
};
