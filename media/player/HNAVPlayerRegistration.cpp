#include "media/player/HNAVPlayerRegistration.h"

#include "media/player/GXMediaPlayerManager.h"
#include "media/player/HNAVPlayer.h"
#include "media/player/HNAVPlaylist.h"
#include "platform/foundation/Timer.h"
#include "platform/media/PFPlayerItem.h"
#include "platform/media/PFQueuePlayer.h"
#include "ui/core/foundation/GXStateMachine.h"

void HNAVPlayerRegisterWithPlayerManager() {
    GXMediaPlayerManager::sharedInstance()->registerPlayerClass<HNAVPlayer>(
        [] { return pf::Ref<GXMediaPlayer>(HNAVPlayer::make<HNAVPlayer>()); });
}
