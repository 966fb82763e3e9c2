/*
 * Hands the player manager a factory that makes a new slideshow player each time it is called.
 */
#include "photos/HNOstrelPhotoPlayerRegistration.h"

#include "media/player/GXMediaPlayerManager.h"
#include "photos/HNOstrelPhotoPlayer.h"

void HNOstrelPhotoPlayerRegisterWithPlayerManager() {
    GXMediaPlayerManager::sharedInstance()->registerPlayerClass<HNOstrelPhotoPlayer>(
        [] { return pf::Ref<GXMediaPlayer>(pf::make<HNOstrelPhotoPlayer>()); });
}
