#include "system/diagnostics/GXUsageReporterOptInDialog.h"

#include "settings/store/KRXSettingsFacade.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

namespace {

constexpr int64_t kAllow = 0;
constexpr int64_t kDontAllow = 1;
constexpr int64_t kNoAnswer = -1;

}  // namespace

void GXUsageReporterOptInDialog::showAndSetPreference() {
    auto dialog = pf::make<GXModalOptionDialog>(false);
    dialog->setTitle(GXLocalizedString("CrashReportPermissionTitle"));
    dialog->setPrimaryInfoText(GXLocalizedString("CrashReportPermissionPrimaryText"));
    dialog->addOptionTextIsDefault(GXLocalizedString("CrashReportAllowSendToZelto"), true);
    dialog->addOptionTextIsDefault(GXLocalizedString("CrashReportDontAllowSendToZelto"), false);
    dialog->setAllowAutoDismissWithResult(false, kNoAnswer);
    // The dialog answers the selected index even when it is taken down without a choice; an index
    // of no option keeps that from reading as consent.
    dialog->_setSelectedIndex(kNoAnswer);
    const int64_t result = dialog->runModal();
    if (result != kAllow && result != kDontAllow) return;
    KRXSettingsFacade::sharedInstance()->setCrashReportingEnabled(result == kAllow);
}
