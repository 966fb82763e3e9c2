/*
 * Turns a general text entry screen into one that asks for a single network's password and hands
 * the finished text, with that network, to a weakly held delegate. The screen is its own text
 * field delegate, a link made by initForNetwork and not by the constructor.
 */
#include "settings/network/KRXHXPasswordEntryController.h"

#include "platform/base/Format.h"
#include "settings/network/GXHarbexNetwork.h"
#include "settings/network/KRXHXSetupScreenStyle.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/textentry/GXTextFieldControl.h"

#include <optional>

namespace {

constexpr int32_t kHexKeyboardStyle = 1;
constexpr int32_t kFullKeyboardStyle = 4;

}  // namespace

// acceptOnlyHex picks the keyboard and nothing else; the choice is fixed for the life of the
// screen.
KRXHXPasswordEntryController::KRXHXPasswordEntryController(pf::Ref<GXHarbexNetwork> network, bool acceptOnlyHex,
                                                           pf::IWeak<KRXHXPasswordEntryDelegate> delegate)
    : GXTextEntryController(acceptOnlyHex ? kHexKeyboardStyle : kFullKeyboardStyle),
      _network(std::move(network)),
      _delegate(std::move(delegate)) {
    setTitle(GXLocalizedString("NetworkSetupPasswordTitle"));
    KRXHXUseWirelessIconScale(*this);
    // With no network, or one without a name, the sentence is formatted with an empty name.
    std::string name = _network ? _network->name().value_or("") : std::string();
    setSupplementaryText(pf::format(GXLocalizedString("NetworkSetupPasswordText"), name));
    setTextEntryTextFieldLabel(GXLocalizedString("NetworkSetupPasswordPrompt"));
    // A password is a secret: masked, never offered again, never written to the typing history.
    setShowUserEnteredText(false);
    setTextEntryHistoryClientTextEntryBehavior(std::nullopt, std::nullopt);
    setDisplayTextEntryHistory(false);
}

KRXHXPasswordEntryController::~KRXHXPasswordEntryController() = default;

pf::Ref<KRXHXPasswordEntryController> KRXHXPasswordEntryController::initForNetwork(
    pf::Ref<GXHarbexNetwork> network, bool acceptOnlyHex, pf::IWeak<KRXHXPasswordEntryDelegate> delegate) {
    auto screen = pf::make<KRXHXPasswordEntryController>(std::move(network), acceptOnlyHex, std::move(delegate));
    // Without this call the end of typing would not reach textDidEndEditing, so a screen built
    // straight from the constructor needs it too.
    screen->setTextFieldDelegate(pf::IWeak<GXTextFieldDelegate>(screen));
    return screen;
}

void KRXHXPasswordEntryController::textDidEndEditing(GXTextFieldControl& field) {
    auto delegate = _delegate.strongRef();
    if (!delegate || !_network) return;
    // The delegate may drop this screen during the call, and _network with it; the local reference
    // keeps the network valid until the call returns.
    pf::Ref<GXHarbexNetwork> network = _network;
    delegate->passwordEntered(field.stringValue(), *network);
}
