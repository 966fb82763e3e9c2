#pragma once

#include "platform/graphics/DisplayObserver.h"
#include "ui/controllers/GXMenuController.h"
#include "ui/lists/GXMenuListItemProvider.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class GXDisplayMode;
class KRXBSRLayer;
class PFDisplay;
namespace pf {
class Timer;
}

// Outcomes told to the completion block as the screen leaves.
inline constexpr int64_t kKRXBSRResultAccepted = 0;  // the display's mode then
inline constexpr int64_t kKRXBSRResultRestored = 1;  // no mode left or the display went away; no mode
inline constexpr int64_t kKRXBSRResultRefused = 2;   // a trial's mode the display did not take

// The screen that finds a display mode the television shows, without the user seeing anything:
// in recovery it tries every mode in turn, each with a countdown, until one is confirmed; in a
// trial it shows one chosen mode and goes back unless it is confirmed in time. The starting mode
// comes back whenever the user does not accept one. Main thread.
class KRXBSRController final : public GXMenuController, public GXMenuListItemProvider, public pf::DisplayObserver {
public:
    using CompletionBlock = std::function<void(int64_t result, pf::Ref<GXDisplayMode> mode)>;

    static constexpr int64_t kSelectionKindRecovery = 0;
    static constexpr int64_t kSelectionKindTrial = 1;
    static constexpr int64_t kCountdownSeconds = 22;

    static pf::Ref<KRXBSRController> controllerForBlackScreenRecoveryWithCompletionBlock(CompletionBlock block);
    static pf::Ref<KRXBSRController> controllerForChangingToResolutionWithCompletionBlock(
        std::vector<pf::Ref<GXDisplayMode>> modes, CompletionBlock block);
    KRXBSRController(std::vector<pf::Ref<GXDisplayMode>> modes, int64_t selectionKind, bool fromBSR,
                     CompletionBlock block);

    KRXBSRLayer* bsrControl() const { return _bsrControl.get(); }
    int64_t selectionKind() const { return _selectionKind; }
    bool isBSRController() const { return _isBSRController; }
    const std::vector<pf::Ref<GXDisplayMode>>& listOfResolutionsToTry() const { return _listOfResolutionsToTry; }
    int64_t secondsLeftBeforeNextDisplayMode() const { return _secondsLeftBeforeNextDisplayMode; }
    int64_t attemptedModeNumber() const { return _attemptedModeNumber; }
    int64_t numberOfBSRAttempts() const { return _numberOfBSRAttempts; }
    int64_t result() const { return _result; }

    // The list.
    int64_t itemCount() override;
    std::optional<std::string> titleForRow(int64_t row) override;
    pf::Ref<GXControl> itemForRow(int64_t row) override;
    float heightForRow(int64_t) override { return 0; }
    bool rowSelectable(int64_t) override { return true; }
    void itemSelected(int64_t index) override;
    // Each row plays its own sound, or none.
    int32_t soundForSelectingItem(int64_t) override { return -1; }

    void wasPushed() override;
    void wasPopped() override;
    void layoutSubcontrols() override;
    bool gxEventAction(GXEvent& event) override;
    void displayDidChangeValueForKey(PFDisplay& display, std::string_view key) override;

    // Steps, kept under their names.
    void _setListOfResolutionsToTry(std::vector<pf::Ref<GXDisplayMode>> modes);
    pf::Ref<GXDisplayMode> _nextModeToTry();
    std::string _countdownString() const;
    void _timerCallback();
    bool _executeDisplayChangeEvent();
    void _restoreOriginalModeAndPopController();
    void _playResolutionSwitchFailedSound();
    void _availableModesChanged();
    void _updateLayerContentWithCurrentDisplayInformationForRequestedMode(const GXDisplayMode* mode);

private:
    ~KRXBSRController() override;
    void stopTimer();
    void removeFromStack();
    GXDisplayMode* modeBeingShown() const;

    CompletionBlock _completionBlock;
    pf::Ref<KRXBSRLayer> _bsrControl;
    int64_t _selectionKind;
    bool _isBSRController;
    pf::Ref<GXDisplayMode> _originalMode;
    bool _originalModeWasAuto = false;
    pf::Ref<GXDisplayMode> _failedMode;
    pf::Ref<PFDisplay> _mainDisplay;
    std::string _mainDisplayUniqueID;
    std::vector<pf::Ref<GXDisplayMode>> _listOfResolutionsToTry;
    pf::Ref<pf::Timer> _modeTimer;
    pf::Ref<pf::Timer> _revealTimer;
    int64_t _secondsLeftBeforeNextDisplayMode = 0;
    int64_t _attemptedModeNumber = -1;
    int64_t _numberOfBSRAttempts = 0;
    int64_t _result = kKRXBSRResultAccepted;
};
