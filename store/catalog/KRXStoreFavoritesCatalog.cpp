#include "store/catalog/KRXStoreFavoritesCatalog.h"

#include "store/catalog/KRXMusicStoreCatalogAgent.h"

void KRXStoreFavoritesCatalog::install() {
    static KRXStoreFavoritesCatalog catalog;
    KRXFavoritesCatalogInterface::setShared(&catalog);
}

int64_t KRXStoreFavoritesCatalog::itemType(const pf::Value& item) { return KRXMusicStoreCatalogAgent::itemType(item); }
