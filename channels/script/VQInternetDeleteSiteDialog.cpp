#include "channels/script/VQInternetDeleteSiteDialog.h"

#include "channels/script/KRXAddSiteService.h"
#include "platform/base/Format.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

namespace {
constexpr int64_t kConfirmOption = 0;
}

VQInternetDeleteSiteDialog::VQInternetDeleteSiteDialog(pf::Ref<KRXAddSiteEntry> site) : _siteEntry(std::move(site)) {
    setTitle(pf::format(GXLocalizedString("Delete %@"), _siteEntry ? _siteEntry->name().value_or("") : ""));
    setPrimaryInfoText(
        GXLocalizedString("This site will be permanently removed from your device, do you want to continue?"));
    addOptionText(GXLocalizedString("Confirm"));
    addOptionTextIsDefault(GXLocalizedString("Cancel"), true);
    setActionSelectorTarget(&VQInternetDeleteSiteDialog::_warningForActionResponse, this);
}

VQInternetDeleteSiteDialog::~VQInternetDeleteSiteDialog() = default;

pf::Ref<VQInternetDeleteSiteDialog> VQInternetDeleteSiteDialog::initWithSiteInfo(pf::Ref<KRXAddSiteEntry> site) {
    return pf::make<VQInternetDeleteSiteDialog>(std::move(site));
}

void VQInternetDeleteSiteDialog::_warningForActionResponse(GXOptionDialog& dialog) {
    pf::Ref<VQInternetDeleteSiteDialog> protectedThis(this);
    if (dialog.selectedIndex() == kConfirmOption) _deleteSite();
    if (GXControllerStack* own = stack()) own->removeController(pf::Ref<GXController>(this));
}

void VQInternetDeleteSiteDialog::_deleteSite() {
    if (_siteEntry) KRXAddSiteService::removeExtraInternetSite(_siteEntry);
}
