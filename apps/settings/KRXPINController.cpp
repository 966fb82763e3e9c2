#include "apps/settings/KRXPINController.h"

#include "media/player/GXScreenSaverNotifications.h"
#include "platform/foundation/NotificationCenter.h"

KRXPINController::KRXPINController(uint32_t numDigits, bool userEditable, const std::string& title,
                                   const std::string& prompt, const std::optional<std::string>& initialPINCode,
                                   bool hideDigits)
    : _pinView(pf::make<SettingsPINEntryView>(numDigits, userEditable, hideDigits, prompt)) {
    _pinView->setTitle(title);
    _pinView->setInitialPINCode(initialPINCode.value_or(""));
    _pinView->setDelegate(pf::IWeak<SettingsPINEntryViewDelegate>(this));
    setView(_pinView);
}

KRXPINController::~KRXPINController() { _pinView->setDelegate({}); }

void KRXPINController::wasPushed() {
    GXViewController::wasPushed();
    auto center = pf::NotificationCenter::defaultCenter();
    center->postNotificationNameObjectUserInfo(kGXScreenSaverDismiss, nullptr, pf::Value());
    center->postNotificationNameObject(KRXScreenSaverHoldOff, nullptr);
}

void KRXPINController::pinFailedTryAgainWithTitlePrompt(const std::string& title, const std::string& prompt) {
    _pinView->pinFailedTryAgainWithTitlePrompt(title, prompt);
}

void KRXPINController::pinEntryComplete(const std::string& code) {
    pf::Ref<KRXPINController> protectedThis(this);
    if (auto block = _pinEntryCompleteBlock) block(code);
}

void KRXPINController::pinVerifiedByUser() {
    pf::Ref<KRXPINController> protectedThis(this);
    if (auto block = _pinVerifiedByUserBlock) block();
}

namespace {

class PINScreens final : public KRXPINScreenInterface {
public:
    pf::Ref<GXViewController> pinScreen(Request request) override {
        auto screen = pf::make<KRXPINController>(request.numDigits, request.userEditable, request.title,
                                                 request.prompt, request.initialPINCode, request.hideDigits);
        screen->setPinEntryCompleteBlock(std::move(request.pinEntryComplete));
        screen->setPinVerifiedByUserBlock(std::move(request.pinVerifiedByUser));
        return screen;
    }
    void pinFailedTryAgain(GXViewController& screen, const std::string& title, const std::string& prompt) override {
        if (auto* pin = dynamic_cast<KRXPINController*>(&screen)) pin->pinFailedTryAgainWithTitlePrompt(title, prompt);
    }
};

}  // namespace

void KRXPINController::installScreenInterface() {
    static PINScreens screens;
    KRXPINScreenInterface::setShared(&screens);
}
