/*
 * Prepares the store's catalog handler with the radio's context, makes a catalog page through the
 * registered maker, points it at the album and pushes it.
 */
#include "radio/screens/KRXRadioAlbumPage.h"

#include "channels/pages/KRXCatalogApplianceControllerInterface.h"
#include "merchants/GXMerchant.h"
#include "platform/base/Value.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXLog.h"
#include "platform/store/QVURLRequestProperties.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"

void KRXRadioOpenAlbumPage(const std::string& collectionURL, const std::string& reporting, bool highlightOffer) {
    pf::Value context = pf::Value::dictionary({{KRXCatalogApplicationContextApplication, KRXCatalogApplicationContextApplicationQuenby},
                                               {KRXCatalogApplicationContextReportingParam, reporting}});
    // The key is added only when wanted; otherwise it is absent from the context, not false.
    if (highlightOffer) context.setObjectForKey(true, KRXCatalogApplicationContextHighlightCollectionOfferRow);
    // Set before the page is made, so the context is already there when the page starts its work.
    if (auto handler = KRXMusicStoreCatalogAgent::catalogHandler()) handler->setApplicationContext(context);
    KRXCatalogApplianceControllerInterface::Maker maker = KRXCatalogApplianceControllerInterface::maker();
    pf::Ref<GXController> controller = maker ? maker() : nullptr;
    // The maker returns a general controller; the cast finds the interface that takes the store
    // object, and gives null for a null controller or another type.
    auto* catalog = dynamic_cast<KRXCatalogApplianceControllerInterface*>(controller.get());
    GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
    if (!catalog || !stack || collectionURL.empty()) {
        _KRXLog(5, "QUENBY", "no store page to open for the album %s", collectionURL.c_str());
        return;
    }
    // The page learns its album before it is pushed, so it does not appear without one.
    catalog->setStoreObjectFromMerchant(pf::make<QVURLRequestProperties>(pf::URL::URLWithString(collectionURL)), GXMerchant::lmrs());
    stack->pushController(controller);
}
