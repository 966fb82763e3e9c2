#include "radio/screens/KRXRadioScreens.h"

#include "radio/screens/KRXRadioNavigationBarController.h"
#include "radio/service/KRXRadioScreensInterface.h"

namespace {

class RadioScreens final : public KRXRadioScreensInterface {
public:
    pf::Ref<GXController> makeNavigationRoot() override { return pf::make<KRXRadioNavigationBarController>(); }
    bool isNavigationRoot(const GXController& controller) override {
        return dynamic_cast<const KRXRadioNavigationBarController*>(&controller) != nullptr;
    }
    void switchToShowNowPlaying(GXController& navigationRoot) override {
        if (auto* root = dynamic_cast<KRXRadioNavigationBarController*>(&navigationRoot)) root->switchToShowNowPlayingController();
    }
};

}  // namespace

void KRXRadioScreensInstall() {
    static RadioScreens screens;
    KRXRadioScreensInterface::setShared(&screens);
}
