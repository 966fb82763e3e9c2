#include "photos/KRXHalvernController.h"

#include "accounts/GXAccountType.h"
#include "media/model/GXAuthenticationManagerInterface.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataServer.h"
#include "ui/core/foundation/GXAuthenticatorInterface.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/widgets/KRXImageUtilities.h"

namespace {

constexpr uint32_t kCloudPhotosClientType = 16;

GXAuthenticationManagerInterface* halvernManager() {
    return GXAuthenticationManagerInterface::managerForAccountType(GXAccountType::halvern().get());
}

}  // namespace

pf::Ref<KRXHalvernController> KRXHalvernController::rootControllerWithMode(int64_t mode) {
    auto controller = pf::make<KRXHalvernController>(int32_t(mode), localizedStoreString("Fotorill"));
    controller->addLabel(kRootControllerLabel);
    return controller;
}

KRXHalvernController::KRXHalvernController(int32_t mode, const std::string& title)
    : GXDataQueryController(KRXDataServer::defaultServer()->dataClientOfType(kCloudPhotosClientType), kCloudPhotosClientType),
      _mode(mode) {
    setTitle(title);
    mediaMenuView()->setTitle(title);
}

KRXHalvernController::~KRXHalvernController() = default;

pf::IRef<GXAuthenticatorInterface> KRXHalvernController::secureResourceAuthenticator() {
    GXAuthenticationManagerInterface* manager = halvernManager();
    return manager ? manager->authenticatorWithAccount(nullptr) : pf::IRef<GXAuthenticatorInterface>();
}
