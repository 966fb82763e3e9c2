#include "podcastscreens/KRXFavoritesSelectionHandler.h"

#include "channels/pages/KRXCatalogApplianceController.h"
#include "merchants/GXMerchant.h"
#include "podcasts/favorites/KRXStoreFavorite.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXSoundHandler.h"

bool KRXFavoritesSelectionHandler::handleSelectionForControl(GXControl& control) {
    auto favorite = control.object().objectValueAs<KRXFavorite>();
    if (!favorite) return false;
    GXSoundHandler::playSound(1);
    auto page = KRXCatalogApplianceController::control();
    page->setAutoPlay(false);
    // The store's page loader reads the page's address; a store favourite keeps that of its
    // latest content, and any other record is handed over as it is.
    pf::Value storeObject{pf::Ref<pf::Object>(favorite)};
    if (auto store = pf::dynamicCast<KRXStoreFavorite>(favorite))
        if (auto url = store->latestContentURLString()) storeObject = pf::Value(*url);
    page->setStoreObjectFromMerchant(storeObject, GXMerchant::lmrs());
    if (GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack()) stack->pushController(page);
    return true;
}
