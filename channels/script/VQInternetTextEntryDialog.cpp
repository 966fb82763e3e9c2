#include "channels/script/VQInternetTextEntryDialog.h"

#include "channels/script/KRXAddSiteService.h"
#include "merchants/KRXVendorBag.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Timer.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/controls/GXWaitSpinnerControl.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/textentry/GXTextEntryController.h"
#include "ui/textentry/GXTextEntryHistory.h"
#include "ui/textentry/GXTextFieldControl.h"

namespace {

constexpr int32_t kTextEntryStyle = 2;
constexpr const char* kHistoryClient = "com.zelto.vimmera.addsite";
constexpr const char* kNameBehavior = "com.zelto.vimmera.addsitename";
constexpr const char* kURLBehavior = "com.zelto.vimmera.addsiteurl";
constexpr int kHistoryItems = 20;
// A quick answer shows no spinner at all.
constexpr double kSpinnerDelay = 2.0;

// Once per run: the typing history knows the stored sites' names and URLs.
void registerTypingHistory() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    auto history = GXTextEntryHistory::sharedInstance();
    history->registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(kHistoryClient, {kNameBehavior}, kHistoryItems);
    history->registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(kHistoryClient, {kURLBehavior}, kHistoryItems);
    for (const auto& site : KRXAddSiteService::extraInternetSites()) {
        if (site->name()) history->setHistoryItem(*site->name(), {kHistoryClient}, {kNameBehavior});
        if (site->siteURL()) history->setHistoryItem(*site->siteURL(), {kHistoryClient}, {kURLBehavior});
    }
}

}  // namespace

VQInternetTextEntryDialog::VQInternetTextEntryDialog() { setUp(); }

VQInternetTextEntryDialog::VQInternetTextEntryDialog(pf::Ref<KRXAddSiteEntry> site)
    : _currentSiteEntry(std::move(site)) {
    setUp();
}

pf::Ref<VQInternetTextEntryDialog> VQInternetTextEntryDialog::initWithExistingSiteInfo(pf::Ref<KRXAddSiteEntry> site) {
    return pf::make<VQInternetTextEntryDialog>(std::move(site));
}

pf::Ref<VQInternetTextEntryDialog> VQInternetTextEntryDialog::editAddSite(pf::Ref<KRXAddSiteEntry> site) {
    return initWithExistingSiteInfo(std::move(site));
}

VQInternetTextEntryDialog::~VQInternetTextEntryDialog() {
    if (auto timer = _spinnerTimer.strongRef()) timer->invalidate();
}

void VQInternetTextEntryDialog::setUp() {
    registerTypingHistory();
    _textEntryControl = GXTextEntryController::initWithTextEntryStyle(kTextEntryStyle);
    _textEntryControl->setTextFieldDelegate(pf::IWeak<GXTextFieldDelegate>(this));
    setView(_textEntryControl);
    _showNextPrompt();
}

// Left empty on the box: the script is given the text once editing ends, so a keystroke asks nothing.
void VQInternetTextEntryDialog::textDidChange(GXTextFieldControl& field) { (void)field; }

void VQInternetTextEntryDialog::textDidEndEditing(GXTextFieldControl& field) {
    if (_currentStep == 1)
        _URLString = field.stringValue();
    else if (_currentStep == 2)
        _name = field.stringValue();
    _showNextPrompt();
}

void VQInternetTextEntryDialog::_showNextPrompt() {
    pf::Ref<VQInternetTextEntryDialog> protectedThis(this);
    switch (_currentStep) {
    case 0:
        _setURLTextEntryOptions();
        _currentStep = 1;
        break;
    case 1:
        _setNameTextEntryOptions();
        _currentStep = 2;
        break;
    case 2:
        _currentStep = 3;
        _verifySiteInfo();
        break;
    case 3:
        if (auto timer = _spinnerTimer.strongRef()) timer->invalidate();
        _spinnerTimer = nullptr;
        _spinner = nullptr;
        if (_verified) {
            _addSiteAndPop();
            return;
        }
        _showVerificationAlert();
        setView(_textEntryControl);
        _currentStep = 0;
        _showNextPrompt();
        break;
    default:
        break;
    }
}

void VQInternetTextEntryDialog::_setURLTextEntryOptions() {
    GXTextEntryController& entry = *_textEntryControl;
    entry.setInitialTextEntryText(_currentSiteEntry ? _currentSiteEntry->siteURL().value_or("") : "");
    entry.setTextEntryTextFieldLabel(GXLocalizedString("Site URL"));
    entry.setSupplementaryText(
        GXLocalizedString("Enter the URL. If pointing to a vendor bag then verify the URL suffix is bag.plist"));
    entry.setTitle(GXLocalizedString("Site URL"));
    entry.setTextEntryHistoryClientTextEntryBehavior(kHistoryClient, kURLBehavior);
    entry.displayTextEntryHistoryForClientsTextEntryBehaviors({kHistoryClient}, {kURLBehavior});
}

void VQInternetTextEntryDialog::_setNameTextEntryOptions() {
    GXTextEntryController& entry = *_textEntryControl;
    entry.reset();
    entry.setInitialTextEntryText(_currentSiteEntry ? _currentSiteEntry->name().value_or("") : "");
    entry.setTextEntryTextFieldLabel(GXLocalizedString("Site Name"));
    entry.setSupplementaryText(GXLocalizedString("Enter the Site Name."));
    entry.setTitle(GXLocalizedString("Site Name"));
    entry.setTextEntryHistoryClientTextEntryBehavior(kHistoryClient, kNameBehavior);
    entry.displayTextEntryHistoryForClientsTextEntryBehaviors({kHistoryClient}, {kNameBehavior});
}

void VQInternetTextEntryDialog::_verifySiteInfo() {
    setView(nullptr);
    if (auto timer = _spinnerTimer.strongRef()) timer->invalidate();
    pf::Weak<VQInternetTextEntryDialog> weak(this);
    _spinnerTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kSpinnerDelay, false, [weak](pf::Timer* timer) {
        if (auto dialog = weak.strongRef()) dialog->_spinnerTimerHandler(timer);
    });
    KRXAddSiteService::loadVendorBagForSiteCompletionQueueCompletionHandler(
        KRXAddSiteEntry::entryWithNameAndURL(_name, _URLString), pf::DispatchQueue::main(),
        [weak](pf::Ref<KRXVendorBag> bag) {
            auto dialog = weak.strongRef();
            if (!dialog || dialog->_currentStep != 3) return;
            if (bag && bag->isTrusted()) dialog->_verified = true;
            dialog->_showNextPrompt();
        });
}

void VQInternetTextEntryDialog::_spinnerTimerHandler(pf::Timer* timer) {
    (void)timer;
    if (!_spinner) _spinner = pf::make<GXWaitPromptControl>();
    setView(_spinner);
}

void VQInternetTextEntryDialog::_showVerificationAlert() {
    auto alert = pf::make<GXModalOptionDialog>(true);
    alert->setTitle(GXLocalizedString("Verification Failure"));
    alert->setPrimaryInfoText(
        GXLocalizedString("The site could not be verified for this device. Please check logs and retry."));
    (void)alert->runModal();
}

void VQInternetTextEntryDialog::_addSiteAndPop() {
    auto site = KRXAddSiteEntry::entryWithNameAndURL(_name, _URLString);
    if (_currentSiteEntry)
        KRXAddSiteService::updateExtraInternetSiteWithNewSite(_currentSiteEntry, site);
    else
        KRXAddSiteService::addExtraInternetSite(site);
    // The dialog takes itself off its stack, whatever lies above it.
    if (GXControllerStack* own = stack()) own->removeController(pf::Ref<GXController>(this));
}
