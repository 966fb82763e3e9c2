#pragma once

#include "podcasts/favorites/KRXFavoritesCatalogInterface.h"

// Answers the favourite records' questions about store items from the store catalog.
class KRXStoreFavoritesCatalog final : public KRXFavoritesCatalogInterface {
public:
    // Installs the one catalog, once per process.
    static void install();

    int64_t itemType(const pf::Value& item) override;
};
