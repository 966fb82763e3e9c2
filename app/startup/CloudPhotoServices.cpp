/*
 * Shares one static photo-set object, which outlives the call, and registers a maker that builds
 * the root screen for the mode it is given.
 */
#include "app/startup/CloudPhotoServices.h"

#include "channels/script/KRXHalvernMerchant.h"
#include "photos/KRXBuiltInPhotoSets.h"
#include "photos/KRXParvelActivatePhotosController.h"

namespace vimmera {

void installCloudPhotoServices() {
    static KRXBuiltInPhotoSets builtInSets;
    KRXDefaultPhotos::setShared(&builtInSets);
    KRXHalvernMerchant::setRootControllerMaker(
        [](int64_t mode) { return KRXParvelActivatePhotosController::appRootControllerWithMode(mode); });
}

}  // namespace vimmera
