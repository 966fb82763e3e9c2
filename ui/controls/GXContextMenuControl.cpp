#include "ui/controls/GXContextMenuControl.h"

#include "platform/base/Format.h"
#include "ui/core/controllers/GXDialog.h"
#include "ui/lists/GXProvider.h"

GXContextMenuControl::GXContextMenuControl()
    : _dialogIdentifier(pf::format("GXContextMenu %p", static_cast<const void*>(this))) {
    setAcceptsFocus(true);
}

GXContextMenuControl::~GXContextMenuControl() = default;

void GXContextMenuControl::setProviders(std::vector<pf::IRef<GXProvider>> providers) {
    _providers = std::move(providers);
}

void GXContextMenuControl::setIsVisible(bool visible) {
    if (visible == _visible) return;
    pf::Ref<GXContextMenuControl> protectedThis(this);
    _visible = visible;
    if (visible)
        GXDialog::postDialogWithControlIdentifierStyleOpaque(pf::Ref<GXControl>(this),
                                                             _dialogIdentifier, 0, false);
    else
        GXDialog::dismissDialogWithIdentifier(_dialogIdentifier);
}

void GXContextMenuControl::setDetailProviderInitialSelection(pf::IRef<GXProvider> provider,
                                                             int32_t selection) {
    _detailProvider = std::move(provider);
    _initialSelection = selection;
}

void GXContextMenuControl::setAllowAutoDismissWithResult(bool allow, int64_t) {
    _allowAutoDismiss = allow;
}

bool GXContextMenuControl::autoDismiss() {
    if (!_allowAutoDismiss) return false;
    pf::Ref<GXContextMenuControl> protectedThis(this);
    setIsVisible(false);
    if (auto delegate = _delegate.strongRef()) delegate->contextMenuDidDismiss(*this);
    return true;
}
