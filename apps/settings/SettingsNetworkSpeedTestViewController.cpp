/*
 * Walks a speed test through its pages: two questions, a short starting pause, testing, uploading
 * and results. _speedTestDialogLevel holds the state, and after a change _updateCurrentScreen
 * redraws from kPages. List selections lead through the questions, a one-shot timer starts the
 * download test manager's test, and from then on the manager's notifications move the level. The
 * answers gather in _userInput, which has to be filled before the start hands it over. Once
 * _finished is set, late notifications and a late start are ignored.
 */
#include "apps/settings/SettingsNetworkSpeedTestViewController.h"

#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "accounts/VQLumoraStoreAuthenticator.h"
#include "apps/settings/SettingsNetworkSpeedTestView.h"
#include "apps/settings/SettingsStrings.h"
#include "media/player/GXDownloadManager.h"
#include "media/player/GXDownloadTestManagerInterface.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Timer.h"
#include "platform/graphics/Transaction.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "settings/network/KRXLumoraMetricsUploader.h"
#include "settings/store/GXFeatureManagerInterface.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXProgressBarWidget.h"
#include "ui/controls/GXTextControl.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/foundation/ErrorGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXListView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuView.h"
#include "ui/widgets/KRXVersionInfo.h"

#include <atomic>
#include <cmath>
#include <vector>

namespace {

constexpr const char* kTitleKey = "WQUSettingNetworkDownloadSpeedTestTitle";

// What each page shows; the level is the index.
struct Page {
    const char* title;
    const char* description;
    int32_t rows;
    bool showsProgress;
};
// The order must match DialogLevel, since the level is used directly as the index. The third entry
// is the starting page: no text, no rows and no bar. A new level needs an entry here at the same
// position.
constexpr Page kPages[] = {
    {kTitleKey, "WQUSpeedTestExplanitoryText", 3, false},
    {kTitleKey, "WQUSpeedTestExpectedDownloadSpeedText", 6, false},
    {"", "", 0, false},
    {kTitleKey, "WQUSpeedTestingDownloadSpeedText", 0, true},
    {kTitleKey, "WQUSpeedTestingUploadingResultsText", 0, true},
    {"WQUSettingNetworkDownloadSpeedTestResults", "WQUSpeedTestingResultsSuccessfulText", 1, false},
};
constexpr int32_t kPageCount = int32_t(sizeof(kPages) / sizeof(kPages[0]));

// Answers for rows 1 to 5 of the second question; row 0 is the "unknown" answer, which is why that
// page has six rows for five values. The values also form the ends of the string keys, so changing
// one calls for a matching localized string.
constexpr int32_t kSpeeds[] = {14, 13, 12, 11, 10};

// The screen reader hears a percentage once, whichever speed-test screen shows it.
std::atomic<int32_t>& lastAnnouncedPercentage() {
    static std::atomic<int32_t> value{-1};
    return value;
}

std::string versionOrNA(const std::string& version) { return version.empty() ? std::string("N/A") : version; }

// Read afresh at each call: the constructor uses it to skip the questions, and _downloadsComplete
// uses it to skip the uploading page.
bool streamlined() {
    return sharedDorvanePreferences()->boolForKeyDefaultValue(kSettingsShowStreamlinedNetworkTestKey, false);
}

// A stored preference wins over the default either way. The default is true only on an internal
// build whose feature manager exists and has the statistics feature enabled.
bool showsRate() {
    bool internal = KRXSettingsFacade::sharedInstance()->runningAnInternalBuild();
    GXFeatureManagerInterface* features = GXFeatureManagerInterface::shared();
    bool byDefault = internal && features && features->isFeatureEnabled(kSettingsNetworkStatsFeature);
    return sharedDorvanePreferences()->boolForKeyDefaultValue(kSettingsNetworkTestShowsRateKey, byDefault);
}

}  // namespace

// The input is bytes, the output bits. 100 bytes/s is 800 bits and stays "800.00 bps"; 50000 is
// 400000 bits and becomes "400.00 kbps"; 1250000 is 10000000 bits and becomes "10.00 Mbps". The
// unit passes through localization, so the words can differ by language.
std::string SettingsNetworkSpeedTestRateLine(int32_t testNumber, double bytesPerSecond) {
    const double bits = bytesPerSecond * 8;
    const char* unit = "Mbps";
    double scaled = bits / 1000000;
    if (bits < 999) {
        unit = "bps";
        scaled = bits;
    } else if (bits < 999999) {
        unit = "kbps";
        scaled = bits / 1000;
    }
    return pf::format("Test #%d: %0.2f %@", int64_t(testNumber), scaled, GXLocalizedString(unit));
}

// The level is chosen before _updateCurrentScreen, which draws the page for it, and the list
// already has its data source so that the reload finds the rows. A streamlined test begins at
// kStarting, but no timer is set here: the screen is not yet on top of a stack, so _scheduleStart
// returns and wasPushed asks again.
SettingsNetworkSpeedTestViewController::SettingsNetworkSpeedTestViewController()
    : _networkSpeedTestView(pf::make<SettingsNetworkSpeedTestView>()) {
    GXListView* list = _networkSpeedTestView->menuView()->list();
    list->setDataSource(pf::IWeak<GXListViewDataSource>(this));
    list->setDelegate(pf::IWeak<GXListViewDelegate>(this));

    _speedTestDialogLevel = streamlined() ? kStarting : kSlowDownloadQuestion;
    // A receiver of the report reads the two versions under these keys, crosswise as they are.
    _userInput.setObjectForKey(versionOrNA(KRXVersionInfo::versionSoftwareBuild().value_or("")), "software-version");
    _userInput.setObjectForKey(versionOrNA(KRXVersionInfo::versionSoftware()), "software-build");
    _currentDownloadTestNumber = 0;

    auto center = pf::NotificationCenter::defaultCenter();
    using Self = SettingsNetworkSpeedTestViewController;
    center->addObserverSelectorNameObject(this, &Self::_networkLogUpdateProgressUpdate,
                                          GXNetworkLogUpdateProgressNotification, nullptr);
    center->addObserverSelectorNameObject(this, &Self::_downloadsComplete, GXNetworkLogDownloadsFinishedNotification,
                                          nullptr);
    center->addObserverSelectorNameObject(this, &Self::_uploadsComplete, GXNetworkLogUploadFinishedNotification,
                                          nullptr);
    center->addObserverSelectorNameObject(this, &Self::_testCanceled, GXNetworkLogCanceledNotification, nullptr);
    center->addObserverSelectorNameObject(this, &Self::_networkLogErrorNotification, GXNetworkLogErrorNotification,
                                          nullptr);

    _updateCurrentScreen();
    setView(_networkSpeedTestView);
}

SettingsNetworkSpeedTestViewController::~SettingsNetworkSpeedTestViewController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _cancelStart();
    GXListView* list = _networkSpeedTestView->menuView()->list();
    list->setDataSource(nullptr);
    list->setDelegate(nullptr);
}

void SettingsNetworkSpeedTestViewController::_resetAnnouncedPercentageForTesting() { lastAnnouncedPercentage() = -1; }

// Row 3 gives kSpeeds[2], which is 12. The range check keeps row 0 and rows past the table from
// indexing outside it.
int32_t SettingsNetworkSpeedTestViewController::_bandwidthIntValueForRow(int32_t row) {
    if (row < 1 || row > 5) return 0;
    return kSpeeds[row - 1];
}

// Null when there is no manager for the account type. The scope is set only on a store
// authenticator; one of another type is returned as it came, and a null one passes through because
// dynamic_cast of null yields null.
pf::IRef<GXAuthenticatorInterface> SettingsNetworkSpeedTestViewController::secureResourceAuthenticator() {
    pf::Ref<GXAuthenticationManager> manager =
        GXAuthenticationManager::managerForAccountType(GXAccountType::lumora().get());
    if (!manager) return nullptr;
    pf::IRef<GXAuthenticatorInterface> authenticator = manager->authenticatorWithAccount(nullptr);
    if (auto* store = dynamic_cast<VQLumoraStoreAuthenticator*>(authenticator.get()))
        store->setScope(kVQLumoraStoreScopeSpeedTest);
    return authenticator;
}

// The start waits for the screen to be shown: the stack may put the sign-in in its place first,
// and a test started then would run with no screen to follow it.
void SettingsNetworkSpeedTestViewController::wasPushed() {
    GXViewController::wasPushed();
    if (_speedTestDialogLevel == kStarting) _scheduleStart();
}

void SettingsNetworkSpeedTestViewController::wasExhumed() {
    GXViewController::wasExhumed();
    if (_speedTestDialogLevel == kStarting) _scheduleStart();
}

// Only a start still waiting is called off; a test already running goes on while the screen is
// covered. If the level is still kStarting, wasExhumed schedules the start again.
void SettingsNetworkSpeedTestViewController::wasBuried() {
    _cancelStart();
    GXViewController::wasBuried();
}

// The manager is asked to cancel only at the testing and uploading levels, where this screen has
// started a test that it still follows. _finished is set last, since the check above it needs the
// old value.
void SettingsNetworkSpeedTestViewController::wasPopped() {
    _cancelStart();
    // An alert in this screen's place means the test has ended already, or is another's.
    if (!_finished && (_speedTestDialogLevel == kTesting || _speedTestDialogLevel == kUploading)) {
        if (auto manager = GXDownloadManager::downloadTestManager()) manager->cancelNetworkSpeedTest();
    }
    _finished = true;
    GXViewController::wasPopped();
}

std::optional<int32_t> SettingsNetworkSpeedTestViewController::listNumberOfRowsInSection(GXListView&, int32_t) {
    if (_speedTestDialogLevel < 0 || _speedTestDialogLevel >= kPageCount) return 0;
    return kPages[_speedTestDialogLevel].rows;
}

// Only the three levels whose pages have rows produce an item, so a page that gains rows in kPages
// also needs a case here and in listDidSelectItemAtIndexPath.
std::optional<pf::Ref<GXControl>> SettingsNetworkSpeedTestViewController::listMenuItemForRowAtIndexPath(
    GXListView&, const pf::IndexPath& path) {
    std::string text;
    switch (_speedTestDialogLevel) {
        case kSlowDownloadQuestion: text = _controlNameForCurrentlyExperiencingSlowDownloadScreenAtRow(path.row()); break;
        case kExpectedSpeed: text = _controlNameForInternetConnectionExpectedSpeedScreenAtRow(path.row()); break;
        case kResults: text = _controlNameForResultsScreenAtRow(path.row()); break;
        default: return std::nullopt;
    }
    auto item = GXMenuItem::control();
    item->setTextWithAttributes(text, item->centeredTextAttributes());
    return pf::Ref<GXControl>(item);
}

bool SettingsNetworkSpeedTestViewController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    // _leave can make the stack drop its reference to this controller, so a local one keeps it
    // alive until the method returns.
    pf::Ref<SettingsNetworkSpeedTestViewController> protectedThis(this);
    const int32_t row = path->row();
    switch (_speedTestDialogLevel) {
        case kSlowDownloadQuestion:
            if (row == 2) {
                _leave();
                return true;
            }
            // Row 0 is "Yes" and row 1 is "No"; row 2, "Cancel", has already left. A streamlined
            // test never passes here, so its report carries neither this entry nor the expected
            // speed.
            _userInput.setObjectForKey(row == 0 ? "slow-downloads" : "none", "upload-reason");
            _speedTestDialogLevel = kExpectedSpeed;
            _updateCurrentScreen();
            return true;
        case kExpectedSpeed:
            _userInput.setObjectForKey(int64_t(_bandwidthIntValueForRow(row)), "expected-connection-speed");
            // _updateCurrentScreen sees kStarting and schedules the start itself, so the answer
            // must be stored before the level moves on.
            _speedTestDialogLevel = kStarting;
            _updateCurrentScreen();
            return true;
        case kResults: _leave(); return true;
        default: return false;
    }
}

std::string SettingsNetworkSpeedTestViewController::_controlNameForCurrentlyExperiencingSlowDownloadScreenAtRow(
    int32_t row) const {
    switch (row) {
        case 0: return GXLocalizedString("Yes");
        case 1: return GXLocalizedString("No");
        case 2: return GXLocalizedString("Cancel");
        default: return {};
    }
}

std::string SettingsNetworkSpeedTestViewController::_controlNameForInternetConnectionExpectedSpeedScreenAtRow(
    int32_t row) const {
    if (row == 0) return SettingsLocalizedString("WQUSettingNetworkSpeed_Unknown");
    // The row's value becomes part of the key: row 1 asks for "WQUSettingNetworkSpeed_14", row 5
    // for "WQUSettingNetworkSpeed_10".
    return SettingsLocalizedString(pf::format("WQUSettingNetworkSpeed_%d", int64_t(_bandwidthIntValueForRow(row))));
}

std::string SettingsNetworkSpeedTestViewController::_controlNameForResultsScreenAtRow(int32_t row) const {
    return row == 0 ? SettingsLocalizedString("WQUSettingDone") : std::string();
}

// Redraws everything from the current level, so callers set the level first. The changes share one
// transaction with actions disabled, which makes the page switch at once instead of animating
// piece by piece.
void SettingsNetworkSpeedTestViewController::_updateCurrentScreen() {
    if (_speedTestDialogLevel < 0 || _speedTestDialogLevel >= kPageCount) return;
    const Page& page = kPages[_speedTestDialogLevel];
    GXMenuView* menu = _networkSpeedTestView->menuView();
    pf::Transaction::begin();
    pf::Transaction::setDisableActions(true);
    menu->list()->reload();
    menu->setTitle(*page.title ? SettingsLocalizedString(page.title) : std::string());
    menu->setMenuDescription(*page.description ? SettingsLocalizedString(page.description) : std::string());
    // The selection follows the reload so that it applies to the new page's rows, and pages
    // without rows are skipped because they have no row 0.
    if (page.rows > 0) menu->list()->selectRowAtIndexPath(*pf::IndexPath::make(0, 0));
    if (_speedTestDialogLevel == kStarting) _scheduleStart();
    _networkSpeedTestView->progressView()->setHidden(!page.showsProgress);
    // A progress page has nothing to choose, so the menu gives up focus while the bar is shown.
    menu->setAcceptsFocus(!page.showsProgress);
    // The view skips a hidden bar when it lays itself out, so a bar that has just been shown needs
    // a new layout to get its frame.
    _networkSpeedTestView->setNeedsLayout();
    pf::Transaction::commit();
}

bool SettingsNetworkSpeedTestViewController::_isOnTop() const {
    GXControllerStack* controllers = stack();
    return controllers && controllers->peekController() == this;
}

// Several paths may ask for a start (wasPushed, wasExhumed and the page update), and a timer
// already pending absorbs the repeats. A screen that is finished or not on top sets none; it is
// asked again when it is pushed or exhumed.
void SettingsNetworkSpeedTestViewController::_scheduleStart() {
    if (_startTimer || _finished || !_isOnTop()) return;
    pf::Weak<SettingsNetworkSpeedTestViewController> weakThis(this);
    // The block holds the screen weakly, so a pending timer does not keep a closed screen alive.
    // While it runs, the strong reference protects the screen from being freed by an error alert
    // taking its place. _startTimer is cleared first because this one-shot timer is spent.
    _startTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kStartDelaySeconds, false, [weakThis](pf::Timer*) {
        if (auto self = weakThis.strongRef()) {
            self->_startTimer = nullptr;
            self->_startDownloads();
        }
    });
}

void SettingsNetworkSpeedTestViewController::_cancelStart() {
    if (_startTimer) _startTimer->invalidate();
    _startTimer = nullptr;
}

// Runs from the timer, so the state is checked again. A test already in progress belongs to
// someone else: it is left alone and only reported. Otherwise the level becomes kTesting after the
// manager has accepted the start.
void SettingsNetworkSpeedTestViewController::_startDownloads() {
    if (_speedTestDialogLevel != kStarting || _finished) return;
    auto manager = GXDownloadManager::downloadTestManager();
    if (!manager || manager->networkTestInProgress()) {
        // Without a manager there is no test to follow either; the connection alert says so.
        if (manager)
            _postBandwidthVerificationInProgressErrorMessage();
        else
            _postStoreConnectionErrorMessage();
        return;
    }
    manager->startNetworkSpeedTestWithUserInput(_userInput);
    // The manager may have failed at once (its error notice replaced this screen).
    if (_finished) return;
    _speedTestDialogLevel = kTesting;
    _updateCurrentScreen();
}

// One notice may carry the completed fraction, the measured bandwidth or both, and each is handled
// on its own. The bar is updated first, so the percentage read for the screen reader below already
// includes this notice.
void SettingsNetworkSpeedTestViewController::_networkLogUpdateProgressUpdate(pf::Notification* notification) {
    if (_finished) return;
    const pf::Value& info = notification->userInfo();
    GXProgressBarWidget* bar = _networkSpeedTestView->progressView();
    if (info.containsKey(GXNetworkLogUpdatePercentCompleteKey)) {
        double fraction = info[GXNetworkLogUpdatePercentCompleteKey].doubleValue();
        // The fraction becomes a whole percentage, cut and not rounded: 0.427 shows as 42. The bar
        // therefore reaches 100 only when the fraction does.
        bar->setPercentage(float(std::trunc(fraction * 100)));
    }
    if (info.containsKey(GXNetworkLogUpdateMeasuredBandwidthKey)) {
        double bytesPerSecond = info[GXNetworkLogUpdateMeasuredBandwidthKey].doubleValue();
        auto testNumber = int32_t(info[GXNetworkLogTestNumberKey].intValue());
        // The current number starts at 0, so a first test numbered 1 opens a new line. Further
        // measurements of test 1 rewrite that line, and the first one of test 2 adds a second
        // below it.
        bool newLine = testNumber != _currentDownloadTestNumber;
        if (newLine) _currentDownloadTestNumber = testNumber;
        GXTextControl* rates = _networkSpeedTestView->progressRateView();
        if (showsRate()) {
            std::string line = SettingsNetworkSpeedTestRateLine(testNumber, bytesPerSecond);
            std::string current = rates->text();
            std::vector<std::string> lines;
            if (!current.empty()) lines = pf::split(current, "\n");
            // An empty text also needs a push, even with an unchanged number, because lines.back()
            // on an empty vector is undefined. This happens when rates are switched on in the
            // middle of a test.
            if (newLine || lines.empty()) {
                lines.push_back(line);
                // The screen reader is told only when a line is added; rewriting the last line
                // with each new measurement stays silent.
                GXAXPostFocusContextChange(rates);
            } else {
                lines.back() = line;
            }
            rates->setTextWithAttributes(pf::join(lines, "\n"),
                                         GXThemeInfo::sharedTheme()->metadataSummaryFieldAttributes());
        } else if (GXAXIsScreenReaderEnabled()) {
            auto percentage = int32_t(bar->percentage());
            // exchange stores the new percentage and returns the old one in a single step, so two
            // notices at 42 percent are announced once. At 0 the test stops early and the stored
            // value is left alone.
            if (percentage > 0 && percentage != lastAnnouncedPercentage().exchange(percentage))
                GXAXPostFocusContextChange(bar);
        }
    }
    _networkSpeedTestView->setNeedsLayout();
}

// A streamlined test shows its results as soon as the downloads end. If the upload notice comes
// later, _uploadsComplete sets the same level again and merely redraws the page.
void SettingsNetworkSpeedTestViewController::_downloadsComplete(pf::Notification*) {
    if (_finished) return;
    _speedTestDialogLevel = streamlined() ? kResults : kUploading;
    _updateCurrentScreen();
}

void SettingsNetworkSpeedTestViewController::_uploadsComplete(pf::Notification*) {
    if (_finished) return;
    _speedTestDialogLevel = kResults;
    _updateCurrentScreen();
}

// A cancelled test closes the screen without an alert.
void SettingsNetworkSpeedTestViewController::_testCanceled(pf::Notification*) {
    if (_finished) return;
    _leave();
}

// The status in the notice decides the alert: kTestInProgressErrorCode gives the one about a
// running test, any other value the connection one. The status itself goes only to the log; the
// posted error carries this class's own code.
void SettingsNetworkSpeedTestViewController::_networkLogErrorNotification(pf::Notification* notification) {
    if (_finished) return;
    const int64_t status = notification->userInfo()[GXNetworkLogErrorStatusKey].intValue();
    if (status == kTestInProgressErrorCode) {
        _KRXForceLog(5, "GXLog",
                     "Error starting Network Speed Test error code: %d, cannot continue. Bandwidth verification "
                     "test likely in progress.",
                     status);
        _postBandwidthVerificationInProgressErrorMessage();
    } else {
        _KRXForceLog(5, "GXLog", "Error uploading Network Speed Test data: %d, cannot continue", status);
        _postStoreConnectionErrorMessage();
    }
}

void SettingsNetworkSpeedTestViewController::_postStoreConnectionErrorMessage() {
    _postError(kStoreConnectionErrorCode, "WQUSettingNetworkDownloadSpeedTestConnectionErrorReason",
               "WQUSettingNetworkDownloadSpeedTestConnectionErrorRecoverySuggestion");
}

void SettingsNetworkSpeedTestViewController::_postBandwidthVerificationInProgressErrorMessage() {
    _postError(kTestInProgressErrorCode, "WQUSettingNetworkDownloadSpeedTestTestsInProgressErrorReason",
               "WQUSettingNetworkDownloadSpeedTestTestsInProgressErrorRecoverySuggestion");
}

// The alert takes this screen's place, so leaving it returns to the screen that opened the test;
// after that this screen follows the test no more.
void SettingsNetworkSpeedTestViewController::_postError(int32_t code, const char* reasonKey,
                                                        const char* suggestionKey) {
    pf::Ref<SettingsNetworkSpeedTestViewController> protectedThis(this);
    // Set before the swap: wasPopped then finds the screen finished and does not cancel a test
    // that may belong to another screen.
    _finished = true;
    _cancelStart();
    _postedError = errorWithGXErrorWithDescriptionWithReasonAndSuggestion(
        code, std::nullopt, SettingsLocalizedString(reasonKey), SettingsLocalizedString(suggestionKey));
    auto alert = GXAlertController::alertForError(*_postedError);
    // Without a stack no alert appears, but the error can still be read through postedError().
    if (GXControllerStack* controllers = stack())
        controllers->replaceController(pf::Ref<GXController>(this), pf::Ref<GXController>(alert));
}

// _finished is not touched here; wasPopped sets it and needs it still false to cancel a running
// test. The local reference keeps the controller alive while the stack removes it.
void SettingsNetworkSpeedTestViewController::_leave() {
    pf::Ref<SettingsNetworkSpeedTestViewController> protectedThis(this);
    if (GXControllerStack* controllers = stack()) controllers->removeController(pf::Ref<GXController>(this));
}
