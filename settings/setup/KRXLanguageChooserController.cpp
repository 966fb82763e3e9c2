/*
 * Lists the system languages, stores the chosen one behind a wait screen and, in the set-up
 * layout, shows a prompt that changes with the focused row. The constructor gathers the keys once
 * and orders them by a resource file if that can be read; the rows of the list callbacks index
 * that vector. Focus picks the localization the prompt is drawn from, and selection starts the
 * timer that sets the language. Push and pop bound the life of the Bluetooth peripheral manager.
 * Play/Pause presses are counted on their way through the event handler to switch speech on.
 */
#include "settings/setup/KRXLanguageChooserController.h"

#include "platform/base/Error.h"
#include "platform/base/Format.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Timer.h"
#include "platform/services/Internationalization.h"
#include "platform/services/KRXDevice.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXNormalization.h"
#include "platform/services/SystemApplicationService.h"
#include "settings/store/KRXSettingsFacade.h"
#include "ui/core/accessibility/GXAXJoinLabels.h"
#include "ui/core/accessibility/GXSayline.h"
#include "ui/controls/GXDecorativeControls.h"
#include "ui/controls/GXTextControl.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/controllers/GXTextWithSpinnerController.h"
#include "ui/core/events/GXEvent.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXStringsTable.h"
#include "ui/core/theme/GXColors.h"
#include "ui/core/theme/GXTextAttributes.h"
#include "platform/services/KRXImage.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuView.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* kEnglish = "English";
constexpr const char* kDisclaimerKey = "LanguageSetUpPromptDisclaimer";
constexpr int32_t kPressValue = 1;

// A row that the screen reader reads in its own language.
class LanguageMenuItem final : public GXMenuItem {
public:
    explicit LanguageMenuItem(std::string language) : _language(std::move(language)) {
        setAccessibilityOutputsLanguageNameIfCannotSpeakLanguage(true);
    }
    std::string accessibilityLanguage() const override { return _language; }

private:
    ~LanguageMenuItem() override = default;
    std::string _language;
};

// The "Localizable" table of one localization of the primary bundle (its folder named by the
// key or by the language's code); empty when there is none.
pf::Value localizableTableFor(const std::string& key) {
    pf::Ref<pf::Bundle> bundle = primaryResourceBundle();
    if (!bundle) return pf::Value::dictionary();
    // The folder named by the key is tried first. A file that is missing or does not read as a
    // dictionary passes the search on to the canonical code.
    for (const std::string& localization : {key, pf::canonicalLanguageIdentifier(key)}) {
        std::string path = bundle->pathForResourceOfTypeInDirectoryForLocalization("Localizable", "strings", "", localization);
        if (path.empty()) continue;
        pf::Value table = GXReadStringsTableAtPath(path, nullptr);
        if (table.isDictionary()) return table;
    }
    return pf::Value::dictionary();
}

pf::Value promptAttributes() { return GXTextAttributesForFontStyle(22, 1, GXColorGray68(), 2, 1); }
pf::Value disclaimerAttributes() { return GXTextAttributesForFontStyle(18, 1, GXColorGray40(), 2, 1); }

}  // namespace

pf::Ref<KRXLanguageChooserController> KRXLanguageChooserController::controlOOB() { return initWithOOBLayout(true); }

pf::Ref<KRXLanguageChooserController> KRXLanguageChooserController::initWithOOBLayout(bool oob) {
    return pf::make<KRXLanguageChooserController>(oob);
}

KRXLanguageChooserController::KRXLanguageChooserController(bool oob) : _isOOB(oob) {
    _menuView = GXMenuView::menuViewWithListAlignment(1);
    auto view = GXControl::control();
    view->setAcceptsFocus(true);
    view->addSubview(_menuView);
    // Only this layout creates the prompt, disclaimer and divider. In the other one they stay
    // null, so each method that uses them has to check _isOOB first.
    if (_isOOB) {
        auto theme = GXThemeInfo::sharedTheme();
        _menuView->setTitleImageWithVerticalOffset(theme->vimmeraIconOOB(), theme->vimmeraIconOOBVerticalOffset());
        _menuView->setVerticalSpacer(theme->verticalSpacingOOB());
        _setupPrompt = GXTextControl::textControl();
        _setupPromptDisclaimer = GXTextControl::textControl();
        _setupPromptDivider = pf::make<GXHorizontalDividerControl>();
        _setupPromptDivider->setHeightStyle(1);
        view->addSubview(_setupPrompt);
        view->addSubview(_setupPromptDisclaimer);
        view->addSubview(_setupPromptDivider);
        // The first texts come from the running language; focusing a row replaces them through
        // redrawPrompt().
        _setupPrompt->setTextWithAttributes(GXLocalizedString(promptKey()), promptAttributes());
        _setupPromptDisclaimer->setTextWithAttributes(showsDisclaimer() ? GXLocalizedString(kDisclaimerKey) : "",
                                                      disclaimerAttributes());
    } else {
        _menuView->setTitle(GXLocalizedString("SettingLanguage"));
    }
    pf::Ref<KRXLanguageChooserController> self(this);
    list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    _languageKeysAndPrompts = pf::systemLanguageKeysAndDisplayNames();
    // Has to follow the line above: the keys are derived from the map, which later also supplies
    // each row's name.
    _languageKeys = collectLanguageKeys(_languageKeysAndPrompts, readSortOrder());
    view->setDefaultFocus(_menuView.get());
    setView(view);
}

KRXLanguageChooserController::~KRXLanguageChooserController() {
    // Clears both links so that the list cannot call into a destroyed controller if the menu view
    // outlives it.
    if (_menuView && _menuView->list()) {
        _menuView->list()->setDataSource(nullptr);
        _menuView->list()->setDelegate(nullptr);
    }
}

GXListView* KRXLanguageChooserController::list() const { return _menuView->list(); }

std::optional<std::vector<std::string>> KRXLanguageChooserController::readSortOrder() {
    pf::Ref<pf::Bundle> bundle = primaryResourceBundle();
    std::string path = bundle ? bundle->pathForResourceOfType(kKRXLanguageChooserSortOrderResource, "plist") : "";
    // A missing bundle and a missing file both end here without a log entry; only a file that is
    // there but unreadable or wrongly shaped is logged below.
    if (path.empty()) return std::nullopt;
    pf::Ref<pf::Error> error;
    pf::Value data = pf::propertyListWithContentsOfFile(path, &error);
    if (error || !data.isDictionary() || !data[kKRXLanguageChooserSortedKeysKey].isArray()) {
        _KRXLog(3, kKRXSystemLog, "Language Chooser Controller: Unable to read language sorting data file.");
        return std::nullopt;
    }
    std::vector<std::string> order;
    // Entries that are not strings are skipped. An empty array still gives an order, one in which
    // all keys tie and the list stays as it was.
    for (const pf::Value& key : data[kKRXLanguageChooserSortedKeysKey].arrayValue())
        if (key.isString()) order.push_back(key.stringValue());
    return order;
}

std::vector<std::string> KRXLanguageChooserController::collectLanguageKeys(
    const std::map<std::string, std::string>& languages, const std::optional<std::vector<std::string>>& sortOrder) {
    // English is put in first even if the map lacks it or has no name for it, so the result is
    // never empty; the loop skips it to avoid a second row. The others follow in the map's key
    // order, without those whose name is empty.
    std::vector<std::string> keys{kEnglish};
    for (const auto& [key, name] : languages)
        if (key != kEnglish && !name.empty()) keys.push_back(key);
    if (!sortOrder) return keys;
    // A key's rank is its index in the order. With the order {Deutsch, English}, the keys English,
    // Deutsch, Suomi rank 1, 0 and 2, which gives Deutsch, English, Suomi.
    auto position = [&](const std::string& key) {
        auto found = std::find(sortOrder->begin(), sortOrder->end(), key);
        return size_t(found - sortOrder->begin());  // the end for a key the order does not name
    };
    // Keys the order does not name tie and keep their own order behind the named ones.
    std::stable_sort(keys.begin(), keys.end(),
                     [&](const std::string& a, const std::string& b) { return position(a) < position(b); });
    return keys;
}

// The prompt about automatic set-up needs both Bluetooth LE and the flag left off.
// showsDisclaimer() tests the same two conditions, so a change to one belongs in the other as
// well, or the prompt and its disclaimer no longer match.
std::string KRXLanguageChooserController::promptKey() const {
    if (!KRXDevice::supportsBluetoothLE()) return "SettingLanguageOOB";
    return _promptForAutomaticSetupDisabled ? "SettingLanguageOOB" : "LanguageSetUpPrompt";
}

bool KRXLanguageChooserController::showsDisclaimer() const {
    return KRXDevice::supportsBluetoothLE() && !_promptForAutomaticSetupDisabled;
}

void KRXLanguageChooserController::setPromptForAutomaticSetupDisabled(bool disabled) {
    _promptForAutomaticSetupDisabled = disabled;
    // The flag is stored in either layout, but only the set-up layout has a prompt to redraw.
    if (!_isOOB) return;
    redrawPrompt();
    setNeedsLayout();
}

// Only stores the key; the prompt changes when redrawPrompt() is called afterwards.
void KRXLanguageChooserController::setHighlightedLocalization(std::optional<std::string> localization) {
    _highlightedLocalization = std::move(localization);
}

void KRXLanguageChooserController::redrawPrompt() {
    if (!_isOOB) return;
    // Reads the table of the highlighted language rather than the running one, so that users see
    // the prompt in a language before they choose it. Without a highlight the table is empty and
    // the prompt falls back to the running language.
    pf::Value table = _highlightedLocalization ? localizableTableFor(*_highlightedLocalization) : pf::Value::dictionary();
    std::string key = promptKey();
    const pf::Value& prompt = table[key];
    _setupPrompt->setTextWithAttributes(prompt.isString() ? prompt.stringValue() : GXLocalizedString(key), promptAttributes());
    std::string disclaimer;
    if (showsDisclaimer()) {
        // Stricter than the prompt: if the highlighted language's table has no disclaimer, the
        // text stays empty instead of appearing in the running language.
        if (!_highlightedLocalization) disclaimer = GXLocalizedString(kDisclaimerKey);
        else if (table[kDisclaimerKey].isString()) disclaimer = table[kDisclaimerKey].stringValue();
    }
    _setupPromptDisclaimer->setTextWithAttributes(disclaimer, disclaimerAttributes());
}

std::optional<int32_t> KRXLanguageChooserController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return section == 0 ? int32_t(_languageKeys.size()) : 0;
}

std::optional<pf::Ref<GXControl>> KRXLanguageChooserController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                            const pf::IndexPath& path) {
    if (path.row() < 0 || size_t(path.row()) >= _languageKeys.size()) return std::nullopt;
    const std::string& key = _languageKeys[size_t(path.row())];
    // The spoken language is the canonical identifier, while the visible text is the name from the
    // map. The key stands in for a missing name, which can happen for the English row that
    // collectLanguageKeys() adds unconditionally.
    auto item = pf::make<LanguageMenuItem>(pf::canonicalLanguageIdentifier(key));
    auto name = _languageKeysAndPrompts.find(key);
    item->setTextWithAttributes(name != _languageKeysAndPrompts.end() ? name->second : key, item->centeredTextAttributes());
    return pf::Ref<GXControl>(item);
}

bool KRXLanguageChooserController::listDidFocusItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!_isOOB || !path || path->row() < 0 || size_t(path->row()) >= _languageKeys.size()) return false;
    const std::string& key = _languageKeys[size_t(path->row())];
    // The highlight has to be stored before the redraw, which reads it to choose the table.
    setHighlightedLocalization(key);
    redrawPrompt();
    _accessibilityLanguage = key;
    setNeedsLayout();
    return true;
}

bool KRXLanguageChooserController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || path->row() < 0 || size_t(path->row()) >= _languageKeys.size()) return false;
    chooseLanguage(_languageKeys[size_t(path->row())]);
    return true;
}

void KRXLanguageChooserController::chooseLanguage(const std::string& key) {
    auto name = _languageKeysAndPrompts.find(key);
    std::string shown = name != _languageKeysAndPrompts.end() ? name->second : key;
    auto wait = pf::make<GXTextWithSpinnerController>(GXLocalizedString("LanguagesWaitTitle"),
                                                      pf::format(GXLocalizedString("LanguagesWaitText"), shown));
    wait->setTitle(GXLocalizedString("LanguagesWaitTitle"));
    // Without a stack there is no wait screen, but the timer below still sets the language.
    if (GXControllerStack* stack = this->stack()) stack->pushController(wait);
    // Read now and captured by value, since the block holds no pointer to this controller. In the
    // set-up layout the language is set without a restart.
    bool restart = !_isOOB;
    // A second choice within the delay cancels the first, so the earlier language is not stored.
    if (_choiceTimer) _choiceTimer->invalidate();
    // The language is set even if this screen went meanwhile: the wait screen promised it.
    _choiceTimer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(kChoiceDelay, false, [key, restart](pf::Timer*) {
        pf::Ref<pf::Error> error;
        if (!pf::setSystemLanguage(pf::canonicalLanguageIdentifier(key), &error))
            _KRXLog(3, kKRXSystemLog, "Language Chooser Controller: cannot store the language %@ (%@)", key, error);
        // Does not depend on whether storing worked; a failure is only logged.
        if (restart) pf::SystemApplicationService::shutDown(true);
    });
}

// Three presses switch speech and the preference for video descriptions on, provided the third
// comes less than kGestureWindow after the first. gxEventAction() sets the count back to 0 when
// another button comes in between.
void KRXLanguageChooserController::countPlayPress() {
    double now = pf::Clock::currentUptime();
    // Holds the time of the first press of a run and is not moved by later ones, so the window
    // covers the run as a whole and not the gap between two presses.
    if (_playButtonPressCount == 0) _lastPlayButtonPress = now;
    ++_playButtonPressCount;
    double elapsed = now - _lastPlayButtonPress;
    // The count stays at 3 here, so a fourth press goes to the branch below and does not switch
    // everything on again.
    if (elapsed < kGestureWindow && _playButtonPressCount == 3) {
        if (GXSayline* sayline = GXSayline::shared()) sayline->setEnabled(true);
        KRXSettingsFacade::sharedInstance()->setPreferVideoDescriptions(true);
    } else if (elapsed >= kGestureWindow || _playButtonPressCount > 3) {
        // A press that comes too late, or a fourth one, ends the run without opening a new one:
        // the press after it counts as the first.
        _playButtonPressCount = 0;
    }
}

bool KRXLanguageChooserController::gxEventAction(GXEvent& event) {
    // Keeps the controller alive until the method returns, even if handling the event takes this
    // screen off its stack.
    pf::Ref<KRXLanguageChooserController> protectedThis(this);
    int32_t action = event.remoteAction();
    // Swallows Menu before anything else sees it, so it neither resets the count nor restarts the
    // greeting timer.
    if (!_canBePopped && action == kGXRemoteMenuButton) return true;
    if (_useSaylineGreeting) {
        if (action == kGXRemotePlayPauseButton) {
            // Only presses count: a release or a repeat of Play/Pause neither counts nor resets.
            if (event.value() == kPressValue) countPlayPress();
        } else {
            _playButtonPressCount = 0;
            // This button breaks a run of presses like the others, but does not restart the
            // greeting timer.
            if (action != kGXRemotePlayPauseSelectButton)
                pf::NotificationCenter::defaultCenter()->postNotificationNameObject(GXRestartSaylineGreetingTimerNotification,
                                                                                   nullptr);
        }
    }
    // Counted Play/Pause presses are passed on too; counting does not consume them.
    return GXViewController::gxEventAction(event);
}

void KRXLanguageChooserController::layoutSubcontrols() {
    GXViewController::layoutSubcontrols();
    GXControl* container = view();
    if (!container) return;
    pf::Rect bounds = container->bounds();
    if (!_isOOB) {
        _menuView->setFrame(bounds);
        return;
    }
    const double width = bounds.size.width, height = bounds.size.height;
    // The framework's space is 1080 points tall exactly when the display mode has 1080 lines.
    const bool fullHD = height >= 1080;
    // The height kept free above the list for the disclaimer, prompt and divider. The list starts
    // at its lower edge and takes the rest, and rounding puts that edge on a whole point.
    const double band = std::round(fullHD ? 310 + KRXNormToHeight(KRXNormFromHeight(38, kKRXReferenceResolution1080))
                                          : KRXNormToHeight(KRXNormFromHeight(195, kKRXReferenceResolution720)));
    _menuView->setFrame({0, float(band), float(width), float(height - band)});
    // The texts take 95 percent of the width and are centred: a width of 1920 gives 1824 with 48
    // left on each side.
    const float textWidth = float(std::round(width * 0.95));
    const float textX = float(std::round((width - textWidth) / 2));
    // Fixed places inside the band, whatever the height: the disclaimer takes 0 to 80, the prompt
    // 91 to 201, and the divider starts at 209. Changing one means checking its neighbours and the
    // band.
    _setupPrompt->setFrame({textX, 91, textWidth, 110});
    _setupPromptDisclaimer->setFrame({textX, 0, textWidth, 80});
    pf::Size divider = _setupPromptDivider->sizeThatFits({float(width), float(height)});
    _setupPromptDivider->setFrame({0, 209, float(width), divider.height});
}

void KRXLanguageChooserController::selectCurrentLanguage() {
    std::string current = pf::systemLanguage();
    int32_t row = 0;
    for (size_t i = 0; i < _languageKeys.size(); ++i) {
        // The keys may be in another form than the system language, so the canonical identifiers
        // are compared. If none matches, row 0 stays selected.
        if (pf::canonicalLanguageIdentifier(_languageKeys[i]) == current) {
            row = int32_t(i);
            break;
        }
    }
    if (!_languageKeys.empty()) list()->selectRowAtIndexPath(*pf::IndexPath::make(0, row));
}

void KRXLanguageChooserController::wasPushed() {
    GXViewController::wasPushed();
    if (_isOOB && stack()) {
        // The set-up's first screen: a keyboard switched on now can be typed on in the next ones.
        if (!_peripheralManager) _peripheralManager = pf::make<TVPeripheralManagerUI>(pf::Ref<GXControllerStack>(stack()));
        pf::Ref<KRXLanguageChooserController> self(this);
        // Set before the discovery starts, so that a device found at once already has a delegate
        // to be reported to.
        _peripheralManager->setBluetoothDelegate(pf::IWeak<TVPeripheralManagerUIBluetoothDelegate>(self));
        if (!_scanningForBluetoothDevicesDisabled) startBluetoothDiscovery();
    }
    selectCurrentLanguage();
}

std::string KRXLanguageChooserController::accessibilityLabel() const { return _menuView->accessibilityLabel(); }

std::string KRXLanguageChooserController::accessibilitySecondaryLabel() const {
    if (!_isOOB) return GXViewController::accessibilitySecondaryLabel();
    // The prompt and disclaimer lie outside the menu view, whose label is the primary one, so they
    // are joined here for the screen reader.
    return GXAXJoinLabels(_setupPrompt->accessibilityLabel(), _setupPromptDisclaimer->accessibilityLabel());
}

void KRXLanguageChooserController::wasPopped() {
    // Releasing the manager and popping can drop other references to this screen; this one lasts
    // to the end of the method.
    pf::Ref<KRXLanguageChooserController> protectedThis(this);
    // The pairing screens and the adapter's scanning belong to this screen; the manager holds the
    // stack, so it goes with them.
    stopBluetoothDiscovery();
    // The order matters: discovery is stopped while the manager still exists, since
    // stopBluetoothDiscovery() does nothing without one. Then the delegate is cleared, and only
    // then is the manager released. A later push makes a new one.
    if (_peripheralManager) _peripheralManager->setBluetoothDelegate({});
    _peripheralManager = nullptr;
    GXViewController::wasPopped();
}

void KRXLanguageChooserController::setScanningForBluetoothDevicesDisabled(bool disabled) {
    // Compared before the flag is overwritten, so that setting the same value again neither
    // restarts nor stops the scanning.
    bool changed = disabled != _scanningForBluetoothDevicesDisabled;
    _scanningForBluetoothDevicesDisabled = disabled;
    // Before the push there is nothing to switch: the push starts the discovery unless disabled.
    if (!_isOOB || !_peripheralManager || !changed) return;
    if (disabled) stopBluetoothDiscovery();
    else startBluetoothDiscovery();
}

void KRXLanguageChooserController::startBluetoothDiscovery() {
    if (_peripheralManager) _peripheralManager->startScanningForBluetoothDevices();
}

void KRXLanguageChooserController::stopBluetoothDiscovery() {
    // Without a manager, before the push or after the pop, there are no pairing screens to remove
    // and no scan to stop.
    if (!_peripheralManager) return;
    _peripheralManager->removeAllUI();
    _peripheralManager->stopScanningForBluetoothDevices();
}

// This callback and the next hand the device straight back to the manager that reported it. The
// controller keeps no devices of its own; being the delegate is what lets pairing go ahead while
// this screen is up.
void KRXLanguageChooserController::peripheralManagerDeviceDiscovered(TVPeripheralManagerUI& manager,
                                                                     const pf::BluetoothDevice& device) {
    manager.triggerPinPairingSequenceIfNeededWithBluetoothDevice(device);
}

void KRXLanguageChooserController::peripheralManagerDeviceReadyToPair(TVPeripheralManagerUI& manager,
                                                                      const pf::BluetoothDevice& device) {
    manager.generatedPinPairRequestWithBluetoothDevice(device);
}
