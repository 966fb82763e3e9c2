// The director's maker-internal update options: the catalogue servers, the internal account that
// personalises updates, and the scheduler's timing overrides. Shown only on internal builds,
// before a manual check the settings screen's hidden sequence asked for; every dialog is modal
// and the next one shows once it is answered.

#include "system/softwareupdate/KRXSWUpdateDirector.h"

#include "platform/assets/ASCatalogue.h"
#include "platform/assets/ASConstants.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/store/KRXSettingsFacade.h"
#include "system/softwareupdate/KRXSWUChecker.h"
#include "system/softwareupdate/KRXSWULog.h"
#include "system/softwareupdate/KRXSWUScreenMakers.h"
#include "ui/controllers/GXDialog.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "ui/textentry/GXTextEntryDialog.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <cmath>

// VIMMERA_UPDATE_CATALOGUE_URL and VIMMERA_INTERNAL_CATALOGUE_HOSTS come from system/CMakeLists.txt.

namespace {

constexpr const char* kOptionsTag = "SWUUpdateOptions";
constexpr const char* kCorviskTag = "SWUCorvisk";
// Defaults to false when read, so the main options leave out the Advanced Settings row until the
// preference is switched on.
constexpr const char* kMoreOptionsKey = "SWUMoreOptions";
// The engine reads the same key, once to log the address when a check starts and once to pass it
// to the preparation step. An absent or empty value leaves that option out, which is why a reset
// removes the key.
constexpr const char* kPersonalizationURLKey = "KRX_SWU_PersonalizationServerURL";
constexpr const char* kSlowUpdateTimeoutKey = "SWU.SlowUpdateTimeout";
// Equal to the fallback the engine uses when it starts its slow-update timer, so the number shown
// here is the one in force while no override is stored. Change both together.
constexpr double kDefaultSlowUpdateTimeout = 3600;
// Seconds, and the limit itself is still allowed: 14400 is stored, 14401 counts as no override.
constexpr double kLongestSlowUpdateTimeout = 14400;
// The asset framework's verbose logging and the store daemon's debug level.
constexpr const char* kAssetsDomain = "com.zelto.assets";
constexpr const char* kAssetsLogLevelKey = "ASLogLevel";
constexpr int64_t kAssetsVerboseLogLevel = 7;
constexpr const char* kStoreDaemonDomain = "com.zelto.lumorastored";
constexpr const char* kStoreDebugLevelKey = "StoreDebugLevel";
constexpr int64_t kStoreDebugLevel = 3;

constexpr int32_t kURLEntryStyle = 2;
constexpr int32_t kNumberEntryStyle = 3;
constexpr int32_t kTextEntryStyle = 4;

// The main options' answers: the cancel index (Menu or an auto-dismissal) abandons the check.
constexpr int64_t kOptionsCancelIndex = 5;
// The sub-dialogs' result when the framework closed them.
constexpr int64_t kAutoDismissed = -1;

// The inner nullopt means that no test list is set. That differs from an empty test list, which
// leaves the public catalogue's host as the one accepted host.
std::optional<std::vector<std::string>>& hostsForTesting() {
    static auto* hosts = new std::optional<std::vector<std::string>>;
    return *hosts;
}

pf::Ref<KRXPreferences> dorvane() { return KRXPreferences::preferencesForDomain(kKRXDorvanePreferencesDomain); }
KRXSettingsFacade& facade() { return *KRXSettingsFacade::sharedInstance(); }

// A failed save is logged and goes no further: callers get no result and the dialogs carry on.
void synchronize() {
    if (!KRXPreferences::synchronizeAllDomains()) KRXSWUErrorLog("Failed to save the update options.");
}

std::vector<std::string> catalogueHosts() {
    if (hostsForTesting()) return *hostsForTesting();
    std::vector<std::string> hosts;
    for (const auto& host : pf::split(VIMMERA_INTERNAL_CATALOGUE_HOSTS, ","))
        if (auto trimmed = pf::trim(host); !trimmed.empty()) hosts.push_back(pf::lowercase(trimmed));
    return hosts;
}

const std::string& publicCatalogueURL() {
    static const std::string url = VIMMERA_UPDATE_CATALOGUE_URL;
    return url;
}

// An unset address and the public catalogue's own address both count as default, so typing the
// public one in full is not a choice of another server. The comparison is exact: an added trailing
// slash makes a different address.
bool isDefaultURL(const std::string& url) { return url.empty() || url == publicCatalogueURL(); }

// An empty result stands for no stored address as well as for a failed read. The first is an
// ordinary condition and stays out of the log.
std::string serverURLForType(const std::string& assetType) {
    pf::Ref<pf::Error> error;
    std::string url = ASServerURLForAssetType(assetType, &error);
    if (error && error->code() != kASErrorNoServerURL)
        KRXSWULog(false, "Failed to read the server URL for type %@: %@", assetType, error->localizedDescription());
    return error ? std::string() : url;
}

// The modal option alert of the options: rows in order, the default one focused.
int64_t postOptions(const char* tag, const std::string& primary, const std::string& secondary,
                    const std::vector<std::string>& rows, size_t defaultRow, int64_t cancelIndex,
                    int64_t autoDismissResult) {
    // The modal call returns once the dialog is answered, so the selected index can be read
    // straight after it. The result is a row's index, cancelIndex when the user left with Menu, or
    // autoDismissResult when the framework closed the dialog. Callers that must tell the last two
    // apart pass different values for them.
    auto alert = pf::make<GXOptionAlertControl>();
    alert->setPrimaryInfoTextWithAttributes(primary, GXTextAttributesForFontStyle(28, 0, nullptr, 2, 1));
    alert->setSecondaryInfoTextWithAttributes(secondary, pf::Value());
    for (size_t row = 0; row < rows.size(); ++row) alert->addOptionTextIsDefault(rows[row], row == defaultRow);
    alert->setCancelIndex(cancelIndex);
    alert->setAllowAutoDismissWithResult(true, autoDismissResult);
    alert->setTag(tag);
    GXDialog::postModalDialogWithControlIdentifierStyleOpaque(alert, tag, kGXDialogStyleFadeThroughBlack, true);
    return alert->selectedIndex();
}

// The defaults suit an address field. History and hidden text have to be asked for.
struct Entry {
    int32_t style = kURLEntryStyle;
    std::string title;
    std::string text;
    std::string label;
    std::string initial;
    bool urlHistory = false;
    bool hidden = false;
};

// What was typed; nullopt when the dialog was left or closed.
std::optional<std::string> runEntry(const Entry& entry) {
    auto dialog = GXTextEntryDialog::initWithTextEntryStyle(entry.style);
    dialog->setOpaque(true);
    dialog->setTitle(entry.title);
    dialog->setSupplementaryText(entry.text);
    dialog->setTextEntryTextFieldLabel(entry.label);
    dialog->setShowUserEnteredText(!entry.hidden);
    dialog->setDisplayTextEntryHistory(entry.urlHistory);
    // Address fields alone name a history client; the account, password and number entries run
    // without a history.
    if (entry.urlHistory)
        dialog->setTextEntryHistoryClientTextEntryBehavior(kKRXSWUTextEntryHistoryClient, kKRXSWUTextEntryURLBehaviour);
    dialog->setInitialTextEntryText(entry.initial);
    (void)dialog->setFocusToGlyphNamed("Clear");  // a keyboard without the key keeps its own focus
    return dialog->runModal();
}

// A typed URL with a scheme: one without gets https in front.
std::string withScheme(const std::string& typed) {
    std::string text = pf::trim(typed);
    if (text.empty()) return text;
    for (const char* prefix : {"http://", "https://", "file://"})
        if (pf::hasPrefixCaseInsensitive(text, prefix)) return text;
    return "https://" + text;
}

std::string shownURL(const std::string& url) { return isDefaultURL(url) ? "<default>" : url; }

// Takes a finite number of at least 0 that fills the whole text: " 90 " gives 90, while "90s",
// "-5" and an empty entry give nullopt. The caller treats nullopt as no change, so a mistyped
// number leaves the setting alone. 0 is a real answer and is returned.
std::optional<double> typedSeconds(const std::optional<std::string>& typed) {
    if (!typed) return std::nullopt;
    std::string text = pf::trim(*typed);
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so end must have reached the terminator;
    // for 90s it stops at the s. It also reads words such as inf and nan, which isfinite turns
    // away.
    if (!end || *end != '\0' || !std::isfinite(value) || value < 0) return std::nullopt;
    return value;
}

}  // namespace

// MARK: Slot

void KRXSWUpdateDirector::installInternalOptions() {
    // The options belong to the maker's own builds: the build decides, nothing on the box can.
    if (!facade().runningAnInternalBuild()) return;
    // Connects the shared slot to the director. The director is looked up at each call and not
    // captured, so this object may outlive it.
    class Options final : public KRXSWUInternalOptions {
    public:
        bool showSeedOptions() override {
            auto* director = KRXSWUpdateDirector::existingInstance();
            // Without a director there is nobody to show the options, and true lets the check go
            // ahead. The reference keeps the director alive while the modal dialogs run.
            return !director || pf::Ref<KRXSWUpdateDirector>(director)->_showSeedOptions();
        }
    };
    static auto* options = new Options;  // lives until exit, as the slot does not own it
    KRXSWUInternalOptions::setShared(options);
}

// Passing nullopt brings back the built-in list.
void KRXSWUpdateDirector::setCatalogueHostsForTesting(std::optional<std::vector<std::string>> hosts) {
    hostsForTesting() = std::move(hosts);
}

// There are three outcomes: nullopt refuses the entry, an empty string asks for the default, and
// other text is an address that may be stored. The catalogue and personalization dialogs share
// this host rule. The returned text is the trimmed entry with its scheme, not the lowercased form
// used for comparing.
std::optional<std::string> KRXSWUpdateDirector::acceptedCatalogueURL(const std::string& typed) {
    std::string text = withScheme(typed);
    if (text.empty()) return text;
    pf::URL url = pf::URL::URLWithString(text);
    // Catalogues are downloaded configuration: only over https, and only from the maker's hosts.
    if (!url || !url.isHTTPSURL() || url.host().empty()) {
        KRXSWULog(false, "Refusing server URL %@: only https addresses are accepted.", text);
        return std::nullopt;
    }
    std::string host = pf::lowercase(url.host());
    pf::URL publicURL = pf::URL::URLWithString(publicCatalogueURL());
    // The public catalogue's host is accepted without being listed. Hosts must match in full: with
    // a.example listed, x.a.example is refused.
    bool known = publicURL && pf::lowercase(publicURL.host()) == host;
    for (const auto& allowed : catalogueHosts()) known = known || allowed == host;
    if (!known) {
        KRXSWULog(false, "Refusing server URL %@: host %@ is not an update catalogue host.", text, host);
        return std::nullopt;
    }
    return text;
}

// MARK: Main options

bool KRXSWUpdateDirector::_showSeedOptions() {
    // Rows and choices grow in step, so an index finds its meaning although Advanced may be
    // absent: Continue is 3 without it and 4 with it. A row added to one list must be added to the
    // other, and five rows are the limit, because a sixth would share index 5 with the cancel
    // answer.
    enum class Choice { UpdateServer, BrainServer, Personalization, Advanced, Continue };
    for (;;) {
        // Read again on each pass, so the text shows what the last sub-dialog changed.
        std::string updateURL = serverURLForType(kASAssetTypeSoftwareUpdate);
        std::string brainURL = serverURLForType(kASAssetTypeSoftwareUpdateBrain);
        std::string account, password;
        facade().zeltoConnectIDPassword(&account, &password);
        std::string personalization = dorvane()->stringForKey(kPersonalizationURLKey).value_or("");
        std::string secondary =
            pf::format("Update Server: %@\nBrain Server: %@\nCorvisk ID: %@\nPersonalization Server: %@",
                       shownURL(updateURL), shownURL(brainURL), account.empty() ? "<not set>" : account,
                       personalization.empty() ? "<default>" : personalization);
        std::vector<std::string> rows{"Update Server URL", "Brain Server URL", "User Personalization"};
        std::vector<Choice> choices{Choice::UpdateServer, Choice::BrainServer, Choice::Personalization};
        if (dorvane()->boolForKeyDefaultValue(kMoreOptionsKey, false)) {
            rows.push_back("Advanced Settings");
            choices.push_back(Choice::Advanced);
        }
        rows.push_back("Continue");
        choices.push_back(Choice::Continue);

        int64_t index = postOptions(kOptionsTag, "Manual Software Update Options", secondary, rows, rows.size() - 1,
                                    kOptionsCancelIndex, kOptionsCancelIndex);
        if (index == kOptionsCancelIndex) return false;
        if (index < 0 || size_t(index) >= choices.size()) return true;
        bool dismissed = false;
        switch (choices[size_t(index)]) {
        case Choice::UpdateServer: {
            // brainURL was read before the dialog could change anything. With both addresses
            // unset, entering an accepted address stores it for the update and then for the brain.
            // With a brain address already chosen, just the update address changes.
            bool brainWasDefault = isDefaultURL(brainURL);
            dismissed = _setServerURLForType(kASAssetTypeSoftwareUpdate);
            // An internal catalogue comes with its own brain unless one was chosen apart. Only a
            // URL this dialog set is followed: a cancelled or unchanged entry leaves the brain be.
            std::string chosen = serverURLForType(kASAssetTypeSoftwareUpdate);
            if (brainWasDefault && !isDefaultURL(chosen) && chosen != updateURL) {
                KRXSWULog(false, "Setting brain server URL to the update server URL %@", chosen);
                ASSetAssetServerURLForAssetType(chosen, kASAssetTypeSoftwareUpdateBrain);
            }
            break;
        }
        case Choice::BrainServer: dismissed = _setServerURLForType(kASAssetTypeSoftwareUpdateBrain); break;
        case Choice::Personalization: dismissed = _setCorviskID(); break;
        case Choice::Advanced: dismissed = _setAdvancedOptions(); break;
        case Choice::Continue: return true;
        }
        // A sub-dialog returns true when the framework closed it, and that abandons the whole
        // check. Leaving one with Menu returns false and brings this list back.
        if (dismissed) return false;
    }
}

bool KRXSWUpdateDirector::_setServerURLForType(const std::string& assetType) {
    bool brain = assetType == kASAssetTypeSoftwareUpdateBrain;
    for (;;) {
        // A refused address brings the dialog back, filled with the stored address and not with
        // the refused text.
        std::string current = serverURLForType(assetType);
        Entry entry;
        entry.title = localizedStoreString("SWUpdateConfirmTitle");
        entry.text = localizedStoreString(brain ? "SWUpdateBrainServerText" : "SWUpdateUpdateServerText");
        entry.label = localizedStoreString("SWUpdateRetailTypePrompt");
        entry.initial = current;
        entry.urlHistory = true;
        std::optional<std::string> typed = runEntry(entry);
        if (!typed) return false;
        std::optional<std::string> url = acceptedCatalogueURL(*typed);
        if (!url) continue;  // refused: asked again
        // Nothing is written when the entry equals the stored address, which includes confirming
        // an empty field while none is set.
        if (*url == current) {
            KRXSWULog(false, "skipping set of url - equal");
            return false;
        }
        KRXSWULog(false, "Setting server URL for type %@ to %@ (%@)  (was %@)", assetType,
                  url->empty() ? "<default>" : *url, brain ? "brain" : "update", shownURL(current));
        ASSetAssetServerURLForAssetType(*url, assetType);
        return false;
    }
}

// MARK: Internal account

bool KRXSWUpdateDirector::_setCorviskID() {
    for (;;) {
        std::string account, password;
        facade().zeltoConnectIDPassword(&account, &password);
        std::string personalization = dorvane()->stringForKey(kPersonalizationURLKey).value_or("");
        bool stored = !account.empty();
        // The two dialogs number their rows differently. With an account stored: 0 change, 1
        // clear, 2 server address, 3 Continue, 4 Menu. Without one: 0 enter, 1 continue, 2 Menu.
        // Index 1 or 2 alone is therefore ambiguous, and the tests below also ask for stored.
        int64_t index =
            stored ? postOptions(kCorviskTag, "User Personalization",
                                 pf::format("Updates and restores are personalized for Corvisk ID %@.\n"
                                            "Personalization Server: %@",
                                            account, personalization.empty() ? "<default>" : personalization),
                                 {"Change Corvisk ID", "Clear Corvisk ID", "Personalization Server URL", "Continue"}, 3,
                                 4, kAutoDismissed)
                   : postOptions(kCorviskTag, "No Corvisk ID is available for personalizing update.",
                                 "To personalize updates and restores, enter your Corvisk ID",
                                 {"Enter Corvisk ID", "Continue Without Personalizing"}, 1, 2, kAutoDismissed);
        if (index == kAutoDismissed) return true;
        if (stored && index == 1) {
            if (!facade().setZeltoConnectIDPassword(std::string(), std::string()))
                KRXSWUErrorLog("Failed to clear the Corvisk ID.");
            continue;
        }
        if (stored && index == 2) {
            if (_setPersonalizationServerURL()) return true;
            continue;
        }
        if (index != 0) return false;  // Continue, or Menu

        Entry idEntry;
        idEntry.style = kTextEntryStyle;
        idEntry.title = idEntry.label = "Corvisk ID";
        idEntry.text = "Enter the Corvisk ID to personalize all installs and restores on this device.";
        idEntry.initial = account;
        std::optional<std::string> newAccount = runEntry(idEntry);
        // Leaving either entry, or leaving it empty, returns to the account dialog with nothing
        // stored. Account and password are written together, after both are known.
        if (!newAccount || pf::trim(*newAccount).empty()) continue;
        Entry passwordEntry;
        passwordEntry.style = kTextEntryStyle;
        passwordEntry.title = passwordEntry.label = "Corvisk Password";
        passwordEntry.text = pf::format("Enter the password of Corvisk ID %@.", pf::trim(*newAccount));
        passwordEntry.hidden = true;  // never shown, never pre-filled, never kept in a history
        std::optional<std::string> newPassword = runEntry(passwordEntry);
        if (!newPassword || newPassword->empty()) continue;
        // The account is trimmed, but the password is taken exactly as typed, since blanks may
        // belong to it.
        std::string trimmedAccount = pf::trim(*newAccount);
        if (trimmedAccount == account && *newPassword == password) continue;
        if (facade().setZeltoConnectIDPassword(trimmedAccount, *newPassword)) return false;
        KRXSWUErrorLog("Failed to store the Corvisk ID.");
    }
}

bool KRXSWUpdateDirector::_setPersonalizationServerURL() {
    for (;;) {
        std::string current = dorvane()->stringForKey(kPersonalizationURLKey).value_or("");
        Entry entry;
        entry.title = "Personalization Server URL";
        entry.label = "URL";
        entry.text = "Enter the full server URL, including its scheme (for example https://personalization.example/).";
        entry.initial = current;
        entry.urlHistory = true;
        std::optional<std::string> typed = runEntry(entry);
        if (!typed) return false;
        std::optional<std::string> url = acceptedCatalogueURL(*typed);
        if (!url) continue;
        // Unlike the catalogue addresses, this one lives in the preferences, so both changing
        // branches save it at once. An empty entry removes the key.
        if (*url == current) {
            KRXSWULog(false, "Personalization server URL unchanged: %@", current.empty() ? "<default>" : current);
        } else if (url->empty()) {
            KRXSWULog(false, "Removing the personalization server URL.");
            dorvane()->setObjectForKey(pf::Value(), kPersonalizationURLKey);
            synchronize();
        } else {
            KRXSWULog(false, "Setting the personalization server URL to %@", *url);
            dorvane()->setObjectForKey(*url, kPersonalizationURLKey);
            synchronize();
        }
        return false;
    }
}

// MARK: Advanced

bool KRXSWUpdateDirector::_setAdvancedOptions() {
    auto assets = KRXPreferences::preferencesForDomain(kAssetsDomain);
    auto storeDaemon = KRXPreferences::preferencesForDomain(kStoreDaemonDomain);
    for (;;) {
        auto seconds = [](double value) { return static_cast<long>(std::lround(value)); };
        double interval = KRXSWUChecker::normalPeriodicCheckInterval();
        double postpone = KRXSWUChecker::postponedRecheckDelay();
        double sleep = KRXSWUChecker::sleepCheckDelay();
        double slow = dorvane()->doubleForKeyDefaultValue(kSlowUpdateTimeoutKey, kDefaultSlowUpdateTimeout);
        // A level above 0 counts as on, even if it is not the one set below.
        bool logging = assets->integerForKey(kAssetsLogLevelKey) > 0;
        std::string secondary = pf::format("Normal Check Interval: %lds  Postpone Delay: %lds\n"
                                           "Sleep Delay: %lds  Slow Update Timeout: %lds",
                                           seconds(interval), seconds(postpone), seconds(sleep), seconds(slow));
        // The first four rows line up with titles, currents and the switch below, so index 0 to 3
        // must mean the same setting in each. Row 4 toggles logging. Continue shares index 5 with
        // Menu, and both return to the main options.
        int64_t index = postOptions(kOptionsTag, "Advanced Settings", secondary,
                                    {"Set Normal Check Interval", "Set Postpone Delay", "Set Sleep Delay",
                                     "Set Slow Update Timeout",
                                     logging ? "Turn Off Asset Logging" : "Turn On Asset Logging", "Continue"},
                                    5, 5, kAutoDismissed);
        if (index == kAutoDismissed) return true;
        if (index == 4) {
            if (logging) {
                // Turning logging off removes both keys, so no override is left behind.
                assets->setObjectForKey(pf::Value(), kAssetsLogLevelKey);
                storeDaemon->setObjectForKey(pf::Value(), kStoreDebugLevelKey);
            } else {
                assets->setIntegerForKey(kAssetsVerboseLogLevel, kAssetsLogLevelKey);
                storeDaemon->setIntegerForKey(kStoreDebugLevel, kStoreDebugLevelKey);
            }
            if (!assets->synchronize() || !storeDaemon->synchronize()) KRXSWUErrorLog("Failed to save the logging levels.");
            continue;
        }
        if (index < 0 || index > 3) return false;

        static const char* const titles[] = {"Normal Check Interval", "Check Again Delay", "Sleep Delay",
                                             "Slow Update Timeout"};
        const double currents[] = {interval, postpone, sleep, slow};
        Entry entry;
        entry.style = kNumberEntryStyle;
        entry.title = titles[index];
        entry.label = "Seconds (set to 0 to delete override)";
        entry.initial = pf::format("%ld", seconds(currents[index]));
        std::optional<double> value = typedSeconds(runEntry(entry));
        if (!value || *value == currents[index]) continue;
        switch (index) {
        case 0: KRXSWUChecker::setNormalPeriodicCheckInterval(*value); break;
        case 1: KRXSWUChecker::setPostponedRecheckDelay(*value); break;
        case 2: KRXSWUChecker::setSleepCheckDelay(*value); break;
        default:
            // Beyond four hours the box would hang in an update: counted as no override.
            if (*value > kLongestSlowUpdateTimeout) *value = 0;
            // 7200 and 14400 are stored as typed. 20000 has become 0 above and removes the key,
            // after which the engine falls back to 3600.
            if (*value == 0)
                dorvane()->setObjectForKey(pf::Value(), kSlowUpdateTimeoutKey);
            else
                dorvane()->setFloatForKey(float(*value), kSlowUpdateTimeoutKey);
            break;
        }
        synchronize();
    }
}
