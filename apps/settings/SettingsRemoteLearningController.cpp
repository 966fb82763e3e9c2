#include "apps/settings/SettingsRemoteLearningController.h"

#include "apps/settings/SettingsRemoteLearningView.h"
#include "apps/settings/SettingsStrings.h"
#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PFColor.h"
#include "platform/hid/InfraredReceiverService.h"
#include "platform/services/KRXImage.h"
#include "shell/services/KRXHIDSystemClient.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controls/GXOptionDialog.h"
#include "ui/core/accessibility/GXAXFocusContext.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/foundation/GXUsageReporter.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/textentry/GXTextEntryDialog.h"
#include "ui/widgets/KRXResourceImageProxy.h"

namespace {

constexpr int32_t kFirstExtendedButton = 6;
constexpr int32_t kLastExtendedButton = 14;
constexpr double kInactivityTimeout = 20.0;
// The receiver's "still listening" status: the capture goes on.
constexpr int64_t kReceiverStillListening = -6758;
constexpr int32_t kRemoteNameEntryStyle = 5;
constexpr int32_t kCaptureDoneSound = 15;
constexpr size_t kBasicButtonCount = 6;

const SettingsRemoteLearningController::Button kButtons[SettingsRemoteLearningController::kButtonCount] = {
    {"WQULearnRemoteUp", "Key_UP", 0x01, 0x8C},
    {"WQULearnRemoteDown", "Key_DOWN", 0x01, 0x8D},
    {"WQULearnRemoteLeft", "Key_LEFT", 0x01, 0x8B},
    {"WQULearnRemoteRight", "Key_RIGHT", 0x01, 0x8A},
    {"WQULearnRemotePlay_Select", "Key_SELECT", 0x01, 0x89},
    {"WQULearnRemoteMenu", "Key_MENU", 0x01, 0x86},
    {"WQULearnRemotePlay", "Key_PLAY", 0x0C, 0xB0},
    {"WQULearnRemotePause", "Key_PAUSE", 0x0C, 0xB1},
    {"WQULearnRemoteStop", "Key_STOP", 0x0C, 0xB7},
    {"WQULearnRemoteFastRewind", "Key_REW", 0x0C, 0xB4},
    {"WQULearnRemoteFastForward", "Key_FORW", 0x0C, 0xB3},
    {"WQULearnRemotePreviousChapter", "Key_PREVCH", 0x0C, 0xB6},
    {"WQULearnRemoteNextChapter", "Key_NEXTCH", 0x0C, 0xB5},
    {"WQULearnRemoteSkipBack", "Key_SKIPBACK", 0x0C, 0xC7},
    {"WQULearnRemoteSkipAhead", "Key_SKIPFORW", 0x0C, 0xC6},
};

KRXHIDSystemClientInterface* receiver() { return KRXHIDSystemClientInterface::shared(); }

std::string filled(const char* key, const std::string& value) {
    return pf::format(SettingsLocalizedString(key), value);
}

void removeFromStack(GXController& controller) {
    if (GXControllerStack* stack = controller.stack()) stack->removeController(pf::Ref<GXController>(&controller));
}

}  // namespace

const SettingsRemoteLearningController::Button& SettingsRemoteLearningController::button(int32_t index) {
    return kButtons[index];
}

SettingsRemoteLearningController::SettingsRemoteLearningController()
    : _view(pf::make<SettingsRemoteLearningView>()) {
    _view->setTitle(SettingsLocalizedString("WQULearnRemoteLearnRemote"));
    setView(_view);
}

SettingsRemoteLearningController::~SettingsRemoteLearningController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

SettingsRemoteLearningView* SettingsRemoteLearningController::learningView() const { return _view.get(); }

void SettingsRemoteLearningController::setRemoteSetToEditForExtendedCodes(const pf::Value& remote, bool extended) {
    _remoteDictionary = remote;
    if (extended) {
        _currentLearningButton = _firstLearningButton = kFirstExtendedButton;
        _lastLearningButton = kLastExtendedButton;
        _editingExtendedCodes = true;
    } else {
        _currentLearningButton = _firstLearningButton = 0;
        _lastLearningButton = kLastBasicButton;
        _reRecordingBasicButtons = true;
    }
}

void SettingsRemoteLearningController::wasPushed() {
    GXViewController::wasPushed();
    if (!_observing) {
        _observing = true;
        auto center = pf::NotificationCenter::defaultCenter();
        using C = SettingsRemoteLearningController;
        center->addObserverSelectorNameObject(this, &C::_process3rdPartyProgress,
                                              KRXHIDSystemClientNotification_3rdPartyProgress, nullptr);
        center->addObserverSelectorNameObject(this, &C::_process3rdPartyCaptureDone,
                                              KRXHIDSystemClientNotification_3rdPartyCaptureDone, nullptr);
        center->addObserverSelectorNameObject(this, &C::_process3rdPartySuccess,
                                              KRXHIDSystemClientNotification_3rdPartyCaptureSuccess, nullptr);
        center->addObserverSelectorNameObject(this, &C::_process3rdPartyDuplicate,
                                              KRXHIDSystemClientNotification_3rdPartyDuplicate, nullptr);
        center->addObserverSelectorNameObject(this, &C::_process3rdPartyError,
                                              KRXHIDSystemClientNotification_3rdPartyError, nullptr);
    }
    if (auto* client = receiver()) client->resetLearningRemote();
    _startLearningCurrentButton();
}

void SettingsRemoteLearningController::wasPopped() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _observing = false;
    _view->setInactivityMessage("", 0);
    if (auto* client = receiver()) client->resetLearningRemote();
    GXViewController::wasPopped();
}

void SettingsRemoteLearningController::wasExhumed() {
    GXViewController::wasExhumed();
    if (_showingBasicSetupCompleteMessage) {
        // The completion dialog went with Menu: the run is over, so this screen goes too.
        pf::Weak<SettingsRemoteLearningController> weakThis(this);
        pf::RunLoop::current()->perform([weakThis] {
            if (auto strong = weakThis.strongRef()) strong->_removeSelf();
        });
        return;
    }
    if (_showingButtonExistsMessage) {
        // The already-used dialog went with Menu after the receiver was told to cancel: nothing
        // is being learned, so the same button is asked for again.
        _showingButtonExistsMessage = false;
        _startLearningCurrentButton();
    }
}

bool SettingsRemoteLearningController::gxEventAction(GXEvent& event) {
    if (GXViewController::gxEventAction(event)) return true;
    if (!_editingExtendedCodes || event.value() != 1) return false;
    switch (event.remoteAction()) {
    case kGXRemoteLeftButton:
    case kGXRemoteTouchLeft:
        return _goToPreviousLearningButton();
    case kGXRemoteRightButton:
    case kGXRemoteTouchRight:
        _advanceToNextLearningButton();
        return true;
    default:
        return false;
    }
    return false;
}

std::string SettingsRemoteLearningController::accessibilityLabel() const {
    return GXAXJoinLabels(_view->title(), _view->prompt(), _view->subPrompt(), _view->bottomPrompt());
}

void SettingsRemoteLearningController::_removeSelf() { removeFromStack(*this); }

// Learning

void SettingsRemoteLearningController::_startLearningCurrentButton() {
    const Button& current = button(_currentLearningButton);
    const std::string name = SettingsLocalizedString(current.nameKey);
    _view->setPrompt(filled("WQULearnRemotePressHoldButton", name));
    _view->setSubPrompt(filled("WQULearnRemoteHoldButton", name));
    _view->setButtonImage(
        KRXResourceImageProxy::imageProxyWithImageNameImageType(current.picture, "png")->imageForImageSize(GXImageSize(0)));
    _view->setBottomPrompt(
        SettingsLocalizedString(_editingExtendedCodes ? "WQULearnRemoteCancelSetupSkip" : "WQULearnRemoteCancelSetup"));
    _view->setInactivityMessage(SettingsLocalizedString("WQULearnRemoteNoSignalMessage"), kInactivityTimeout);
    _view->showProgress(true);
    _view->setProgressPercentage(0);
    GXAXPostFocusContextChange(this);
    if (auto* client = receiver())
        client->startLearningUsagePageUsageCodeForRemoteUUID(current.usagePage, current.usage,
                                                             _remoteDictionary["uuid"].stringValue());
}

void SettingsRemoteLearningController::_advanceToNextLearningButton() {
    if (_currentLearningButton < _lastLearningButton) {
        ++_currentLearningButton;
        _startLearningCurrentButton();
        return;
    }
    if (!_editingExtendedCodes && !_reRecordingBasicButtons) {
        _nameCustomRemoteSet();
        return;
    }
    _removeSelf();
}

bool SettingsRemoteLearningController::_goToPreviousLearningButton() {
    if (_currentLearningButton <= _firstLearningButton) return false;
    --_currentLearningButton;
    _startLearningCurrentButton();
    return true;
}

void SettingsRemoteLearningController::_beginExtendedRemoteSetup() {
    if (_remoteDictionary.isNull()) return;
    _editingExtendedCodes = true;
    _currentLearningButton = _firstLearningButton = kFirstExtendedButton;
    _lastLearningButton = kLastExtendedButton;
    _startLearningCurrentButton();
}

void SettingsRemoteLearningController::_process3rdPartyProgress(pf::Notification* notification) {
    const double value = notification->userInfo()["progress"].doubleValue();
    if (GXAXIsScreenReaderEnabled()) {
        if (value >= 1)
            GXSayline::shared()->speakString(GXLocalizedStringManager::accessibilityLocalizedStringForKey("DoneLeaning"));
        else if (_view->progressPercentage() == 0)
            GXSayline::shared()->speakString(GXLocalizedStringManager::accessibilityLocalizedStringForKey("Learning"));
    }
    _view->setProgressPercentage(value);
}

void SettingsRemoteLearningController::_process3rdPartyCaptureDone(pf::Notification*) {
    _view->setProgressPercentage(1.0);
    GXSoundHandler::playSound(kCaptureDoneSound);
    const std::string name = SettingsLocalizedString(button(_currentLearningButton).nameKey);
    _view->setPrompt(filled("WQULearnRemoteLearnSuccess", name));
    _view->setSubPrompt(SettingsLocalizedString("WQULearnRemoteReleaseButton"));
}

void SettingsRemoteLearningController::_process3rdPartySuccess(pf::Notification*) {
    pf::Ref<SettingsRemoteLearningController> protectedThis(this);
    if (auto* client = receiver()) client->saveLearning();
    _advanceToNextLearningButton();
}

void SettingsRemoteLearningController::_process3rdPartyDuplicate(pf::Notification*) {
    if (auto* client = receiver()) client->cancelLearning();
    _showButtonExistsMessage();
}

void SettingsRemoteLearningController::_process3rdPartyError(pf::Notification* notification) {
    auto error = notification->userInfo()["error"].objectValueAs<pf::Error>();
    // A wait cut short is one this screen replaced (a new request or a reset ends the old wait):
    // asking again would cut short the request just made, without end.
    if (error && error->domain() == pf::PFOSStatusErrorDomain &&
        (error->code() == kReceiverStillListening || error->code() == pf::kIRLearningCancelledStatus))
        return;
    _startLearningCurrentButton();
}

// Dialogs

void SettingsRemoteLearningController::_showButtonExistsMessage() {
    auto dialog = pf::make<GXOptionDialog>();
    dialog->setTitle(SettingsLocalizedString("WQULearnRemoteAlreadyUsedTitle"));
    dialog->setPrimaryInfoText(SettingsLocalizedString("WQULearnRemoteAlreadyUsed"));
    dialog->setIconHorizontalOffsetKerningFactor(GXThemeInfo::sharedTheme()->errorIcon(), 0, 0.05f);
    dialog->setHeaderWidthFactor(2.0f);
    dialog->addOptionText(SettingsLocalizedString("WQULearnRemoteAlreadyUsedTryAgain"));
    dialog->addOptionText(SettingsLocalizedString("WQULearnRemoteOptionCancel"));
    dialog->setActionSelectorTarget(&SettingsRemoteLearningController::_buttonExistsOptionSelected, this);
    _showingButtonExistsMessage = true;
    if (stack()) stack()->pushController(dialog);
}

void SettingsRemoteLearningController::_buttonExistsOptionSelected(GXOptionDialog& dialog) {
    pf::Ref<SettingsRemoteLearningController> protectedThis(this);
    _showingButtonExistsMessage = false;
    const int64_t index = dialog.selectedIndex();
    removeFromStack(dialog);
    if (index == 0)
        _startLearningCurrentButton();
    else
        _removeSelf();
}

std::optional<std::string> SettingsRemoteLearningController::runRemoteNameDialog(const std::string& initialText) {
    auto dialog = GXTextEntryDialog::initWithTextEntryStyle(kRemoteNameEntryStyle);
    dialog->setTitle(SettingsLocalizedString("WQULearnRemoteNameCustomRemote"));
    dialog->setPrimaryInfoText(std::string());
    dialog->setTextEntryTextFieldLabel(SettingsLocalizedString("WQULearnRemoteNameHeader"));
    dialog->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    dialog->setTextEntryHistoryClientTextEntryBehavior(std::string(kSettingsTextEntryHistoryClient),
                                                       std::string(kSettingsLearnRemoteNameBehavior));
    dialog->setDisplayTextEntryHistory(true);
    dialog->setInitialTextEntryText(initialText);
    (void)dialog->setFocusToGlyphNamed("Clear");
    return dialog->runModal();
}

pf::Value SettingsRemoteLearningController::_dictionaryForRemoteWithName(const std::string& name) const {
    auto* client = receiver();
    if (!client) return {};
    const pf::Value remotes = client->remotes();
    for (size_t i = 0; i < remotes.count(); ++i)
        if (remotes[i]["name"].isString() && remotes[i]["name"].stringValue() == name) return remotes[i];
    return {};
}

pf::Value SettingsRemoteLearningController::_dictionaryForRemoteWithUUID(const std::string& uuid) const {
    auto* client = receiver();
    if (!client) return {};
    const pf::Value remotes = client->remotes();
    for (size_t i = 0; i < remotes.count(); ++i)
        if (remotes[i]["uuid"].isString() && remotes[i]["uuid"].stringValue() == uuid) return remotes[i];
    return {};
}

std::string SettingsRemoteLearningController::_defaultCustomName() const {
    const std::string base = SettingsLocalizedString("WQULearnRemoteNameCustomTextFill");
    std::string name = base;
    for (int number = 2; !_dictionaryForRemoteWithName(name).isNull(); ++number) name = pf::format("%@ %d", base, number);
    return name;
}

void SettingsRemoteLearningController::_nameCustomRemoteSet() {
    pf::Ref<SettingsRemoteLearningController> protectedThis(this);
    auto* client = receiver();
    if (!client) return _removeSelf();
    const std::string defaultName = _defaultCustomName();
    // Committed under the default name first, so that a remote exists to name; its uuid is kept
    // so that a cancelled name removes exactly this remote.
    client->setNameOfRemote(defaultName, pf::Value::dictionary({}));
    std::optional<std::string> uuid = client->commitLearningRemote();
    _remoteDictionary = uuid ? _dictionaryForRemoteWithUUID(*uuid) : _dictionaryForRemoteWithName(defaultName);
    if (uuid && _remoteDictionary.isNull()) _remoteDictionary = pf::Value::dictionary({{"uuid", *uuid}, {"name", defaultName}});

    auto backdrop = pf::make<GXController>();
    backdrop->setBackgroundColor(pf::Ref<PFColor>(GXColorBlack()));
    if (stack()) stack()->pushController(backdrop);

    std::optional<std::string> name = runRemoteNameDialog(defaultName);
    if (name && !name->empty() && !_remoteDictionary.isNull()) {
        client->setNameOfRemote(*name, _remoteDictionary);
        pf::Value renamed = _dictionaryForRemoteWithUUID(_remoteDictionary["uuid"].stringValue());
        if (!renamed.isNull()) _remoteDictionary = renamed;
        GXUsageReporter::incrementScalarKey("com.zelto.vimmera.remote.thirdparty.paired");
        removeFromStack(*backdrop);
        _showBasicCompleteMessage();
        return;
    }
    if (!_remoteDictionary.isNull()) client->deleteRemote(_remoteDictionary);
    _remoteDictionary = pf::Value();
    removeFromStack(*backdrop);
    _removeSelf();
}

void SettingsRemoteLearningController::_showBasicCompleteMessage() {
    auto dialog = pf::make<GXOptionDialog>();
    dialog->setTitle(SettingsLocalizedString("WQULearnRemoteBasicComplete"));
    dialog->setHeaderWidthFactor(2.0f);
    const std::string name = _remoteDictionary["name"].stringValue();
    // The receiver may fill in more buttons than the six learned, from a known remote's set.
    if (_remoteDictionary["buttons"].count() > kBasicButtonCount) {
        dialog->setPrimaryInfoText(filled("WQULearnRemotePresetCompleteSubText", name));
        dialog->addOptionText(SettingsLocalizedString("WQULearnRemoteOptionOk"));
    } else {
        dialog->setPrimaryInfoText(filled("WQULearnRemoteBasicCompleteSubText", name));
        dialog->addOptionText(SettingsLocalizedString("WQULearnRemoteOptionOk"));
        dialog->addOptionText(SettingsLocalizedString("WQULearnRemoteExtendedSetup"));
    }
    dialog->setActionSelectorTarget(&SettingsRemoteLearningController::_showBasicCompleteMessageOptionSelected, this);
    _showingBasicSetupCompleteMessage = true;
    if (stack()) stack()->pushController(dialog);
}

void SettingsRemoteLearningController::_showBasicCompleteMessageOptionSelected(GXOptionDialog& dialog) {
    pf::Ref<SettingsRemoteLearningController> protectedThis(this);
    _showingBasicSetupCompleteMessage = false;
    if (dialog.selectedIndex() == 1) {
        _beginExtendedRemoteSetup();
        removeFromStack(dialog);
        return;
    }
    removeFromStack(dialog);
    _removeSelf();
}
