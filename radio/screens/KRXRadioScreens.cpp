/*
 * Connects the radio's screen classes to code that reaches them through an interface and maker
 * callbacks. KRXRadioScreensInstall publishes one RadioScreens object and registers the makers, so
 * a controller is built when its maker is called, not at installation.
 */
#include "radio/screens/KRXRadioScreens.h"

#include "channels/script/KRXMerchantAppliance.h"
#include "radio/screens/KRXRadioAddController.h"
#include "radio/screens/KRXRadioCreateStationController.h"
#include "radio/screens/KRXRadioEditViewController.h"
#include "radio/screens/KRXRadioHistoryController.h"
#include "radio/screens/KRXRadioNPView.h"
#include "radio/screens/KRXRadioNavigationBarController.h"
#include "radio/screens/KRXRadioSubScreens.h"
#include "radio/screens/KRXRadioTopShelfController.h"
#include "radio/service/KRXRadioScreensInterface.h"

namespace {

class RadioScreens final : public KRXRadioScreensInterface {
public:
    pf::Ref<GXController> makeNavigationRoot() override { return pf::make<KRXRadioNavigationBarController>(); }
    bool isNavigationRoot(const GXController& controller) override {
        // Casting the address gives null for another kind of controller, where casting the
        // reference would throw.
        return dynamic_cast<const KRXRadioNavigationBarController*>(&controller) != nullptr;
    }
    void switchToShowNowPlaying(GXController& navigationRoot) override {
        if (auto* root = dynamic_cast<KRXRadioNavigationBarController*>(&navigationRoot)) root->switchToShowNowPlayingController();
    }
    bool isCreateStationScreen(const GXController& controller) override {
        return dynamic_cast<const KRXRadioCreateStationController*>(&controller) != nullptr;
    }
};

}  // namespace

void KRXRadioScreensInstall() {
    // setShared receives a bare pointer, so the object is static and outlives this call.
    static RadioScreens screens;
    KRXRadioScreensInterface::setShared(&screens);
    KRXRadioNowPlayingInstall();
    KRXRadioSubScreens::setAddMaker([] { return pf::Ref<GXController>(pf::make<KRXRadioAddController>()); });
    KRXRadioSubScreens::setEditMaker([] { return pf::Ref<GXController>(pf::make<KRXRadioEditViewController>()); });
    KRXRadioSubScreens::setHistoryMaker([] { return pf::Ref<GXController>(pf::make<KRXRadioHistoryController>()); });
    KRXMerchantAppliance::registerTopShelfControllerClass("KRXRadioTopShelfController", [](GXAppliance& appliance) {
        // The cast finds the pf::Object behind the appliance interface, and the IRef pairs that
        // object with the interface pointer for the controller.
        pf::Ref<pf::Object> object(dynamic_cast<pf::Object*>(&appliance));
        return pf::Ref<pf::Object>(pf::make<KRXRadioTopShelfController>(pf::IRef<GXAppliance>(object, &appliance)));
    });
}
