/*
 * Offers three password forms and pushes the entry screen that suits the chosen one. This menu
 * stands between that screen and the final delegate: it remembers the chosen form, receives the
 * typed text, marks it for that form and passes it on.
 */
#include "settings/network/KRXHXWEPPasswordMenuController.h"

#include "settings/network/GXHarbexNetwork.h"
#include "settings/network/KRXHXSetupScreenStyle.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXMenuItem.h"

namespace {

// Indexed by row, and the row number is also the PasswordType, so this order, the enum and
// itemCount have to change together.
constexpr const char* kRowKeys[] = {"WirelessSecurityWEPPlainItem", "WirelessSecurityWEP128HexItem",
                                    "WirelessSecurityWEP128ASCIIItem"};

}  // namespace

KRXHXWEPPasswordMenuController::KRXHXWEPPasswordMenuController(pf::Ref<GXHarbexNetwork> network,
                                                               pf::IWeak<KRXHXPasswordEntryDelegate> delegate)
    : _network(std::move(network)), _delegate(std::move(delegate)) {
    setUseCenteredLayout(true);
    setTitle(GXLocalizedString("WirelessSecurityTitle"));
    KRXHXUseWirelessIconScale(*this);
    setPrimaryInfoText(GXLocalizedString("WirelessSecurityText"));
    // The data source has to be in place before the reload, which asks it for the rows.
    list()->setDatasource(pf::IWeak<GXMenuListItemProvider>(this));
    list()->reload();
}

KRXHXWEPPasswordMenuController::~KRXHXWEPPasswordMenuController() = default;

pf::Ref<KRXHXWEPPasswordMenuController> KRXHXWEPPasswordMenuController::initForNetwork(
    pf::Ref<GXHarbexNetwork> network, pf::IWeak<KRXHXPasswordEntryDelegate> delegate) {
    return pf::make<KRXHXWEPPasswordMenuController>(std::move(network), std::move(delegate));
}

// Typed 0A1B becomes $0A1B as kHex128, and hello becomes "hello", quotes included, as kASCII128.
// Any other type returns the text unchanged.
std::string KRXHXWEPPasswordMenuController::passwordForType(const std::string& typed, int64_t type) {
    switch (type) {
        case kHex128: return "$" + typed;
        case kASCII128: return "\"" + typed + "\"";
        default: return typed;
    }
}

pf::Ref<GXControl> KRXHXWEPPasswordMenuController::itemForRow(int64_t row) {
    auto item = GXMenuItem::control();
    // A row outside 0 to 2 gets an item with empty text, which keeps the index inside kRowKeys.
    const bool known = row >= 0 && row < itemCount();
    item->setTextWithAttributes(known ? GXLocalizedString(kRowKeys[row]) : std::string(),
                                item->centeredTextAttributes());
    return item;
}

void KRXHXWEPPasswordMenuController::itemSelected(int64_t index) {
    if (index < 0 || index >= itemCount()) return;
    // Stored before the push because the password comes back later, through passwordEntered,
    // without its form. Choosing another row after returning here replaces it.
    _passwordType = index;
    auto entry = KRXHXPasswordEntryController::initForNetwork(
        _network, index == kHex128, pf::IWeak<KRXHXPasswordEntryDelegate>(pf::Ref<KRXHXWEPPasswordMenuController>(this)));
    if (auto* controllers = stack()) controllers->pushController(entry);
}

// The entry screen holds this menu weakly, so the menu has to stay alive, as it does on the stack
// below, for the password to get through.
void KRXHXWEPPasswordMenuController::passwordEntered(const std::string& password, GXHarbexNetwork& network) {
    if (auto delegate = _delegate.strongRef()) delegate->passwordEntered(passwordForType(password, _passwordType), network);
}
