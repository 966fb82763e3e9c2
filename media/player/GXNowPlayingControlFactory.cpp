#include "media/player/GXNowPlayingControlFactory.h"

#include "media/model/GXMediaPlayer.h"
#include "media/player/GXMediaPlayerManager.h"
#include "ui/core/foundation/GXSoundHandler.h"

void GXNowPlayingControlFactory::nowPlayingSelected() {
    GXSoundHandler::playSound(1);
    auto manager = GXMediaPlayerManager::sharedInstance();
    if (auto player = manager->activeAudioPlayer()) manager->presentPlayer(player);
}
