#include "settings/network/KRXDottedQuadEntryController.h"

#include "platform/services/KRXImage.h"
#include "settings/network/KRXIPv4AddressSelectionControl.h"
#include "ui/controls/GXHeaderControl.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/theme/GXThemeInfo.h"

#include <algorithm>

KRXDottedQuadEntryController::KRXDottedQuadEntryController(const std::string& title, const std::string& prompt,
                                                           const std::optional<std::string>& label,
                                                           pf::IWeak<KRXDottedQuadEntryDelegate> delegate)
    : _delegate(std::move(delegate)) {
    _header = pf::make<GXHeaderControl>();
    _header->setTitle(title);
    addSubview(_header);
    _editor = pf::make<KRXIPv4AddressEntryControl>();
    _editor->setLabel(label);
    addSubview(_editor);
    _prompt = GXTextControl::textControl();
    _prompt->setTextWithAttributes(prompt, GXThemeInfo::sharedTheme()->promptTextAttributes());
    addSubview(_prompt);
    setDefaultFocus(_editor.get());
}

KRXDottedQuadEntryController::~KRXDottedQuadEntryController() = default;

pf::Ref<KRXDottedQuadEntryController> KRXDottedQuadEntryController::initWithTitle(
    const std::string& title, const std::string& prompt, const std::optional<std::string>& label,
    pf::IWeak<KRXDottedQuadEntryDelegate> delegate) {
    auto screen = pf::make<KRXDottedQuadEntryController>(title, prompt, label, std::move(delegate));
    screen->_editor->setDelegate(pf::IWeak<KRXIPv4AddressEntryDelegate>(screen));
    return screen;
}

void KRXDottedQuadEntryController::setDottedQuad(const std::string& address) {
    _editor->setInitialAddress(address);
    _dottedQuad = address;
}

void KRXDottedQuadEntryController::setIconHorizontalOffsetKerningFactor(pf::Ref<KRXImage> icon, float offset,
                                                                        float kerning) {
    _header->setIconHorizontalOffsetKerningFactor(std::move(icon), offset, kerning);
}

void KRXDottedQuadEntryController::textDidEndEditing(KRXIPv4AddressEntryControl& control) {
    auto delegate = _delegate.strongRef();
    if (!delegate) return;
    pf::Ref<KRXDottedQuadEntryController> protectedThis(this);
    std::string address = _editor->stringValue();
    // The unset address stands for no value at all.
    _dottedQuad = address == "0.0.0.0" ? std::string() : address;
    delegate->entryComplete(*this);
}

void KRXDottedQuadEntryController::layoutSubcontrols() {
    GXController::layoutSubcontrols();
    const pf::Rect box = bounds();
    const double width = box.size.width;
    const double height = box.size.height;
    _header->setFrame({0, 0.82 * height, width, GXThemeInfo::sharedTheme()->listIconHeight()});
    pf::Size prompt = _prompt->sizeThatFits({0.9 * width, height});
    prompt.width = std::min(prompt.width, 0.9 * width);
    _prompt->setFrame({(width - prompt.width) / 2, 0.755 * height, prompt.width, prompt.height});
    pf::Size editor = _editor->preferredSizeFromScreenSize(box.size);
    _editor->setFrame({(width - editor.width) / 2, 0.51 * height, editor.width, editor.height});
}

std::string KRXDottedQuadEntryController::accessibilityLabel() const {
    return GXAXJoinLabels({_header->accessibilityLabel(), _prompt->accessibilityLabel()});
}
