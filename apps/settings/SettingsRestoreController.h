#pragma once

#include "system/softwareupdate/KRXSWUDownloadController.h"

// The progress screen of a restore (the box's software downloaded and installed afresh): pushing
// it starts the restore, confirming Menu's question cancels it, and leaving it for any reason
// clears the flag that would erase the box at its next start. Main thread.
class SettingsRestoreController : public KRXSWUDownloadController {
public:
    SettingsRestoreController();

    void startOperation() override;
    void stopOperation() override;
    void cancelOperation() override;
};
