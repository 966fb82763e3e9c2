#include "ui/controls/GXContextMenuControl.h"

#include "ui/lists/GXProvider.h"

GXContextMenuControl::GXContextMenuControl() { setAcceptsFocus(true); }

GXContextMenuControl::~GXContextMenuControl() = default;

void GXContextMenuControl::setProviders(std::vector<pf::IRef<GXProvider>> providers) {
    _providers = std::move(providers);
}

void GXContextMenuControl::setIsVisible(bool visible) {
    _visible = visible;
    setHidden(!visible);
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
