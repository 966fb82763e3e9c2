/*
 * Takes the store item from the selected control, asks the catalog agent for its extras page and
 * pushes that on the application's stack.
 */
#include "store/catalog/KRXMusicStoreExtrasSelectionHandler.h"

#include "store/catalog/KRXMusicStoreCatalogAgent.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/controls/GXControl.h"

bool KRXMusicStoreExtrasSelectionHandler::handleSelectionForControl(GXControl& control) {
    pf::Value item = control.object();
    if (!item.isDictionary()) return true;
    pf::Ref<GXController> extras = KRXMusicStoreCatalogAgent::extrasPageForStoreItemIgnoreParentalControls(item, false);
    if (!extras) return true;
    // With no stack the page is dropped, and the selection still counts as handled.
    if (GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack()) stack->pushController(extras);
    return true;
}
