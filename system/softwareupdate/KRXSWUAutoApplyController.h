#pragma once

#include "system/softwareupdate/KRXSWUDownloadController.h"

// The progress screen of an automatic update: the check scheduler pushes it at night, being
// pushed starts the check, and a download finished under it is applied without the install
// dialog. Its cancel dialog cancels the update.
class KRXSWUAutoApplyController final : public KRXSWUDownloadController {
public:
    static pf::Ref<KRXSWUAutoApplyController> control();
    KRXSWUAutoApplyController();

    void startOperation() override;
    void cancelOperation() override;
};
