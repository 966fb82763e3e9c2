#include "photos/KRXFlickrSaveRemoveSearchSelectionHandler.h"

#include "photos/GXPhotoBrowserBannerButton.h"
#include "photos/KRXFlickrMonitor.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"

namespace {
constexpr int32_t kSelectionSound = 1;
}

pf::Ref<KRXFlickrSaveRemoveSearchSelectionHandler> KRXFlickrSaveRemoveSearchSelectionHandler::selectionHandlerWithSearchTerm(
    std::string searchTerm) {
    return pf::make<KRXFlickrSaveRemoveSearchSelectionHandler>(std::move(searchTerm));
}

bool KRXFlickrSaveRemoveSearchSelectionHandler::handleSelectionForControl(GXControl& control) {
    auto* button = dynamic_cast<GXPhotoBrowserBannerButton*>(&control);
    if (!button) return false;
    GXSoundHandler::playSound(kSelectionSound);
    KRXFlickrMonitor* monitor = KRXFlickrMonitor::sharedInstance();
    if (button->text() == GXLocalizedString("SaveSearch")) {
        if (monitor) monitor->saveSearchTerm(_searchTerm);
        button->setText(GXLocalizedString("RemoveSearch"));
        GXAXPostFocusContextChange(button);
        return true;
    }
    if (monitor) monitor->removeSavedSearchTerm(_searchTerm);
    // The browser showed the search that is gone: back to the channel's root.
    if (GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack())
        stack->popToControllerWithLabel(kRootLabel);
    return true;
}
