#include "apps/settings/SettingsOlventCRDModeController.h"

#include "apps/settings/SettingsChooseSinglePhotoController.h"
#include "apps/settings/SettingsOlventCRDModePreviewView.h"
#include "apps/settings/SettingsScreens.h"
#include "apps/settings/SettingsStrings.h"
#include "media/images/GXImageManager.h"
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "platform/base/UUID.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/PFColor.h"
#include "platform/services/KRXImage.h"
#include "platform/services/KRXLog.h"
#include "receiver/KRXOlventCRDModeBackgroundFile.h"
#include "receiver/KRXOlventCRDModeShroudController.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXTextWithSpinnerController.h"
#include "ui/controls/GXAlertController.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMediaMenuView.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuItemAccessories.h"
#include "ui/textentry/GXTextEntryDialog.h"
#include "ui/textentry/GXTextEntryHistory.h"

#include <mutex>

namespace {

constexpr int32_t kModeSection = 0;
constexpr int32_t kBackgroundSection = 1;
constexpr int32_t kEnabledRow = 0;
constexpr int32_t kPreviewRow = 1;
constexpr int32_t kMessageRow = 2;
constexpr int32_t kNoBackgroundRow = 0;
constexpr int32_t kPhotoRow = 1;
constexpr int32_t kNamesEntryStyle = 5;
constexpr int32_t kFailureAlertType = 2;
constexpr int64_t kNeverTimeout = -1;
constexpr const char* kBackgroundNotification = "CRDMode.Background";
constexpr const char* kLogComponent = kKRXSystemLog;

KRXSettingsFacade& facade() { return *KRXSettingsFacade::sharedInstance(); }
std::string text(const char* key) { return SettingsLocalizedString(key); }

bool modeIsOn() { return facade().olventCRDModeType() == 1; }

// A stored path counts only when it names the background file; any other counts as none.
bool hasBackground() {
    using State = KRXOlventCRDModeBackgroundFile::State;
    const State state = KRXOlventCRDModeBackgroundFile::stateOfStoredPath(facade().olventCRDModeBackgroundItem());
    return state == State::present || state == State::missing;
}

const char* enabledFocusKey() {
    const bool noSaver = facade().screenSaverTimeout() == kNeverTimeout;
    if (modeIsOn())
        return noSaver ? "OlventCRDModeEnabledNoSaverInstructionalText" : "OlventCRDModeEnabledWithSaverInstructionalText";
    return noSaver ? "OlventCRDModeDisabledNoSaverInstructionalText" : "OlventCRDModeDisabledWithSaverInstructionalText";
}

}  // namespace

void SettingsOlventCRDModeController::registerScreen() {
    SettingsScreens::registerScreen(kClassName, [] { return pf::Ref<GXController>(pf::make<SettingsOlventCRDModeController>()); });
}

void SettingsOlventCRDModeController::initialize() {
    static std::once_flag once;
    std::call_once(once, [] {
        // No limit of its own: the history keeps its usual number of texts.
        GXTextEntryHistory::sharedInstance()->registerClient(kHistoryClient, {kHistoryBehavior}, std::nullopt);
    });
}

SettingsOlventCRDModeController::SettingsOlventCRDModeController() {
    initialize();
    addLabel(kLabel);
    _menuView = pf::make<GXMediaMenuView>();
    _menuView->setTitle(text("OlventCRDModeTitle"));
    pf::Ref<SettingsOlventCRDModeController> self(this);
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    _preview = pf::make<SettingsOlventCRDModePreviewView>();
    _menuView->setPreview(_preview);
    setView(_menuView);
    pf::NotificationCenter::defaultCenter()->addObserverSelectorNameObject(
        this, &SettingsOlventCRDModeController::_CRDBackgroundPreferenceChanged, kBackgroundNotification, nullptr);
}

SettingsOlventCRDModeController::~SettingsOlventCRDModeController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (_menuView) {
        _menuView->list()->setDataSource(nullptr);
        _menuView->list()->setDelegate(nullptr);
    }
}

std::string SettingsOlventCRDModeController::accessibilityLabel() const {
    return _menuView ? _menuView->accessibilityLabel() : GXViewController::accessibilityLabel();
}

void SettingsOlventCRDModeController::_reload() {
    if (_menuView) _menuView->list()->reload();
}

void SettingsOlventCRDModeController::_CRDBackgroundPreferenceChanged(pf::Notification*) { _reload(); }

// MARK: The list

std::optional<int32_t> SettingsOlventCRDModeController::numberOfSectionsInList(GXListView&) { return 2; }

std::optional<int32_t> SettingsOlventCRDModeController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    if (section == kModeSection) return 3;
    if (section == kBackgroundSection) return 2;
    return 0;
}

std::optional<pf::Ref<GXControl>> SettingsOlventCRDModeController::listSectionHeaderForSection(GXListView&,
                                                                                             int32_t section) {
    if (section != kBackgroundSection) return std::nullopt;
    auto divider = pf::make<GXHorizontalDividerControl>();
    divider->setDrawsLine(true);
    divider->setLabel(text("OlventCRDModeCustomBackgroundDividerLabel"));
    return pf::Ref<GXControl>(divider);
}

std::optional<pf::Ref<GXControl>> SettingsOlventCRDModeController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                               const pf::IndexPath& path) {
    auto item = GXMenuItem::control();
    if (path.section() == kModeSection) {
        switch (path.row()) {
        case kEnabledRow:
            item->setText(text("OlventCRDModeTitle"));
            item->setRightJustifiedText(GXLocalizedString(modeIsOn() ? "On" : "Off"));
            break;
        case kPreviewRow: item->setText(text("OlventCRDModePreviewItem")); break;
        case kMessageRow:
            item->setText(text("OlventCRDModeCustomMessageItem"));
            item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
            break;
        default: return std::nullopt;
        }
        return pf::Ref<GXControl>(item);
    }
    if (path.section() != kBackgroundSection) return std::nullopt;
    const bool background = hasBackground();
    switch (path.row()) {
    case kNoBackgroundRow:
        item->setText(text("OlventCRDModeCustomBackgroundDefaultItem"));
        if (!background) item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
        break;
    case kPhotoRow:
        item->setText(text("OlventCRDModeCustomBackgroundChoosePhotoItem"));
        if (background) item->addAccessoryOfType(kGXMenuItemAccessoryCheckMark);
        item->addAccessoryOfType(kGXMenuItemAccessoryMenuArrow);
        break;
    default: return std::nullopt;
    }
    return pf::Ref<GXControl>(item);
}

bool SettingsOlventCRDModeController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    std::optional<std::string> focusText;
    if (path && path->section() == kModeSection) {
        if (path->row() == kEnabledRow) focusText = text(enabledFocusKey());
        else if (path->row() == kMessageRow) focusText = text("OlventCRDModeCustomMessageInstructionalText");
    } else if (path && path->section() == kBackgroundSection) {
        focusText = text(path->row() == kNoBackgroundRow ? "OlventCRDModeBackgroundNoneInstructionalText"
                                                         : "OlventCRDModeBackgroundPhotoInstructionalText");
    }
    _preview->setInstructionTextWithAttributes(focusText, GXThemeInfo::sharedTheme()->promptTextAttributes());
    return true;
}

bool SettingsOlventCRDModeController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path) return false;
    pf::Ref<SettingsOlventCRDModeController> protectedThis(this);
    GXControllerStack* stack = this->stack();
    if (path->section() == kModeSection) {
        switch (path->row()) {
        case kEnabledRow: facade().setOlventCRDModeType(modeIsOn() ? 0 : 1); break;
        case kPreviewRow:
            if (stack) stack->pushController(pf::make<KRXOlventCRDModeShroudController>());
            break;
        case kMessageRow: _enterCustomMessage(); break;
        default: return false;
        }
    } else if (path->section() == kBackgroundSection) {
        switch (path->row()) {
        case kNoBackgroundRow:
            // The file stays: only the setting goes.
            facade().setOlventCRDModeBackgroundItem(std::string());
            break;
        case kPhotoRow: {
            auto chooser = pf::make<SettingsChooseSinglePhotoController>();
            pf::Weak<SettingsOlventCRDModeController> weak(this);
            chooser->setSelectionBlock([weak](pf::IRef<GXImageProxy> proxy) {
                if (auto self = weak.strongRef()) self->selectedBackgroundImageProxy(std::move(proxy));
            });
            if (stack) stack->pushController(chooser);
            break;
        }
        default: return false;
        }
    } else {
        return false;
    }
    _reload();
    return true;
}

// MARK: The custom message

void SettingsOlventCRDModeController::_enterCustomMessage() {
    auto dialog = GXTextEntryDialog::initWithTextEntryStyle(kNamesEntryStyle);
    dialog->setOpaque(true);
    dialog->setBackgroundColor(PFColor::colorWithRGBA(0, 0, 0, 1));
    const std::optional<std::string> message = facade().olventCRDModeCustomMessage();
    if (message && !message->empty()) {
        dialog->setInitialTextEntryText(*message);
        dialog->setFocusToGlyphNamed("Clear");
    }
    dialog->setTitle(text("OlventCRDModeTitle"));
    dialog->setSupplementaryText(text("OlventCRDModeCustomMessagePrompt"));
    dialog->setTextEntryTextFieldLabel(text("OlventCRDModeCustomMessageLabel"));
    dialog->setTextEntryHistoryClientTextEntryBehavior(std::string(kHistoryClient), std::string(kHistoryBehavior));
    dialog->displayTextEntryHistoryForClientsTextEntryBehaviors({kHistoryClient}, {"allTextEntryBehaviors"});
    pf::Ref<SettingsOlventCRDModeController> protectedThis(this);
    const std::optional<std::string> entered = dialog->runModal();
    // Menu leaves the message as it was; an empty one clears it.
    if (entered) facade().setOlventCRDModeCustomMessage(*entered);
    _reload();
}

// MARK: The background photo

void SettingsOlventCRDModeController::selectedBackgroundImageProxy(pf::IRef<GXImageProxy> proxy) {
    if (!proxy) return;
    pf::Ref<SettingsOlventCRDModeController> protectedThis(this);
    _stopObservingImage();
    _removeSpinner();
    GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
    auto spinner = pf::make<GXTextWithSpinnerController>("", text("OlventCRDModeLoadingPhotoText"));
    spinner->addLabel(kSpinnerLabel);
    _spinner = pf::Weak<GXController>(spinner.get());
    if (stack) stack->pushController(spinner);

    _backgroundImageProxy = proxy;
    _pendingImageID = proxy->imageIDForImageSize(GXImageSizeLarge);
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &SettingsOlventCRDModeController::_imageLoadSucceeded, GXImageUpdated, nullptr);
    center->addObserverSelectorNameObject(this, &SettingsOlventCRDModeController::_imageLoadFailed, GXImageNotAvailable, nullptr);
    _observingImage = true;

    if (pf::Ref<KRXImage> image = proxy->imageForImageSize(GXImageSizeLarge)) {
        _removeSpinner();
        _stopObservingImage();
        _successfullySelectedImage(image);
        return;
    }
    // A photo without an id would be waited for for ever: it cannot be had.
    if (!_pendingImageID) {
        _imageLoadFailed(nullptr);
    }
}

void SettingsOlventCRDModeController::_stopObservingImage() {
    if (!_observingImage) return;
    _observingImage = false;
    auto center = pf::NotificationCenter::defaultCenter();
    center->removeObserverNameObject(this, GXImageUpdated, nullptr);
    center->removeObserverNameObject(this, GXImageNotAvailable, nullptr);
}

void SettingsOlventCRDModeController::_removeSpinner() {
    pf::Ref<GXController> spinner = _spinner.strongRef();
    _spinner = nullptr;
    if (!spinner) return;
    if (GXControllerStack* stack = spinner->stack()) stack->removeController(spinner);
}

void SettingsOlventCRDModeController::_forgetPendingImage() {
    _backgroundImageProxy = nullptr;
    _pendingImageID.reset();
}

void SettingsOlventCRDModeController::_imageLoadSucceeded(pf::Notification* notification) {
    if (!notification || !_pendingImageID) return;
    const pf::Value& info = notification->userInfo();
    if (!info[GXImageIDKey].isString() || info[GXImageIDKey].stringValue() != *_pendingImageID) return;
    pf::Ref<KRXImage> image = info[GXImageKey].objectValueAs<KRXImage>();
    if (!image) return _imageLoadFailed(nullptr);
    pf::Ref<SettingsOlventCRDModeController> protectedThis(this);
    _removeSpinner();
    _stopObservingImage();
    _successfullySelectedImage(image);
}

void SettingsOlventCRDModeController::_imageLoadFailed(pf::Notification* notification) {
    if (notification) {
        auto* failed = dynamic_cast<GXImageIDObject*>(notification->object());
        if (!failed || !_pendingImageID || failed->imageID() != *_pendingImageID) return;
    }
    pf::Ref<SettingsOlventCRDModeController> protectedThis(this);
    _removeSpinner();
    _stopObservingImage();
    if (GXControllerStack* stack = this->stack()) stack->popToController(pf::Ref<GXController>(this));
    _forgetPendingImage();
    pf::RunLoop::performOnMainThread([] {
        GXControllerStack* stack = GXApplicationStackManager::sharedInstance()->stack();
        if (!stack) return;
        stack->pushController(GXAlertController::alertOfTypeTitledPrimaryTextSecondaryText(
            kFailureAlertType, text("OlventCRDModeCustomBackgroundChoosePhotoTitle"), text("OlventCRDModeFailedPhotoLoadText"), ""));
    });
}

void SettingsOlventCRDModeController::_successfullySelectedImage(const pf::Ref<KRXImage>& image) {
    pf::Ref<SettingsOlventCRDModeController> protectedThis(this);
    pf::Ref<GXImageManager> images = GXImageManager::generalPurposeManager();
    const std::string name = pf::UUID::random().UUIDString();
    images->writeImage(image, name, false);
    const std::optional<std::string> cached = images->cachedPathForImageID(name);
    const std::optional<std::string> previous = facade().olventCRDModeBackgroundItem();
    _forgetPendingImage();

    // The new file takes its place whole before the setting names it; the old one goes last, so a
    // failure leaves the background as it was.
    pf::Ref<pf::Error> error;
    const std::string destination =
        cached ? KRXOlventCRDModeBackgroundFile::installCopyOf(*cached, &error) : std::string();
    if (destination.empty()) {
        _KRXLog(3, kLogComponent, "Failed to copy CRD background image %@: %@", cached.value_or(name),
                error ? error->description() : std::string("no cached file"));
        return;
    }
    facade().setOlventCRDModeBackgroundItem(destination);
    std::string previousPath;
    if (KRXOlventCRDModeBackgroundFile::stateOfStoredPath(previous, &previousPath) ==
            KRXOlventCRDModeBackgroundFile::State::present &&
        previousPath != destination)
        (void)KRXOlventCRDModeBackgroundFile::removeStoredFile(previous);  // a stale file costs only space
    if (GXControllerStack* stack = this->stack()) stack->popToController(pf::Ref<GXController>(this));
    _reload();
}
