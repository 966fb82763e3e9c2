/*
 * Runs one attempt at adding a profile as a chain of steps on the main thread. Once pushed, _start
 * asks for an address and passes it to _download or _readImportedFile; both hand their bytes to
 * _installProfileData, which inspects them, asks the user and installs. The chain ends in _leave,
 * which takes the screen off the stack, or in _failWithError, which keeps it there with an alert.
 * _popped is set when the screen goes and never reset, and it is tested after the address and
 * install questions and before a download's answer is used, so each attempt needs a new
 * controller.
 */
#include "apps/settings/SettingsProfileInstallationController.h"

#include "apps/settings/SettingsStrings.h"
#include "merchants/KRXURLDocument.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/URLError.h"
#include "platform/graphics/AttributedString.h"
#include "platform/services/KRXConfigurationProfileService.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/SystemApplicationService.h"
#include "platform/store/QVURLRequestProperties.h"
#include "system/softwareupdate/KRXSWUpdateDirector.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/textentry/GXTextEntryDialog.h"
#include "ui/textentry/GXTextEntryHistory.h"

#include <algorithm>
#include <cctype>

namespace profiles = KRXConfigurationProfileService;

namespace {

constexpr int32_t kURLEntryStyle = 2;
constexpr int kHistoryItems = 20;
// Answers are button positions counted from 0. Cancel is the first button of the install question,
// restart the first and continue the second of the restart question, so two names share 0.
// Reordering the buttons means changing these too.
constexpr int64_t kCancelAnswer = 0;
constexpr int64_t kRestartAnswer = 0;
constexpr int64_t kContinueAnswer = 1;
// What the framework reports for a failure that came without an error of its own.
constexpr int32_t kUnexplainedFailure = 507;
// The operating system's "file not found".
constexpr int64_t kFileNotFound = -43;
// The server's status when it was not 200; the code is the status.
constexpr const char* kHTTPStatusErrorDomain = "com.zelto.vimmera.profile.HTTPStatus";
constexpr const char* kDefaultProfileFolderURL = "https://downloads.zelto.com/profiles/";
constexpr const char* kDefaultSeedProfileURL = "https://downloads.zelto.com/profiles/prerelease-programme.profile";

// A lookup that gives back the key itself counts as having no text, so the raw key is not shown to
// the user.
std::string textOrEmpty(const char* key) {
    std::string text = SettingsLocalizedString(key);
    return text == key ? std::string() : text;
}

// An https address kept in the shell's settings, or the built-in one.
std::string httpsSetting(const char* key, const char* builtIn) {
    std::optional<std::string> stored = sharedDorvanePreferences()->stringForKey(key);
    if (stored && pf::URL::URLWithString(*stored).isHTTPSURL()) return *stored;
    return builtIn;
}

pf::Ref<pf::Error> urlError(int64_t code, const char* description) {
    return pf::Error::withDescription(pf::PFURLErrorDomain, code, description);
}

// "scheme://" at the start of the text, as typed.
std::optional<std::string> typedScheme(const std::string& text) {
    size_t end = text.find("://");
    // The cast matters: the character classification functions are undefined for negative values,
    // which a plain char may hold for non-ASCII bytes.
    if (end == std::string::npos || end == 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) return std::nullopt;
    for (size_t i = 0; i < end; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    return pf::lowercase(text.substr(0, end));
}

// Registering again changes nothing, and a store made anew since (another box root) has it too.
void registerHistoryClient() {
    GXTextEntryHistory::sharedInstance()->registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(
        kSettingsProfileHistoryClient, {kSettingsProfileHistoryBehavior}, kHistoryItems);
}

std::string joined(const std::vector<std::string>& lines, const char* separator) {
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : separator) + line;
    return text;
}

}  // namespace

SettingsProfileInstallationController::SettingsProfileInstallationController() {
    registerHistoryClient();
    // Seed users find the programme's address among the remembered ones. It is added only when
    // absent, so opening the screen again does not enter it once more.
    if (KRXSWUpdateDirector::sharedInstance()->isAtHomeSeedUser()) {
        auto history = GXTextEntryHistory::sharedInstance();
        const std::string seed = seedProfileURL();
        auto known = history->historyForClients({kSettingsProfileHistoryClient}, {kSettingsProfileHistoryBehavior});
        if (!known || std::find(known->begin(), known->end(), seed) == known->end())
            history->setHistoryItem(seed, {kSettingsProfileHistoryClient}, {kSettingsProfileHistoryBehavior});
    }
    auto theme = GXThemeInfo::sharedTheme();
    _prompt = pf::make<GXWaitPromptControl>();
    _prompt->setAutoresizingMask(kGXAutoresizingFlexibleWidth | kGXAutoresizingFlexibleHeight);
    _prompt->setPrompt(
        pf::make<pf::AttributedString>(textOrEmpty("WQUSettingsProfileDownloadText"), theme->waitSpinnerPromptAttributes()));
    // Stays hidden until _start has an address to fetch; until then there is nothing to wait for.
    _prompt->setHidden(true);
    addSubview(_prompt);
}

SettingsProfileInstallationController::~SettingsProfileInstallationController() {
    // Covers a screen destroyed with a load still running; wasPopped has already cleared _document
    // otherwise.
    if (_document) _document->cancel();
}

std::string SettingsProfileInstallationController::defaultURL() {
    return httpsSetting(kSettingsProfileDefaultURLKey, kDefaultProfileFolderURL);
}

std::string SettingsProfileInstallationController::seedProfileURL() {
    return httpsSetting(kSettingsProfileSeedURLKey, kDefaultSeedProfileURL);
}

void SettingsProfileInstallationController::wasPushed() {
    GXController::wasPushed();
    pf::Ref<SettingsProfileInstallationController> self(this);
    // _start runs a modal dialog, and called directly it would keep wasPushed from returning until
    // the user answers. The captured reference keeps the screen alive until that later turn.
    pf::DispatchQueue::main()->async([self] { self->_start(); });
}

void SettingsProfileInstallationController::wasPopped() {
    // Set before the cancel, so that anything the cancel sets off already sees the screen as gone.
    _popped = true;
    // Whatever still arrives for this attempt is dropped: nothing is installed once the user left.
    if (_document) _document->cancel();
    _document = nullptr;
    setHidden(true);
    GXController::wasPopped();
}

void SettingsProfileInstallationController::layoutSubcontrols() {
    GXController::layoutSubcontrols();
    // Keeps the alert filling the screen when the bounds change after _failWithError placed it.
    if (_error) _error->setFrame(bounds());
}

std::optional<pf::URL> SettingsProfileInstallationController::_URLForText(const std::string& typed,
                                                                         pf::Ref<pf::Error>* error) {
    std::string text = pf::trim(typed);
    // No URL and no error: _start reads this as the user giving up and leaves, where an error
    // would be shown.
    if (text.empty()) return std::nullopt;
    std::optional<std::string> scheme = typedScheme(text);
    if (!scheme) {
        text = "https://" + text;
        scheme = "https";
    }
    // Plain http could hand the box someone else's profile; other schemes are nothing to fetch.
    if (*scheme != "https" && *scheme != "file") {
        pf::setError(error, urlError(pf::PFURLErrorUnsupportedURL, "Profiles are fetched over https only."));
        return std::nullopt;
    }
    pf::URL url = pf::URL::URLWithString(text);
    if (!url) {
        pf::setError(error, urlError(pf::PFURLErrorBadURL, "The address is no URL."));
        return std::nullopt;
    }
    return url;
}

std::optional<std::string> SettingsProfileInstallationController::_promptForURL() {
    auto dialog = GXTextEntryDialog::initWithTextEntryStyle(kURLEntryStyle);
    dialog->setTitle(SettingsLocalizedString("WQUSettingsProfileURLRequestTitle"));
    dialog->setSupplementaryText(SettingsLocalizedString("WQUSettingsProfileURLRequestPrompt"));
    dialog->setTextEntryTextFieldLabel(SettingsLocalizedString("WQUSettingsURLRequestLabel"));
    dialog->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    dialog->setTextEntryHistoryClientTextEntryBehavior(std::string(kSettingsProfileHistoryClient),
                                                       std::string(kSettingsProfileHistoryBehavior));
    dialog->displayTextEntryHistoryForClientsTextEntryBehaviors({kSettingsProfileHistoryClient},
                                                                {kGXTextEntryHistoryAllBehaviors});
    dialog->setDisplayTextEntryHistory(true);
    auto preferences = sharedDorvanePreferences();
    std::optional<std::string> last = preferences->stringForKey(kSettingsProfileLastURLKey);
    // The field starts with the last address typed, or with the default when none was kept.
    const std::string initial = last && !last->empty() ? *last : defaultURL();
    dialog->setInitialTextEntryText(initial);
    (void)dialog->setFocusToGlyphNamed("Clear");
    std::optional<std::string> typed = dialog->runModal();
    // An unchanged text is not stored. Someone who accepts the default therefore keeps following
    // the setting behind it, even if that changes later. The text is kept as typed and before
    // _URLForText judges it, so a mistyped address comes back for correction next time.
    if (typed && !typed->empty() && *typed != initial) {
        preferences->setObjectForKey(pf::Value(*typed), kSettingsProfileLastURLKey);
        if (!preferences->synchronize()) _KRXLog(3, kKRXSystemLog, "Profiles: the last address was not kept");
    }
    return typed;
}

void SettingsProfileInstallationController::_start() {
    // The screen may have been popped between wasPushed and this turn.
    if (_popped || !stack()) return;
    pf::Ref<SettingsProfileInstallationController> protectedThis(this);
    std::optional<std::string> typed = _promptForURL();
    // The dialog is modal, and the screen can be popped while it is up.
    if (_popped) return;
    pf::Ref<pf::Error> error;
    std::optional<pf::URL> url = typed ? _URLForText(*typed, &error) : std::nullopt;
    // Must come before the test for a missing URL: a refused address has no URL either, and would
    // otherwise close the screen without showing why.
    if (error) return _failWithError(error);
    if (!url) return _leave();
    // From here the wait text shows until _installProfileData or _failWithError hides it.
    _prompt->setHidden(false);
    if (url->isFileURL()) return _readImportedFile(*url);
    _download(*url);
}

void SettingsProfileInstallationController::_download(const pf::URL& url) {
    auto properties = pf::make<QVMutableURLRequestProperties>(url);
    // One byte beyond the largest profile is enough to tell that it is too large.
    properties->setMaximumBodyLength(profiles::kKRXMaxProfileBytes + 1);
    // Held in the member so that wasPopped and the destructor can cancel the load.
    _document = KRXURLDocument::documentWithRequestPropertiesForMerchant(properties, nullptr);
    _document->setBehaviors({});
    // A profile is no channel's page: no channel decorates its request.
    _document->setDecoratedByMerchant(false);
    _document->setShouldCompleteOnMainThread(true);
    pf::Weak<SettingsProfileInstallationController> weak(this);
    // The block carries its own reference because _profileLoaded clears _document while still
    // reading from the document it was given.
    pf::Ref<KRXURLDocument> document = _document;
    _document->loadWithReponseBlock([weak, document] {
        // The questions that follow are modal: asked from a turn of their own, so that the main
        // thread's other work queued with the document's answer is not held behind them.
        pf::DispatchQueue::main()->async([weak, document] {
            // Both tests are needed: the weak reference catches a destroyed screen, _popped one
            // that has left the stack but is still referenced elsewhere.
            if (auto self = weak.strongRef(); self && !self->_popped) self->_profileLoaded(*document);
        });
    });
}

void SettingsProfileInstallationController::_readImportedFile(const pf::URL& url) {
    const std::string folder = pf::boxPath(kSettingsProfileImportFolder);
    pf::Ref<pf::Error> folderError;
    if (!pf::createPrivateDirectory(folder, &folderError))
        _KRXLog(3, kKRXSystemLog, "Profiles: the import folder is not usable: %@", folderError);
    const std::string host = url.host();
    const std::string mapped = host.empty() || host == "localhost" ? pf::boxPath(url.path()) : std::string();
    // An empty path stands for every refusal: an unusable folder, a foreign host, or a file that
    // does not resolve to a place inside the import folder.
    const std::string path = folderError || mapped.empty() ? std::string() : pf::resolvedPathInsideFolder(mapped, folder);
    if (path.empty()) {
        // Separates a mistyped name from a forbidden place. The slash added to the folder keeps a
        // sibling out: "Import2/a.profile" begins with "Import" but not with "Import/".
        bool missing = !mapped.empty() && !folderError && !pf::fileExists(mapped) &&
                       mapped.rfind(folder + "/", 0) == 0;
        // A missing file in the folder reads as an empty one; anything outside it is refused.
        if (missing) return _failWithError(pf::Error::withDescription(pf::PFOSStatusErrorDomain, kFileNotFound, "No such profile file."));
        return _failWithError(urlError(pf::PFURLErrorUnsupportedURL, "Profiles are read from the import folder only."));
    }
    // Reading up to one byte past the limit lets the size test below tell a file of exactly the
    // limit, which is accepted, from a larger one.
    std::optional<pf::Bytes> data = pf::readRegularFileNoFollow(path, profiles::kKRXMaxProfileBytes + 1);
    if (!data || data->empty())
        return _failWithError(pf::Error::withDescription(pf::PFOSStatusErrorDomain, kFileNotFound, "No such profile file."));
    if (data->size() > profiles::kKRXMaxProfileBytes)
        return _failWithError(urlError(pf::PFURLErrorDataLengthExceedsMaximum, "The file is too large for a profile."));
    _installProfileData(*data);
}

void SettingsProfileInstallationController::_profileLoaded(KRXURLDocument& document) {
    // The load is over, so there is nothing left for wasPopped to cancel.
    _document = nullptr;
    if (pf::Ref<pf::Error> error = document.error()) return _failWithError(error);
    const int32_t status = document.statusCode();
    // The status becomes the error's code, which _failWithError puts into the alert: a missing
    // page shows 404.
    if (status != 200) {
        return _failWithError(pf::Error::withDescription(
            kHTTPStatusErrorDomain, status, pf::format("The server answered %@.", std::to_string(status))));
    }
    // A redirect may have led off https; what came that way could be anyone's.
    if (!document.responseURL().isHTTPSURL())
        return _failWithError(urlError(pf::PFURLErrorUnsupportedURL, "The profile did not come over https."));
    pf::Bytes content = document.content();
    // An empty body has no error of its own; the null makes _failWithError use its fallback.
    if (content.empty()) return _failWithError(nullptr);
    if (content.size() > profiles::kKRXMaxProfileBytes)
        return _failWithError(urlError(pf::PFURLErrorDataLengthExceedsMaximum, "The download is too large for a profile."));
    _installProfileData(content);
}

// The common end of the download and file paths. The bytes installed are the same ones that were
// inspected and shown to the user, with no second fetch or read in between.
void SettingsProfileInstallationController::_installProfileData(const pf::Bytes& data) {
    pf::Ref<SettingsProfileInstallationController> protectedThis(this);
    pf::Ref<pf::Error> error;
    // Data that cannot be read as a profile fails here, before the user is asked anything.
    std::optional<profiles::Profile> offered = profiles::inspectProfileData(data, &error);
    if (!offered) return _failWithError(error);
    _prompt->setHidden(true);
    std::string signer = offered->signerSummary.value_or(SettingsLocalizedString("WQUSettingsUnsigned"));
    // Cancel has the focus and is also the answer when the dialog is cancelled or dismisses
    // itself, so installing takes a deliberate OK.
    int64_t answer = GXOptionAlertControl::
        postAlertWithTitleAndCancelPrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifierCancelIndexAllowAutoDismissAutoDismissIndex(
            SettingsLocalizedString("WQUSettingsProfileInstallConfirmTitle"),
            pf::format(SettingsLocalizedString("WQUSettingsProfileInstallConfirmText"), offered->displayName, signer,
                       joined(offered->payloadSummaries, "\n")),
            std::nullopt, GXLocalizedString("Cancel"), GXLocalizedString("OK"), std::nullopt, kCancelAnswer,
            std::string("ProfileInstallConfirm"), kCancelAnswer, true, kCancelAnswer);
    // Tested before the answer: if the screen went while the question was up, even an OK installs
    // nothing.
    if (_popped) return;
    if (answer == kCancelAnswer) return _leave();
    std::string uuid;
    // Success without a UUID counts as failure, since the profile could not be looked up below.
    if (!profiles::installProfileData(data, &error, &uuid) || uuid.empty()) return _failWithError(error);
    // Read back from the service by UUID. If the lookup finds nothing, the restart question is
    // skipped and the screen simply leaves.
    std::optional<profiles::Profile> installed = profiles::profileWithUUID(uuid);
    if (installed && installed->needsRestart) {
        int64_t restart = GXOptionAlertControl::
            postAlertWithTitleAndCancelPrimaryTextSecondaryTextFirstButtonSecondButtonThirdButtonDefaultFocusIdentifierCancelIndexAllowAutoDismissAutoDismissIndex(
                SettingsLocalizedString("WQUSettingsProfileRestartTitle"), std::nullopt,
                SettingsLocalizedString("WQUSettingsProfileRestartText"),
                SettingsLocalizedString("WQUSettingsProfileRestartReboot"),
                SettingsLocalizedString("WQUSettingsProfileRestartContinue"), std::nullopt, kRestartAnswer,
                std::string("ProfileAddConfirm"), kContinueAnswer, true, kContinueAnswer);
        // Restart has the focus, but cancelling or letting the dialog time out means continue, so
        // the box does not restart unattended.
        if (restart == kRestartAnswer) pf::SystemApplicationService::shutDown(true);
    }
    _leave();
}

// Ends the attempt without leaving the stack: the alert stays until the user goes back, and a new
// attempt needs a new screen.
void SettingsProfileInstallationController::_failWithError(const pf::Ref<pf::Error>& failure) {
    // Callers may pass null, as for an empty download; the fallback makes sure there is a domain
    // and code to log and show.
    pf::Ref<pf::Error> error = failure ? failure : errorWithGXError(kUnexplainedFailure);
    _KRXLog(4, kKRXSystemLog, "Profiles: adding a profile failed: %@ %lld", error->domain(), (long long)error->code());
    _prompt->setHidden(true);
    // At most one alert is in the view at a time; an earlier one is taken out before its reference
    // is replaced.
    if (_error) _error->removeFromSuperview();
    _error = GXAlertControl::alertOfTypeTitledPrimaryTextSecondaryText(
        GXAlertTypeError, SettingsLocalizedString("WQUSettingsProfileFailedTitle"),
        SettingsLocalizedString("WQUSettingsProfileFailedText"),
        pf::format(SettingsLocalizedString("WQUSettingsProfileFailedSubtext"), std::to_string(error->code())));
    addSubview(_error);
    _error->setFrame(bounds());
    setNeedsLayout();
}

void SettingsProfileInstallationController::_leave() {
    // Does nothing when the screen is no longer on a stack, so it may follow a question during
    // which the user left.
    if (GXControllerStack* on = stack()) on->removeController(pf::Ref<GXController>(this));
}
