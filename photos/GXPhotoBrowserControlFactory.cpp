/*
 * Makes a thumbnail for a grid that offers no control to keep, and sizes thumbnails in proportion
 * to the main screen's height.
 */
#include "photos/GXPhotoBrowserControlFactory.h"

#include "media/images/GXImageProxy.h"
#include "ui/controls/GXAsyncImageControl.h"
#include "platform/services/KRXImage.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/core/window/GXScreen.h"
#include "ui/lists/GXGridControl.h"

namespace {

constexpr float kThumbnailDesignHeight = 146;
constexpr float kDesignHeight = 720;

}  // namespace

pf::Ref<GXControl> GXPhotoBrowserControlFactory::controlForData(const pf::Value& datum, GXControl* currentControl,
                                                                GXControl* requester) {
    // An offered control comes back untouched, without a new image or handler. A requester that is
    // not a grid and offers none gets null.
    if (currentControl || !dynamic_cast<GXGridControl*>(requester)) return pf::Ref<GXControl>(currentControl);
    pf::Ref<pf::Object> object = datum.objectValue();
    // A datum that is no image proxy leaves this null, and the thumbnail is still made.
    pf::IRef<GXImageProxy> proxy;
    if (auto* imageProxy = dynamic_cast<GXImageProxy*>(object.get())) proxy = pf::IRef<GXImageProxy>(object, imageProxy);
    auto control = GXAsyncImageControl::imageControlWithImageProxy(proxy);
    control->setSelectionHandler(_handler);
    control->setCropAndFill(true);
    control->setDefaultImage(GXThemeInfo::sharedTheme()->emptyPhotoAlbumImage());
    control->setAcceptsFocus(true);
    return control;
}

float GXPhotoBrowserControlFactory::heightForControlForData(const pf::Value&, GXControl*) {
    if (!GXScreen::hasMainScreen()) return 0;
    // On a drawing height of 1080 this gives 146 * 1080 / 720 = 219.
    return kThumbnailDesignHeight * float(GXScreen::drawingBounds().size.height) / kDesignHeight;
}
