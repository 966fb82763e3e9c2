#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class GXController;
class KRXSWUpdateEngine;

namespace pf {
class Error;
class Notification;
class Timer;
}  // namespace pf

// A screen with this label on top of the stack lets a downloaded update be applied without the
// install dialog (unless the check was automatic).
inline constexpr const char* kKRXSWUControllerAllowsUpdateWithoutPromptLabel =
    "KRXSWUControllerAllowsUpdateWithoutPromptLabel";
// The slow-update restart screen, removed again when the apply fails.
inline constexpr const char* kKRXSWUSlowUpdateRebootLabel = "KRXSWUSlowUpdateReboot";
// The client of the text-entry history the update options' entries use, and its behaviour for
// catalogue addresses.
inline constexpr const char* kKRXSWUTextEntryHistoryClient = "com.zelto.vimmera.swupdate";
inline constexpr const char* kKRXSWUTextEntryURLBehaviour = "com.zelto.vimmera.swupdate.url";

// The one object through which the shell starts, cancels and watches software updates. It owns
// the update engine and is the only sender of the user's events to it: it decides whether a
// check may run, turns the engine's notifications into the update dialogs, shows the wait screen
// while an update applies and cancels running work when playback starts or background work must
// stop. Main thread.
class KRXSWUpdateDirector final : public pf::Object {
public:
    // What the director asks of its engine; tests record the events instead.
    struct Engine {
        std::function<void(const std::string& event)> processEvent;
        std::function<bool()> isChecking;
        std::function<bool()> isDownloading;
        std::function<bool()> isDownloadQueued;
        std::function<void(const std::string& path)> setStep2ImagePath;
    };

    // Made on first use, with the engine started; lives until exit.
    static pf::Ref<KRXSWUpdateDirector> sharedInstance();
    static KRXSWUpdateDirector* existingInstance();
    // Installs the director's start-up step and the check scheduler; the shell's "software
    // update" step then makes the director.
    static void installStartupService();

    // A director over the given engine, not shared.
    static pf::Ref<KRXSWUpdateDirector> makeForTesting(Engine engine);
    // Puts a director made for testing in the shared place; null drops it (its observers go).
    static void setSharedForTesting(pf::Ref<KRXSWUpdateDirector> director);

    void startManualUpdateCheck(bool showOptions);
    void startBackgroundUpdateCheck();
    void startUpdateCheckForAutoApply();
    void startRestore();
    void startDownloadAndApply();
    void cancelUpdates();

    bool isUpdateCheckInProgress() const;
    bool isUpdateDownloadQueued() const;
    bool isUpdateDownloadInProgress() const;

    void holdOffUpdateChecksFor(const std::string& reason);
    void releaseHoldOffUpdateChecksFor(const std::string& reason);
    bool areUpdateChecksHeldOff();
    bool isAtHomeSeedUser() const;

    // The maker-internal options before a manual check, as modal dialogs one after another:
    // true goes on with the check, false abandons it.
    bool _showSeedOptions();
    bool _setServerURLForType(const std::string& assetType);
    bool _setCorviskID();
    bool _setPersonalizationServerURL();
    bool _setAdvancedOptions();
    // Fills the options' slot, on an internal build only: a release build checks without them.
    static void installInternalOptions();
    // A typed catalogue address as it is stored ("" clears it), or nullopt when it is refused:
    // only https to a host of the build's list of internal catalogue hosts or the public default.
    static std::optional<std::string> acceptedCatalogueURL(const std::string& typed);
    // Replaces the build's host list; nullopt puts it back.
    static void setCatalogueHostsForTesting(std::optional<std::vector<std::string>> hosts);

    // The error shown for `error` (or for none): domain "KRXSWU", the same code (8 for none), a
    // title as failure reason and a text as recovery suggestion.
    static pf::Ref<pf::Error> _errorWithTextForError(const pf::Error* error);

    // Use sharedInstance() or makeForTesting().
    explicit KRXSWUpdateDirector(Engine engine);
    ~KRXSWUpdateDirector() override;

private:
    static Engine engineOf(const pf::Ref<KRXSWUpdateEngine>& engine);
    void observe();
    void postEvent(const std::string& event);

    // A check's catalogue is internal and the VPN is not connected yet.
    bool checkNeedsVPN() const;
    void pushConnectionScreen(std::function<void(pf::Ref<pf::Error>)> handler);
    static void disconnectVPN();
    void fireAutoCheck(const char* vpnFailureFormat);

    void _updateCheckFinished(pf::Notification* notification);
    void _updateDownloadFinished(pf::Notification* notification);
    void _updateApplyStarted(pf::Notification* notification);
    void _updateApplyFailed(pf::Notification* notification);
    void _updateApplySucceeded(pf::Notification* notification);
    void _playbackInitiated(pf::Notification* notification);
    void _stopBackgroundProcessing(pf::Notification* notification);
    void _resumeBackgroundProcessing(pf::Notification* notification);
    void _slowUpdateTimeout(pf::Notification* notification);
    void _redownloadStarted(pf::Notification* notification);

    void _showDownloadAndApplyConfirmationDialog(bool large);
    void _showApplyConfirmationDialog(bool autoTriggered, bool redownloading, bool large);
    void _showNoUpdatesDialog(bool restoring);
    void _setStep2ImagePath();
    void postErrorLater(const pf::Error* error, const char* logFormat, const char* identifier);
    void cancelIfWorking(const char* logLine);

    pf::Ref<KRXSWUpdateEngine> _ownedEngine;
    Engine _engine;
    pf::Ref<GXController> _dialog;
    pf::Ref<pf::Timer> _step2Timer;
    bool _olventEnabledBeforeUpdate = false;
    // Counts every end of a process the director causes or sees, so that a dialog answered after
    // its process ended posts nothing.
    uint64_t _processEpoch = 0;
    std::mutex _holdOffLock;
    std::map<std::string, int> _holdOffTokens;
    std::vector<pf::Ref<pf::Object>> _observers;
};
