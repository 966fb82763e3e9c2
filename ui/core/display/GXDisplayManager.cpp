/*
 * Keeps the lists of modes the attached display offers, picks and sets one, and remembers the
 * user's choice of resolution per display and of colour mode. Changes reported by the display
 * arrive in displayDidChangeValueForKey: new available modes rebuild the lists and lead back to
 * the default mode, while a new current mode is announced to the application and to observers. Two
 * flags, _computingAllModes and _settingCurrentMode, mark work in progress, so that reports caused
 * by that work do not start it again. _modeChangeFailureCount links the retries of a failed switch
 * with the decision to apply the saved colour mode. The rest names modes for the interface,
 * records display details when diagnostics are allowed, and writes the display log.
 */
#include "ui/core/display/GXDisplayManager.h"

#include "platform/base/Date.h"
#include "platform/base/Format.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/PFDisplayMode.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXLog.h"
#include "ui/core/display/GXDisplayMode.h"
#include "ui/core/display/GXDisplayServices.h"
#include "ui/core/display/GXShellPreferences.h"
#include "ui/core/events/GXApplicationInterface.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXUsageReporter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

// Keys in kGXShellPreferenceDomain. The first holds a dictionary from display ID to a dictionary
// of width, height and rate; the second holds a colour mode number and is cleared for auto.
constexpr const char* kTVResolutions = "TVResolutions";
constexpr const char* kDisplayColorMode = "DisplayColorMode";
// Seconds before a failed default mode is tried again.
constexpr double kRetryInterval = 20;
// Failures 1 and 2 each schedule a retry; from failure 3 on, the next candidate is tried at once.
constexpr int64_t kRetriedFailures = 2;

// Both helpers log under kGXDisplayLogComponent, the component that logConfiguration() connects to
// logMessage().
template <typename... Args> void info(std::string_view format, const Args&... args) {
    _KRXLog(4, kGXDisplayLogComponent, format, args...);
}
template <typename... Args> void problem(std::string_view format, const Args&... args) {
    _KRXLog(3, kGXDisplayLogComponent, format, args...);
}

pf::Value preference(const char* key) {
    return pf::PreferenceStore::sharedInstance()->copyAppValue(key, kGXShellPreferenceDomain);
}

void setPreference(const char* key, const pf::Value& value) {
    auto store = pf::PreferenceStore::sharedInstance();
    store->setAppValue(key, value, kGXShellPreferenceDomain);
    // A lost write only costs the user's choice at the next start; the display is set anyway.
    (void)store->appSynchronize(kGXShellPreferenceDomain);
}

std::string describeModes(const std::vector<pf::Ref<GXDisplayMode>>& modes) {
    std::string text = "(";
    for (size_t i = 0; i < modes.size(); ++i)
        text += (i ? ", " : "") + modes[i]->description();
    return text + ")";
}

std::string describePlatformModes(const std::vector<pf::Ref<PFDisplayMode>>& modes) {
    std::string text = "(";
    for (size_t i = 0; i < modes.size(); ++i)
        text += (i ? ", " : "") + modes[i]->description();
    return text + ")";
}

bool containsPlatformMode(const std::vector<pf::Ref<PFDisplayMode>>& modes,
                          const PFDisplayMode* mode) {
    // A null mode counts as not contained.
    return mode && std::any_of(modes.begin(), modes.end(),
                               [&](const auto& m) { return m->isEqual(*mode); });
}

// Seconds per frame to frames per second; displays that do not know say 0.
double ratePerSecond(const PFDisplay& display) {
    // 0.02 seconds per frame gives 50; an unknown rate of 0 is taken as 60.
    double seconds = display.refreshRate();
    return seconds == 0 ? 60 : 1 / seconds;
}

// The inverse of colorMode(). These strings are both sent to the display and compared with what it
// reports, so the two mappings must stay in step.
const char* colorModeString(int64_t mode) {
    switch (mode) {
    case kGXDisplayColorModeRGBFullRange: return "RGBFullRange";
    case kGXDisplayColorModeRGBLimitedRange: return "RGBLimitedRange";
    case kGXDisplayColorModeYCbCr: return "YCbCr";
    default: return "auto";
    }
}

}  // namespace

GXDisplayManager::GXDisplayManager(SingletonKey) { init(PFDisplay::mainDisplay()); }

GXDisplayManager::GXDisplayManager(pf::Ref<PFDisplay> display) { init(std::move(display)); }

// The lists are computed at once, so callers can query them straight after construction, but the
// first mode switch is left to the main run loop. The weak reference lets the manager be destroyed
// before that task runs.
void GXDisplayManager::init(pf::Ref<PFDisplay> display) {
    info("Initializing");
    _setDisplay(std::move(display));
    _computeAllModesForDisplay();
    _infoEDIDs = pf::Value::dictionary();
    pf::Weak<GXDisplayManager> weakThis(this);
    pf::RunLoop::main()->perform([weakThis] {
        if (auto strong = weakThis.strongRef()) {
            strong->_setDisplayToDefaultMode();
            strong->_recordPeriodicDiagnostics();
        }
    });
}

GXDisplayManager::~GXDisplayManager() {
    if (_modeChangeFailureRetryTimer) _modeChangeFailureRetryTimer->invalidate();
    if (_display) _display->removeObserver(this);
}

// Leaves the old display before taking the new one, so that at most one display reports to this
// manager. A null display is allowed; the other methods check for it.
void GXDisplayManager::_setDisplay(pf::Ref<PFDisplay> display) {
    if (_display) _display->removeObserver(this);
    _display = std::move(display);
    if (_display) _display->addObserver(pf::IWeak<pf::DisplayObserver>(this));
}

std::string GXDisplayManager::_uniqueDisplayID() const {
    // Displays without an ID share this one key, and with it one saved resolution.
    if (!_display || _display->uniqueId().empty()) return "_unknown_";
    return _display->uniqueId();
}

// Mode lists.

void GXDisplayManager::_computeAllModesForDisplay() {
    // Rebuilds both lists by asking the display twice, first with virtual modes off and then on;
    // what appears in the second answer alone is virtual. Changing that setting can itself make
    // the display report new modes, which _availableModesDidChange merely notes while
    // _computingAllModes is set, instead of calling back into this method.
    _availableModesChangedDuringModeComputation = false;
    _computingAllModes = true;
    _nonVirtualModes.clear();
    _virtualModes.clear();
    if (!_display) {
        _computingAllModes = false;
        return;
    }
    pf::Ref<GXDisplayManager> protectedThis(this);
    _displayIDMatchingModes = _display->uniqueId();
    // Remembered so that the display's own setting can be put back after the two queries.
    bool allowed = _display->allowsVirtualModes();
    _display->setAllowsVirtualModes(false);
    auto plain = _display->availableModes();
    _display->setAllowsVirtualModes(true);
    auto all = _display->availableModes();

    for (const auto& mode : plain) {
        // Each platform mode within 1920x1080 becomes two entries, one at 60 and one at 50. So
        // 1280x720 yields 1280x720 at 60 and at 50, while 3840x2160 is skipped. Pushing 60 first
        // matters: the stable sort in _setDisplayToDefaultMode keeps that order.
        if (mode->width() <= 1920 && mode->height() <= 1080) {
            _nonVirtualModes.push_back(pf::make<GXDisplayMode>(mode, 60, false));
            _nonVirtualModes.push_back(pf::make<GXDisplayMode>(mode, 50, false));
        } else {
            info("Skipping out of range mode %@.", mode);
        }
    }
    for (const auto& mode : all) {
        // Already listed as a plain mode, so it is not virtual.
        if (containsPlatformMode(plain, mode.get())) continue;
        if (mode->width() > 1920 || mode->height() > 1080) {
            info("Skipping out of range virtual mode %@.", mode);
            continue;
        }
        _virtualModes.push_back(pf::make<GXDisplayMode>(mode, 60, true));
        _virtualModes.push_back(pf::make<GXDisplayMode>(mode, 50, true));
    }
    // Restored while _computingAllModes is still set, so a report caused by this line does not
    // begin another computation.
    _display->setAllowsVirtualModes(allowed);
    _computingAllModes = false;

    // The queries above may cause a change report themselves, so the report alone is no reason to
    // start over; that could go on without end. An empty plain list as well suggests the answer
    // was taken too early. The new attempt is queued rather than called, letting the current work
    // unwind first.
    if (_availableModesChangedDuringModeComputation && _nonVirtualModes.empty()) {
        info("Modes changed during computation and no normal modes available. Recomputing...");
        pf::Weak<GXDisplayManager> weakThis(this);
        pf::RunLoop::main()->perform([weakThis] {
            if (auto strong = weakThis.strongRef()) {
                strong->_computeAllModesForDisplay();
                strong->_setDisplayToDefaultMode();
            }
        });
    }
}

// Looks in the lists as last computed and does not ask the display again.
bool GXDisplayManager::listsContain(const GXDisplayMode& mode) const {
    auto equal = [&](const pf::Ref<GXDisplayMode>& m) { return m->isEqual(mode); };
    return std::any_of(_nonVirtualModes.begin(), _nonVirtualModes.end(), equal) ||
           std::any_of(_virtualModes.begin(), _virtualModes.end(), equal);
}

// Builds a new object at each call, with the rate the display reports, and marks it as not virtual
// whatever the mode is. Null without a display or a current mode.
pf::Ref<GXDisplayMode> GXDisplayManager::currentMode() const {
    if (!_display || !_display->currentMode()) return nullptr;
    double rate = ratePerSecond(*_display);
    if (_display->refreshRate() == 0)
        problem("Invalid refresh rate (0) returned for display %@", _display.get());
    return pf::make<GXDisplayMode>(pf::Ref<PFDisplayMode>(_display->currentMode()), rate, false);
}

// Largest first, and the higher rate first within a size: 1920x1080 at 60, 1920x1080 at 50,
// 1280x720 at 60. Where all three values are equal, the plain mode stays ahead of the virtual one.
std::vector<pf::Ref<GXDisplayMode>> GXDisplayManager::allPotentialModes() const {
    std::vector<pf::Ref<GXDisplayMode>> modes = _nonVirtualModes;
    modes.insert(modes.end(), _virtualModes.begin(), _virtualModes.end());
    std::stable_sort(modes.begin(), modes.end(), [](const auto& a, const auto& b) {
        if (a->width() != b->width()) return a->width() > b->width();
        if (a->height() != b->height()) return a->height() > b->height();
        return a->refreshRate() > b->refreshRate();
    });
    return modes;
}

bool GXDisplayManager::displayModeSupported(const GXDisplayMode& mode) const {
    return listsContain(mode);
}

// Setting a mode.

bool GXDisplayManager::_setCurrentMode(const GXDisplayMode& mode) {
    // Switches the display and then reads its mode back, since the read-back and not the setters'
    // results decides success. The caller must keep the mode alive throughout, because the lists
    // may be rebuilt during the switch.
    info("Attempting to set current mode to %@", mode);
    // While this is set, a change of available modes still rebuilds the lists but does not start
    // _setDisplayToDefaultMode, which would call this method again. Each return must clear it, or
    // later plug-ins would be ignored.
    _settingCurrentMode = true;
    pf::Ref<GXDisplayManager> protectedThis(this);
    if (!_display) {
        _settingCurrentMode = false;
        return false;
    }
    // Comes before the list check, because allowing virtual modes may change the available modes
    // and so the lists.
    if (mode.isVirtual() && !_display->allowsVirtualModes()) _display->setAllowsVirtualModes(true);
    if (!listsContain(mode)) {
        problem("Desired mode no longer valid:%@", mode);
        _settingCurrentMode = false;
        return false;
    }
    // A mode missing from the display's present answer is logged but still attempted; the
    // comparison after the switch settles the matter.
    auto available = _display->availableModes();
    if (!containsPlatformMode(available, mode.displayMode()))
        _KRXLog(3, kKRXSystemLog, "DISP: cannot find mode %@ in our list of modes %@",
                mode.displayMode(), describePlatformModes(available));

    // The screen's own mode is preferred and is matched by size alone, the first match winning.
    // The refresh rate is therefore set separately further down. With no match, the display is
    // given the platform mode directly.
    pf::Ref<PFScreenMode> screenMode;
    for (const auto& candidate : PFScreen::mainScreen()->availableModes()) {
        if (candidate->size() == pf::Size{double(mode.width()), double(mode.height())}) {
            screenMode = candidate;
            break;
        }
    }
    if (screenMode) {
        info("Setting PFScreenMode %@ for mode %@.", screenMode, mode);
        (void)PFScreen::mainScreen()->setCurrentMode(screenMode.get());
    } else {
        info("PFScreenMode not found. Falling back to PFDisplayMode.");
        info("Setting PFDisplay mode to: %@", mode.displayMode());
        (void)_display->setCurrentMode(mode.displayMode());
    }

    // Both setters' results were dropped above; a missing or different current mode here is the
    // failure that callers see.
    PFDisplayMode* result = _display->currentMode();
    if (!result || !result->isEqual(*mode.displayMode())) {
        problem("Display mode switch unsuccessful: requested:%@ result:%@.", mode.displayMode(),
             result);
        _settingCurrentMode = false;
        return false;
    }
    info("Display mode change successful");
    // With 0.02 seconds per frame the display is at 50, so a mode at 50 needs no call, while one
    // at 60 asks for the new rate.
    double rate = ratePerSecond(*_display);
    if (rate != mode.refreshRate())
        _display->setPreferredRefreshRate(false, float(mode.refreshRate()));
    else
        info("Skipping refresh rate change - already set to %f", rate);
    // Done with _settingCurrentMode still set, so mode changes caused by the colour mode do not
    // restart the selection. It has no effect while earlier failures are counted.
    _setDisplayToDefaultColorMode();
    _display->update();
    _settingCurrentMode = false;
    return true;
}

// Tries the user's saved mode first, then the plain modes in order of preference. Virtual modes
// are used here only through the saved choice.
void GXDisplayManager::_setDisplayToDefaultMode() {
    pf::Ref<GXDisplayManager> protectedThis(this);
    info("Attempting to set display to default mode (virtual: %@  nonvirtual: %@)",
         describeModes(_virtualModes), describeModes(_nonVirtualModes));
    // This pass replaces a pending retry, so at most one timer is outstanding.
    if (_modeChangeFailureRetryTimer) {
        _modeChangeFailureRetryTimer->invalidate();
        _modeChangeFailureRetryTimer = nullptr;
    }
    if (auto preferred = _userPreferredModeForCurrentDisplay()) {
        if (_setCurrentMode(*preferred)) return;
        problem("Unable to restore user preferred mode. Clearing preference and setting default mode.");
        // Forgotten after one failed switch, so the next pass goes straight to the default modes.
        _clearUserPreferredModeForCurrentDisplay();
    }
    if (_display) _display->setPreferredRefreshRate(true, 60);
    // Without modes there is nothing to retry; the count starts afresh for the next display.
    if (_nonVirtualModes.empty()) {
        problem("Unable to set display to default mode (no modes)");
        _modeChangeFailureCount = 0;
        return;
    }

    // Ranks 1920x1080 first, 1280x720 second and the rest after them by falling width. For
    // 720x480, 1280x720 and 1920x1080 the order is 1920x1080 at 60, then at 50, 1280x720 at 60,
    // then at 50, and 720x480 last.
    auto group = [](const GXDisplayMode& m) {
        if (m.width() == 1920 && m.height() == 1080) return 0;
        if (m.width() == 1280 && m.height() == 720) return 1;
        return 2;
    };
    // A copy, because a switch can rebuild _nonVirtualModes while the loop below is running; the
    // copy also keeps each candidate alive.
    std::vector<pf::Ref<GXDisplayMode>> candidates = _nonVirtualModes;
    std::stable_sort(candidates.begin(), candidates.end(), [&](const auto& a, const auto& b) {
        if (group(*a) != group(*b)) return group(*a) < group(*b);
        return a->width() > b->width();
    });
    info("Sorted default modes to try: %@", describeModes(candidates));

    for (const auto& candidate : candidates) {
        if (_setCurrentMode(*candidate)) {
            _modeChangeFailureCount = 0;
            break;
        }
        // Starting from zero, a first failure waits 20 seconds and a second one another 20, each
        // new pass beginning with the best candidate again. The third failure no longer waits: the
        // loop moves on to the next candidate until one works or the list ends.
        ++_modeChangeFailureCount;
        problem("Failed to set default mode %ld times", _modeChangeFailureCount);
        if (_modeChangeFailureCount <= kRetriedFailures) {
            pf::Weak<GXDisplayManager> weakThis(this);
            _modeChangeFailureRetryTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
                kRetryInterval, false, [weakThis](pf::Timer*) {
                    if (auto strong = weakThis.strongRef()) {
                        // Cleared before the new pass, which may store a new timer here.
                        strong->_modeChangeFailureRetryTimer = nullptr;
                        strong->_setDisplayToDefaultMode();
                    }
                });
            break;
        }
    }
    // Needed after a success that follows failures: inside _setCurrentMode the count was not yet
    // zero, so the colour mode was skipped there. By now the count has been reset.
    _setDisplayToDefaultColorMode();
}

// User preference.

pf::Ref<GXDisplayMode> GXDisplayManager::_userPreferredModeForCurrentDisplay() {
    // Returns the listed mode matching the saved size and rate, or null. A preference of the wrong
    // type is reset as a whole, whereas a bad entry for this display is removed alone and the
    // other displays keep theirs.
    pf::Value resolutions = preference(kTVResolutions);
    if (resolutions.isNull()) return nullptr;
    if (!resolutions.isDictionary()) {
        problem("Bad resolution preferences - resetting.");
        setPreference(kTVResolutions, {});
        return nullptr;
    }
    std::string displayID = _uniqueDisplayID();
    const pf::Value& entry = resolutions[displayID];
    if (entry.isNull()) return nullptr;
    if (!entry.isDictionary()) {
        problem("Bad resolution preferences for display %@ - resetting.", displayID);
        resolutions.removeObjectForKey(displayID);
        setPreference(kTVResolutions, resolutions);
        return nullptr;
    }
    uint64_t width = uint64_t(entry["TVResolutionWidth"].intValue());
    uint64_t height = uint64_t(entry["TVResolutionHeight"].intValue());
    // Compared as float because setUserPreferredMode saves a float.
    float rate = float(entry["TVRefreshRate"].doubleValue());
    auto matches = [&](const pf::Ref<GXDisplayMode>& m) {
        return m->width() == width && m->height() == height && float(m->refreshRate()) == rate;
    };
    // Plain modes are searched first, so they win over a virtual mode of the same size and rate.
    for (const auto& m : _nonVirtualModes)
        if (matches(m)) {
            info("Found user preferred mode in mode list.");
            return m;
        }
    for (const auto& m : _virtualModes)
        if (matches(m)) {
            info("Found user preferred mode in virtual mode list.");
            return m;
        }
    // The entry stays saved when nothing matches, so a later pass can still find the mode if the
    // display offers it again.
    problem("Failed to locate user preferred mode (%zu/%zu/%d) for display %@.", size_t(width),
         size_t(height), int(std::lround(rate)), displayID);
    // A colour mode can shrink the list of modes, as setColorMode checks for, so it goes back to
    // auto, which also clears the saved colour mode. This is queued so that it runs after the mode
    // selection now in progress.
    if (colorMode() != kGXDisplayColorModeAuto) {
        info("Failed to find user preferred mode and color mode was set. Scheduling color mode "
             "clearing.");
        pf::Weak<GXDisplayManager> weakThis(this);
        pf::RunLoop::main()->perform([weakThis] {
            if (auto strong = weakThis.strongRef()) {
                info("Clearing color mode after failure to find user preferred mode.");
                (void)strong->setColorMode(kGXDisplayColorModeAuto);
            }
        });
    }
    return nullptr;
}

void GXDisplayManager::_clearUserPreferredModeForCurrentDisplay() {
    pf::Value resolutions = preference(kTVResolutions);
    if (!resolutions.isDictionary()) return;
    resolutions.removeObjectForKey(_uniqueDisplayID());
    setPreference(kTVResolutions, resolutions);
}

bool GXDisplayManager::setUserPreferredMode(const GXDisplayMode& mode) {
    info("Set user pref mode to: %@", mode);
    // Checked before anything is written, so an unsupported mode leaves the saved choice as it
    // was.
    if (!displayModeSupported(mode)) {
        problem("Unable to switch to unsupported display mode: %@", mode);
        return false;
    }
    pf::Value resolutions = preference(kTVResolutions);
    if (!resolutions.isNull() && !resolutions.isDictionary()) {
        problem("Wrong resolution preferences - resetting.");
        setPreference(kTVResolutions, {});
        resolutions = {};
    }
    if (resolutions.isNull()) resolutions = pf::Value::dictionary();
    // The four values are stored under this display's ID, replacing an earlier entry; the entries
    // of other displays are kept.
    pf::Value entry = pf::Value::dictionary({{"TVResolutionWidth", mode.width()},
                                             {"TVResolutionHeight", mode.height()},
                                             {"TVRefreshRate", float(mode.refreshRate())},
                                             {"Virtual", mode.isVirtual()}});
    std::string displayID = _uniqueDisplayID();
    info("Saving res for display %@ : %@", displayID, entry);
    resolutions.setObjectForKey(entry, displayID);
    setPreference(kTVResolutions, resolutions);
    // The choice is already saved at this point and remains so if the switch fails. The next
    // _setDisplayToDefaultMode then tries it once more and erases it if that fails too.
    if (!_setCurrentMode(mode)) {
        problem("Attempted to switch to supported mode, but was unsuccessful: %@.", mode);
        return false;
    }
    return true;
}

// Auto means that no entry is saved for this display. An entry whose mode is no longer offered
// still counts as a choice.
bool GXDisplayManager::currentModeIsAuto() const {
    pf::Value resolutions = preference(kTVResolutions);
    return !(resolutions.isDictionary() && resolutions.containsKey(_uniqueDisplayID()));
}

// The saved choice must be erased first, or _setDisplayToDefaultMode would select it again.
// Returns true even if no mode could be set.
bool GXDisplayManager::setCurrentModeToAuto() {
    pf::Ref<GXDisplayManager> protectedThis(this);
    _clearUserPreferredModeForCurrentDisplay();
    _setDisplayToDefaultMode();
    // Posted here directly, because the default mode may equal the current one, in which case no
    // change of mode need be reported.
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
        GXDisplayManagerConfigurationEnd, this);
    _wakeDeviceIfNecessary();
    return true;
}

// Colour.

int64_t GXDisplayManager::colorMode() const {
    // Reads the display's actual state, not the preference. No display or an unfamiliar string
    // gives auto.
    if (!_display) return kGXDisplayColorModeAuto;
    const std::string& mode = _display->colorMode();
    if (mode == "YCbCr") return kGXDisplayColorModeYCbCr;
    if (mode == "RGBLimitedRange") return kGXDisplayColorModeRGBLimitedRange;
    if (mode == "RGBFullRange") return kGXDisplayColorModeRGBFullRange;
    return kGXDisplayColorModeAuto;
}

bool GXDisplayManager::setColorMode(int64_t mode) {
    if (!_display) {
        problem("Could not set color mode to %d - no display", int(mode));
        return false;
    }
    std::string wanted = colorModeString(mode);
    // Nothing is written in this case, so the saved preference stays as it is.
    if (_display->colorMode() == wanted) {
        info("Skipping color mode set - requested mode same as current mode: %d.", int(mode));
        return true;
    }
    info("Writing color mode preference to %d.", int(mode));
    // Auto is saved as a null value, which _setDisplayToDefaultColorMode reads back as auto.
    setPreference(kDisplayColorMode, mode == kGXDisplayColorModeAuto ? pf::Value() : pf::Value(mode));
    info("Setting color mode to %d.", int(mode));
    (void)_display->setColorMode(wanted);
    // Success is judged by what the display now reports. On failure here the preference just
    // written is kept.
    if (_display->colorMode() != wanted) {
        problem("Failed to set color mode to %d", int(mode));
        return false;
    }
    // A colour mode that leaves no resolutions would make the display unusable, so both the
    // preference and the display go back to auto and the caller gets false.
    if (!_display->availableModes().empty()) return true;
    problem("Setting color mode to %d caused empty resolution list. Reverting to AUTO.", int(mode));
    setPreference(kDisplayColorMode, {});
    (void)_display->setColorMode("auto");
    return false;
}

void GXDisplayManager::_setDisplayToDefaultColorMode() {
    int64_t mode = preference(kDisplayColorMode).intValue(kGXDisplayColorModeAuto);
    // While failures are counted, the saved colour mode is held back; _setDisplayToDefaultMode
    // calls this again once a candidate has worked and the count is zero.
    if (_modeChangeFailureCount == 0) {
        info("Setting color mode from preferences to %d", int(mode));
        (void)setColorMode(mode);
    } else {
        info("Not setting color mode from preferences (%d) because mode change failed.", int(mode));
    }
}

// Names.

std::string GXDisplayManager::stringForDisplayMode(const GXDisplayMode& mode) const {
    // Gives names such as "1080p60" for 1920x1080 at 60 or "576p50" for 720x576 at 50, with the
    // rate rounded, so 59.94 reads as 60. Other sizes give an empty string, which
    // uiStringForDisplayMode relies on.
    uint32_t w = mode.width(), h = mode.height();
    bool standard = (w == 1280 && h == 720) || (w == 720 && h == 576) || (w == 720 && h == 480) ||
                    (w == 1920 && h == 1080);
    if (!standard) return {};
    return pf::format("%zu%@%d", size_t(h), "p", int(std::lround(mode.refreshRate())));
}

std::string GXDisplayManager::uiStringForDisplayMode(const GXDisplayMode& mode) const {
    // The short name serves as the key of the localized string. A size without one, such as
    // 1024x768, is put into the general "ResolutionOther" format with its width, height and rate.
    std::string name = stringForDisplayMode(mode);
    if (!name.empty()) return GXLocalizedString(name);
    return pf::format(GXLocalizedString("ResolutionOther"), size_t(mode.width()),
                      size_t(mode.height()), int(std::lround(mode.refreshRate())));
}

// Changes of the display.

void GXDisplayManager::displayDidChangeValueForKey(PFDisplay& display, std::string_view key) {
    // Ignores a display that this manager no longer uses.
    if (&display != _display.get()) return;
    if (key == "currentMode") {
        // Queued, so the application and the observers are told after the display has finished its
        // own change.
        pf::Weak<GXDisplayManager> weakThis(this);
        pf::RunLoop::main()->perform([weakThis] {
            if (auto strong = weakThis.strongRef()) strong->_displayModeDidChange();
        });
    } else if (key == "availableModes") {
        // Handled at once, because _availableModesDidChange depends on flags that are set only
        // while a computation or a switch is under way; a queued call would find them cleared.
        _availableModesDidChange();
    }
}

bool GXDisplayManager::_currentModeIsValid() const {
    auto mode = currentMode();
    return mode && mode->width() != 0 && mode->height() != 0;
}

void GXDisplayManager::_displayModeDidChange() {
    pf::Ref<GXDisplayManager> protectedThis(this);
    info("Display mode did change; new mode: %@", currentMode());
    // The application adjusts before the notification goes out, so observers find it already
    // adapted. With no valid mode that step is skipped, but the notification is still posted.
    if (_currentModeIsValid())
        if (auto* application = GXApplicationInterface::shared())
            application->adjustToDisplayChange();
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(
        GXDisplayManagerConfigurationEnd, this);
    _wakeDeviceIfNecessary();
    _recordPeriodicDiagnostics();
}

void GXDisplayManager::_availableModesDidChange() {
    pf::Ref<GXDisplayManager> protectedThis(this);
    info("Current mode: %@", currentMode());
    info("Available modes changed: new modes: %@",
         describePlatformModes(_display ? _display->availableModes()
                                        : std::vector<pf::Ref<PFDisplayMode>>()));
    // The report came from within _computeAllModesForDisplay, which looks at this flag when it is
    // done.
    if (_computingAllModes) {
        _availableModesChangedDuringModeComputation = true;
        return;
    }
    // Rebuilt even during a switch, since _setCurrentMode checks its mode against these lists.
    _computeAllModesForDisplay();
    if (_settingCurrentMode) return;
    // Any non-empty list is treated as a display being plugged in, so the saved or default mode is
    // set again. An empty one means it was unplugged, and the next display starts with a full set
    // of retries.
    if (_display && !_display->availableModes().empty()) {
        info("*** DISPLAY PLUGGED IN ***");
        _setDisplayToDefaultMode();
        _recordEDID();
    } else {
        info("*** DISPLAY UNPLUGGED ***");
        _modeChangeFailureCount = 0;
    }
}

// Diagnostics.

void GXDisplayManager::_recordPeriodicDiagnostics() {
    // Called from the start-up task and after each change of the current mode. Sizes are counted
    // in four groups, and 720x576 falls under nonstandard. The state change counter rises even
    // without a valid mode.
    if (_currentModeIsValid()) {
        auto mode = currentMode();
        const char* key = "com.zelto.vimmera.video.resolution.nonstandard";
        if (mode->width() == 1920 && mode->height() == 1080)
            key = "com.zelto.vimmera.video.resolution.1080";
        else if (mode->width() == 1280 && mode->height() == 720)
            key = "com.zelto.vimmera.video.resolution.720";
        else if (mode->width() == 720 && mode->height() == 480)
            key = "com.zelto.vimmera.video.resolution.480";
        GXUsageReporter::incrementScalarKey(key);
    }
    GXUsageReporter::incrementScalarKey("com.zelto.vimmera.video.hdmistatechange");
    _recordEDID();
}

void GXDisplayManager::_recordEDID() {
    GXDisplayServices* services = GXDisplayServices::shared();
    // The consent check comes before any property is read, so without it nothing about the display
    // is kept.
    if (!services || !services->diagnosticLogSubmissionEnabled()) return;
    pf::Value edid = services->copyAVServiceProperty("EDID");
    if (edid.isNull()) return;
    // Each distinct EDID is handled once until resetEDIDList(). It is marked as seen before the
    // details are read, so properties missing now are not asked for again on the next change.
    if (std::find(_seenEDIDs.begin(), _seenEDIDs.end(), edid) != _seenEDIDs.end()) return;
    _seenEDIDs.push_back(edid);
    pf::Value details = pf::Value::dictionary();
    pf::Value product = services->copyAVServiceProperty("ProductID");
    // A product ID that is absent or 0 does not identify the display; the week of manufacture is
    // recorded in its place.
    if (!product.isNull() && product.intValue() != 0) {
        details.setObjectForKey(product, "ProductID");
    } else {
        pf::Value week = services->copyAVServiceProperty("WeekOfManufacture");
        if (!week.isNull()) details.setObjectForKey(week, "WeekOfManufacture");
    }
    for (const char* key : {"YearOfManufacture", "ManufacturerPNPID", "Product"}) {
        pf::Value value = services->copyAVServiceProperty(key);
        if (!value.isNull()) details.setObjectForKey(value, key);
    }
    pf::Value address = services->copyAVServiceProperty("Physical Address");
    if (!address.isNull()) details.setObjectForKey(address, "PhysicalAddress");
    // Keyed by the text form of the EDID; a display that gave no details adds no entry.
    if (details.count() > 0) _infoEDIDs.setObjectForKey(details, edid.description());
}

void GXDisplayManager::resetEDIDList() {
    // Both are cleared together: if the seen list stayed, the display now attached would be
    // skipped and never return to the emptied details.
    _seenEDIDs.clear();
    _infoEDIDs = pf::Value::dictionary();
}

void GXDisplayManager::_wakeDeviceIfNecessary() {
    auto mode = currentMode();
    // Without a usable picture size the device is left as it is.
    if (!mode || mode->width() == 0 || mode->height() == 0) return;
    if (auto* services = GXDisplayServices::shared()) services->wakeDevice();
}

// The diagnostic log.

KRXLogComponentConfiguration GXDisplayManager::logConfiguration() {
    // Routes the messages of the display component to logMessage().
    return KRXLogComponentConfiguration(kGXDisplayLogComponent, true,
                                        [](const std::string& message) { logMessage(message); });
}

// Sends each non-empty message to the system log, and appends it to a file as well when the
// KRXDisplayLogs preference is on. Failures with the file are logged and otherwise ignored, so
// logging does not disturb the display work.
void GXDisplayManager::logMessage(const std::string& message) {
    if (message.empty()) return;
    _KRXForceLog(5, "GXLog", "%@", message);
    if (!preference("KRXDisplayLogs").boolValue()) return;
    // The box's own temporary folder, taken afresh each time: the box root may change under a
    // running process (tests, "--root"), and $TMPDIR may already point inside it.
    std::string path = pf::boxPath("/var/tmp/KRXDisplayLog.txt");
    if (path.empty()) return;
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    // Past 102400 bytes the file is deleted and begun again, which bounds its size; the size is
    // checked before the write, so one line may go beyond the limit.
    if (std::filesystem::exists(path, ignored) && std::filesystem::file_size(path, ignored) > 102400)
        std::filesystem::remove(path, ignored);
    // Never through a link someone left at the name.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    FILE* file = fd >= 0 ? ::fdopen(fd, "a") : nullptr;
    if (!file) {
        // Saved first, because close() may overwrite errno. If fdopen failed, the descriptor still
        // belongs to this method and must be closed here; after a success, fclose closes it.
        int error = errno;
        if (fd >= 0) ::close(fd);
        _KRXForceLog(5, "GXLog", "DISPLAY: failed to open file %@: %d", path, error);
        return;
    }
    pf::Value now(pf::Date::now());
    std::string line = pf::format("[%@] %@\n", now, message);
    std::fputs(line.c_str(), file);
    if (std::fflush(file) != 0) _KRXForceLog(5, "GXLog", "DISPLAY: failed to flush log file: %d", errno);
    if (std::fclose(file) != 0) _KRXForceLog(5, "GXLog", "DISPLAY: failed to close log file: %d", errno);
}
