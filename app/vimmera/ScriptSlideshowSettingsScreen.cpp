/*
 * Answers a page's request for slideshow settings with a GXSlideshowSettingsController over the
 * given collection, adapting the page's play handler to the controller's own handler type.
 */
#include "app/vimmera/ScriptSlideshowSettingsScreen.h"

#include "channels/script/KRXSlideshowSettingsScreenInterface.h"
#include "media/model/GXPhotoMediaCollection.h"
#include "photos/GXSlideshowSettingsController.h"

namespace {

class ScriptSlideshowSettingsScreen final : public KRXSlideshowSettingsScreenInterface {
public:
    pf::Ref<GXController> slideshowSettingsScreenWithMediaCollectionPlayHandler(pf::Ref<GXPhotoMediaCollection> collection,
                                                                              PlayHandler playHandler) override {
        GXSlideshowSettingsController::PlayHandler play;
        // The lambda would make play non-empty whatever it wraps, so an empty handler is left out
        // and the controller can still tell that there is none.
        if (playHandler)
            play = [playHandler = std::move(playHandler)](GXSlideshowSettingsController* settings) { playHandler(settings); };
        return GXSlideshowSettingsController::initWithMediaCollectionPlayHandler(std::move(collection), std::move(play));
    }
};

}  // namespace

void installScriptSlideshowSettingsScreen() {
    static ScriptSlideshowSettingsScreen screens;
    KRXSlideshowSettingsScreenInterface::setShared(&screens);
}
