#include "app/startup/YouTubeServices.h"

#include "accounts/GXAccountClass.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAuthenticationManager.h"
#include "channels/script/KRXNativeMerchant.h"
#include "shell/app/GXApplication.h"
#include "youtube/VQYTController.h"
#include "youtube/WQUYTAccount.h"
#include "youtube/WQUYTAuthenticationManager.h"
#include "youtube/WQUYTVideosTestController.h"

namespace vimmera {

void installYouTubeServices() {
    GXAccountManager::registerAccountClassName(WQUYTUserPasswordAccount::kArchiveClassName,
                                               GXAccountClass::of<WQUYTUserPasswordAccount>());
    GXAccountManager::registerAccountClassName(WQUYTOAuth2Account::kArchiveClassName,
                                               GXAccountClass::of<WQUYTOAuth2Account>());
    GXAuthenticationManager::registerManagerClass("WQUYTAuthenticationManager", [] {
        return pf::Ref<GXAuthenticationManager>(pf::make<WQUYTAuthenticationManager>());
    });
    // Opening the channel from the main menu makes a fresh root each time.
    KRXNativeMerchant::registerRootControllerMaker(VQYTController::kMerchantIdentifier,
                                                   [] { return pf::Ref<GXController>(pf::make<VQYTController>()); });
    // The scripted play test a harness starts on the application plays the featured feed.
    GXApplication::setYouTubePlayTestScreenMaker(&WQUYTVideosTestController::playTestController);
}

}  // namespace vimmera
