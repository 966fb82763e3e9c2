#pragma once

#include "channels/script/KRXAddSiteEntry.h"
#include "ui/controls/GXOptionDialog.h"

// Asks before a site the user added is removed: "Confirm" removes every stored copy of it,
// "Cancel" (the default) keeps it; either way the dialog goes. Main thread.
class VQInternetDeleteSiteDialog final : public GXOptionDialog {
public:
    explicit VQInternetDeleteSiteDialog(pf::Ref<KRXAddSiteEntry> site);
    static pf::Ref<VQInternetDeleteSiteDialog> initWithSiteInfo(pf::Ref<KRXAddSiteEntry> site);

    KRXAddSiteEntry* siteEntry() const { return _siteEntry.get(); }
    void _warningForActionResponse(GXOptionDialog& dialog);
    void _deleteSite();

private:
    ~VQInternetDeleteSiteDialog() override;
    const pf::Ref<KRXAddSiteEntry> _siteEntry;
};
