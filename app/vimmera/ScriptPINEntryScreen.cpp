/*
 * Answers a script's request for a PIN screen with a new KRXPINController that carries the
 * caller's completion handler.
 */
#include "app/vimmera/ScriptPINEntryScreen.h"

#include "apps/settings/KRXPINController.h"
#include "channels/script/KRXJSPINEntryScreenInterface.h"

namespace {

class ScriptPINEntryScreen final : public KRXJSPINEntryScreenInterface {
public:
    pf::Ref<GXController> pinEntryScreen(const Request& request, EnteredHandler entered) override {
        auto screen = pf::make<KRXPINController>(request.numDigits, request.userEditable, request.title, request.prompt,
                                                 request.initialPINCode, request.hideDigits);
        screen->setPinEntryCompleteBlock(std::move(entered));
        return screen;
    }
};

}  // namespace

void installScriptPINEntryScreen() {
    // Static because setShared() receives a bare pointer: the object has to outlive this call, and
    // a repeated call registers the same one.
    static ScriptPINEntryScreen screens;
    KRXJSPINEntryScreenInterface::setShared(&screens);
}
