#include "settings/network/KRXHXNameEntryController.h"

#include "settings/network/KRXHXSetupScreenStyle.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/textentry/GXTextEntryHistoryInterface.h"

#include <mutex>

namespace {

// The full keyboard.
constexpr int32_t kFullKeyboardStyle = 4;

void registerHistoryClientOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        // No maximum of its own: the store's default number of names applies.
        if (auto* history = GXTextEntryHistoryInterface::shared())
            history->registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(kKRXHXNetworkNameHistoryClient,
                                                                              {kKRXHXNetworkNameHistoryBehavior}, 0);
    });
}

}  // namespace

KRXHXNameEntryController::KRXHXNameEntryController() : GXTextEntryController(kFullKeyboardStyle) {
    registerHistoryClientOnce();
    setTitle(GXLocalizedString("NetworkSetupNetNameTitle"));
    KRXHXUseWirelessIconScale(*this);
    setSupplementaryText(GXLocalizedString("NetworkSetupNetNameText"));
    setTextEntryTextFieldLabel(GXLocalizedString("NetworkSetupNetNamePrompt"));
    setTextEntryHistoryClientTextEntryBehavior(kKRXHXNetworkNameHistoryClient, kKRXHXNetworkNameHistoryBehavior);
    setDisplayTextEntryHistory(true);
}

KRXHXNameEntryController::~KRXHXNameEntryController() = default;

pf::Ref<KRXHXNameEntryController> KRXHXNameEntryController::init() { return pf::make<KRXHXNameEntryController>(); }
