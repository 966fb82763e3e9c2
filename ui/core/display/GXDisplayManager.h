#pragma once

#include "platform/base/Value.h"
#include "platform/graphics/PFDisplay.h"
#include "ui/core/foundation/GXSingleton.h"

#include <cstdint>
#include <string>
#include <vector>

class GXDisplayMode;
struct KRXLogComponentConfiguration;
namespace pf {
class Timer;
}

inline constexpr const char* GXDisplayManagerConfigurationEnd = "GXDisplayManagerConfigurationEnd";
inline constexpr const char* kGXDisplayLogComponent = "Display";

// Colour modes.
inline constexpr int64_t kGXDisplayColorModeAuto = 1;
inline constexpr int64_t kGXDisplayColorModeYCbCr = 2;
inline constexpr int64_t kGXDisplayColorModeRGBLimitedRange = 3;
inline constexpr int64_t kGXDisplayColorModeRGBFullRange = 4;

// Owns the video output: lists the modes the television accepts, chooses and sets one (the
// user's choice for this television, else the best default), keeps the colour mode, follows
// plugging and unplugging, retries failed mode changes, counts them and collects EDID records.
// Main thread.
class GXDisplayManager final : public GXSingleton<GXDisplayManager>, public pf::DisplayObserver {
public:
    // The shared manager drives the main display.
    explicit GXDisplayManager(SingletonKey);
    // A manager of another display (tests, a second output).
    explicit GXDisplayManager(pf::Ref<PFDisplay> display);

    pf::Ref<GXDisplayMode> currentMode() const;
    // Widest, then tallest, then fastest first.
    std::vector<pf::Ref<GXDisplayMode>> allPotentialModes() const;
    bool displayModeSupported(const GXDisplayMode& mode) const;
    bool setUserPreferredMode(const GXDisplayMode& mode);
    bool currentModeIsAuto() const;
    bool setCurrentModeToAuto();
    int64_t colorMode() const;
    bool setColorMode(int64_t mode);
    // "1080p60" and the like for the standard sizes; empty for others.
    std::string stringForDisplayMode(const GXDisplayMode& mode) const;
    std::string uiStringForDisplayMode(const GXDisplayMode& mode) const;
    pf::Value EDIDsToSubmit() const { return _infoEDIDs; }
    void resetEDIDList();

    static KRXLogComponentConfiguration logConfiguration();
    static void logMessage(const std::string& message);

    void displayDidChangeValueForKey(PFDisplay& display, std::string_view key) override;

    // Internals, kept under their names.
    void _setDisplay(pf::Ref<PFDisplay> display);
    void _computeAllModesForDisplay();
    bool _setCurrentMode(const GXDisplayMode& mode);
    void _setDisplayToDefaultMode();
    void _setDisplayToDefaultColorMode();
    pf::Ref<GXDisplayMode> _userPreferredModeForCurrentDisplay();
    void _clearUserPreferredModeForCurrentDisplay();
    void _displayModeDidChange();
    void _availableModesDidChange();
    bool _currentModeIsValid() const;
    void _recordEDID();
    void _recordPeriodicDiagnostics();
    void _wakeDeviceIfNecessary();
    std::string _uniqueDisplayID() const;

    PFDisplay* display() const { return _display.get(); }
    int64_t modeChangeFailureCount() const { return _modeChangeFailureCount; }
    bool hasPendingRetry() const { return bool(_modeChangeFailureRetryTimer); }

private:
    ~GXDisplayManager() override;
    void init(pf::Ref<PFDisplay> display);
    bool listsContain(const GXDisplayMode& mode) const;

    pf::Ref<PFDisplay> _display;
    int64_t _modeChangeFailureCount = 0;
    pf::Ref<pf::Timer> _modeChangeFailureRetryTimer;
    bool _computingAllModes = false;
    bool _availableModesChangedDuringModeComputation = false;
    bool _settingCurrentMode = false;
    std::vector<pf::Ref<GXDisplayMode>> _nonVirtualModes;
    std::vector<pf::Ref<GXDisplayMode>> _virtualModes;
    std::string _displayIDMatchingModes;
    std::vector<pf::Value> _seenEDIDs;
    pf::Value _infoEDIDs;
};
