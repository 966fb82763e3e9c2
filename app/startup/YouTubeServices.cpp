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
    GXAccountManager::registerAccountClassName(WQUYTOAuth2Account::kArchiveClassName,
                                               GXAccountClass::of<WQUYTOAuth2Account>());
    GXAuthenticationManager::registerManagerClass("WQUYTAuthenticationManager", [] {
        return pf::Ref<GXAuthenticationManager>(pf::make<WQUYTAuthenticationManager>());
    });
}

}  // namespace vimmera
