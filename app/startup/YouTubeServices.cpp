#include "app/startup/YouTubeServices.h"

#include "accounts/GXAccountClass.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAuthenticationManager.h"
#include "youtube/WQUYTAccount.h"
#include "youtube/WQUYTAuthenticationManager.h"

namespace vimmera {

void installYouTubeServices() {
    GXAccountManager::registerAccountClassName(WQUYTUserPasswordAccount::kArchiveClassName,
                                               GXAccountClass::of<WQUYTUserPasswordAccount>());
    GXAuthenticationManager::registerManagerClass("WQUYTAuthenticationManager", [] {
        return pf::Ref<GXAuthenticationManager>(pf::make<WQUYTAuthenticationManager>());
    });
}

}  // namespace vimmera
