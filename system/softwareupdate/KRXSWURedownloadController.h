#pragma once

#include "system/softwareupdate/KRXSWUDownloadController.h"

// The progress screen of an update downloaded again: the download screen with the automatic
// update's cancel question, labelled so that the director shows it once. Main thread.
class KRXSWURedownloadController : public KRXSWUDownloadController {
public:
    KRXSWURedownloadController();
    // Makes the director show this screen when the engine announces a re-download.
    static void installStartupService();

    void startOperation() override;
    void stopOperation() override;
    void cancelOperation() override;

private:
    void clearProgress();
};
