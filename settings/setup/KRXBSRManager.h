#pragma once

#include "settings/setup/KRXBSRController.h"
#include "ui/core/foundation/GXSingleton.h"

#include <vector>

namespace pf {
class Notification;
}

inline constexpr const char* kKRXBSRDialogIdentifier = "BSRDialogIdentifier";

// Answers the remote's key combination for a black screen: a mode chosen by hand goes back to
// automatic; an automatic one starts recovery, shown as a modal dialog. Also shows the trial of
// a resolution the settings choose. One such screen at a time. Main thread.
class KRXBSRManager final : public GXSingleton<KRXBSRManager> {
public:
    explicit KRXBSRManager(SingletonKey);

    void enterBSRModeWithCompletionBlock(KRXBSRController::CompletionBlock block);
    void enterWithModesWithCompletionBlock(std::vector<pf::Ref<GXDisplayMode>> modes,
                                           KRXBSRController::CompletionBlock block);
    bool isPerformingBSR() const { return _performingBSR; }

    void _performResetFromIR(pf::Notification* notification = nullptr);
    // Returns once the screen has ended.
    void _showBSRScreenWithController(pf::Ref<KRXBSRController> controller);

    // Fills the shell's start-up seam: the shared manager is made there and watches from then on.
    static void installStartupService();

private:
    ~KRXBSRManager() override;

    bool _performingBSR = false;
};
