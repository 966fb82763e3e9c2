#include "music/MusicCloudAdController.h"

#include "music/MusicCloudAdView.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"

MusicCloudAdController::MusicCloudAdController() : MusicCloudAdController(std::nullopt) {}

MusicCloudAdController::MusicCloudAdController(std::optional<std::string> descriptionKey,
                                               std::optional<std::string> promptKey)
    : _adView(MusicCloudAdView::viewWithDescriptionPrompt(std::move(descriptionKey), std::move(promptKey))) {
    setView(_adView);
}

MusicCloudAdController::~MusicCloudAdController() = default;

bool MusicCloudAdController::gxEventAction(GXEvent& event) {
    const int32_t action = event.remoteAction();
    if (action != kGXRemotePlayPauseSelectButton && action != kGXRemotePlayPauseButton && action != kGXRemotePlay)
        return GXViewController::gxEventAction(event);
    pf::Ref<MusicCloudAdController> protectedThis(this);
    if (_selectionHandler) {
        _selectionHandler(*this);
    } else if (GXControllerStack* stack = this->stack()) {
        stack->removeController(protectedThis);
    }
    return true;
}
