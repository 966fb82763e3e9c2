#include "media/playback-ui/GXMediaPlayerController.h"

#include "media/model/GXMediaPlayer.h"

namespace {

GXMediaPlayerController::Factory& registeredFactory() {
    static auto* factory = new GXMediaPlayerController::Factory;
    return *factory;
}

}  // namespace

pf::Ref<GXMediaPlayerController> GXMediaPlayerController::controllerForPlayer(const pf::Ref<GXMediaPlayer>& player) {
    const Factory& factory = registeredFactory();
    return factory ? factory(player) : nullptr;
}

void GXMediaPlayerController::setFactory(Factory factory) { registeredFactory() = std::move(factory); }
