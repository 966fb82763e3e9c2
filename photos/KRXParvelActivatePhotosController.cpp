#include "photos/KRXParvelActivatePhotosController.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountType.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "photos/KRXHalvernController.h"
#include "photos/KRXHalvernDataClient.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"

namespace {

GXAuthenticationManagerInterface* halvernManager() {
    return GXAuthenticationManagerInterface::managerForAccountType(GXAccountType::halvern().get());
}

bool hasHalvernAccount() {
    GXAuthenticationManagerInterface* manager = halvernManager();
    return manager && manager->currentAccount();
}

}  // namespace

pf::Ref<GXController> KRXParvelActivatePhotosController::appRootControllerWithMode(int64_t mode) {
    auto* settings = KRXSettingsFacade::sharedInstance().get();
    if (hasHalvernAccount() && (settings->isParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeaturePersonalStream) ||
                                settings->isParvelPhotosFeatureEnabled(KRXHalvernDataClient::kFeatureSharedAlbums)))
        return KRXHalvernController::rootControllerWithMode(mode);
    return pf::make<KRXParvelActivatePhotosController>(int32_t(mode));
}

KRXParvelActivatePhotosController::KRXParvelActivatePhotosController(int32_t mode)
    : _mode(mode), _halvernAccountOnInit(hasHalvernAccount()) {}

KRXParvelActivatePhotosController::~KRXParvelActivatePhotosController() = default;

pf::IRef<GXAuthenticatorInterface> KRXParvelActivatePhotosController::secureResourceAuthenticator() {
    GXAuthenticationManagerInterface* manager = halvernManager();
    return manager ? manager->authenticatorWithAccount(nullptr) : pf::IRef<GXAuthenticatorInterface>();
}
