#include "apps/settings/SettingsDeviceNameController.h"

#include "platform/base/Error.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/KRXLog.h"
#include "radio/service/PFDeviceInterface.h"
#include "apps/settings/SettingsStrings.h"
#include "ui/controllers/GXControllerStack.h"
#include "ui/core/foundation/BundleGXAdditions.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/foundation/GXSoundHandler.h"
#include "ui/core/theme/GXThemeInfo.h"
#include "ui/lists/GXMenuItem.h"
#include "ui/lists/GXMenuView.h"
#include "ui/textentry/GXTextEntryController.h"
#include "ui/textentry/GXTextEntryHistoryInterface.h"
#include "ui/textentry/GXTextEntryControl.h"
#include "ui/textentry/GXTextFieldControl.h"

namespace {

constexpr int32_t kSelectionSound = 1;
// The full keyboard with capitals and symbols.
constexpr int32_t kFullKeyboardStyle = 5;
constexpr const char* kLogComponent = "settings";

std::string replacingAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string defaultName() { return SettingsLocalizedString("SettingDeviceNameVimmera"); }

std::string currentDeviceName() {
    auto* device = PFDeviceInterface::shared();
    return device ? device->hwDeviceName() : "";
}

void setDeviceName(const std::string& name) {
    if (auto* device = PFDeviceInterface::shared()) device->setHWDeviceName(name);
}

}  // namespace

pf::Ref<SettingsDeviceNameController> SettingsDeviceNameController::init() {
    auto screen = pf::make<SettingsDeviceNameController>();
    screen->_setUp();
    return screen;
}

SettingsDeviceNameController::SettingsDeviceNameController() = default;

SettingsDeviceNameController::~SettingsDeviceNameController() {
    if (_menuView && _menuView->list()) {
        _menuView->list()->setDataSource(nullptr);
        _menuView->list()->setDelegate(nullptr);
    }
}

void SettingsDeviceNameController::_setUp() {
    _names = _collectNames();
    _menuView = GXMenuView::menuViewWithListAlignment(1);
    _menuView->setTitle(SettingsLocalizedString("SettingDeviceNameTitle"));
    _menuView->setMenuDescription(SettingsLocalizedString("SettingDeviceNameDescription"));
    _menuView->setVerticalSpacer(GXThemeInfo::sharedTheme()->verticalSpacingOOB());
    pf::Ref<SettingsDeviceNameController> self(this);
    _menuView->list()->setDataSource(pf::IWeak<GXListViewDataSource>(self));
    _menuView->list()->setDelegate(pf::IWeak<GXListViewDelegate>(self));
    setView(_menuView);
    if (auto* history = GXTextEntryHistoryInterface::shared())
        history->registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(kSettingsDeviceNameHistoryClient,
                                                                          {kSettingsDeviceNameHistoryBehavior}, 0);
}

std::vector<std::string> SettingsDeviceNameController::_collectNames() {
    std::vector<std::string> names;
    std::string path = GXLocalizedStringManager::pathForResourceOfTypeForBundle("SettingDeviceNames", "plist",
                                                                               *primaryResourceBundle());
    if (path.empty()) {
        _KRXLog(3, kLogComponent, "SETTING: Failed to locate device name list.");
        return names;
    }
    pf::Ref<pf::Error> error;
    pf::Value list = pf::propertyListWithContentsOfFile(path, &error);
    if (error || !list.isDictionary()) {
        _KRXLog(3, kLogComponent, "SETTING: Unable to read device names file.");
        return names;
    }
    pf::Value keys = list["DeviceNames"];
    if (!keys.isArray()) {
        _KRXLog(3, kLogComponent, "SETTING: Device name array not valid.");
        return names;
    }
    for (const pf::Value& key : keys.arrayValue()) {
        // A name that is no key cannot be looked up: the file is broken from there on.
        if (!key.isString()) {
            _KRXLog(3, kLogComponent, "SETTING: Unable to read device names file.");
            break;
        }
        names.push_back(SettingsLocalizedString(key.stringValue()));
    }
    return names;
}

std::optional<std::string> SettingsDeviceNameController::_templatedName(const std::string& name) {
    std::string base = defaultName();
    if (name == base) return name;
    std::string format = SettingsLocalizedString("SettingDeviceNameTemplate");
    // A table without the entry answers the key itself, which is no template either.
    if (format.empty() || format == "SettingDeviceNameTemplate") {
        _KRXLog(3, kLogComponent, "Failed to get Olvent name template.");
        return std::nullopt;
    }
    return replacingAll(replacingAll(format, "^1", name), "^2", base);
}

size_t SettingsDeviceNameController::_indexOfCurrentName() const {
    std::string current = currentDeviceName();
    if (current == defaultName()) return 0;
    for (size_t row = 1; row < _names.size(); ++row) {
        std::optional<std::string> named = _templatedName(_names[row]);
        if (!named) break;
        if (*named == current) return row;
    }
    return _customRow();
}

void SettingsDeviceNameController::wasPushed() {
    GXViewController::wasPushed();
    _menuView->list()->selectRowAtIndexPath(*pf::IndexPath::make(0, int32_t(_indexOfCurrentName())));
}

std::optional<int32_t> SettingsDeviceNameController::listNumberOfRowsInSection(GXListView&, int32_t section) {
    return section == 0 ? int32_t(_names.size() + 1) : 0;
}

std::optional<pf::Ref<GXControl>> SettingsDeviceNameController::listMenuItemForRowAtIndexPath(GXListView&,
                                                                                            const pf::IndexPath& path) {
    auto item = GXMenuItem::control();
    size_t row = size_t(path.row());
    std::string text = row < _names.size() ? _names[row] : SettingsLocalizedString("SettingDeviceNameCustom");
    item->setTextWithAttributes(text, item->centeredTextAttributes());
    return pf::Ref<GXControl>(item);
}

bool SettingsDeviceNameController::listDidSelectItemAtIndexPath(GXListView&, const pf::IndexPath* path) {
    if (!path || path->row() < 0) return false;
    GXSoundHandler::playSound(kSelectionSound);
    size_t row = size_t(path->row());
    if (row >= _customRow()) {
        _pushCustomNameEntry();
        return true;
    }
    setDeviceName(_templatedName(_names[row]).value_or(_names[row]));
    if (auto* controllers = stack()) controllers->removeController(pf::Ref<GXController>(this));
    return true;
}

void SettingsDeviceNameController::_pushCustomNameEntry() {
    auto entry = GXTextEntryController::initWithTextEntryStyle(kFullKeyboardStyle);
    _customNameController = entry;
    entry->setTitle(SettingsLocalizedString("SettingDeviceNameTitle"));
    entry->setSupplementaryText(SettingsLocalizedString("SettingDeviceNamePromptText"));
    entry->setTextEntryTextFieldLabel(SettingsLocalizedString("SettingDeviceNameEditorLabel"));
    entry->setShowUserEnteredText(true);
    entry->setTextFieldDelegate(pf::IWeak<GXTextFieldDelegate>(pf::Ref<SettingsDeviceNameController>(this)));
    entry->setInitialTextEntryText(currentDeviceName());
    entry->setTextEntryHistoryClientTextEntryBehavior(kSettingsDeviceNameHistoryClient,
                                                      kSettingsDeviceNameHistoryBehavior);
    entry->setDisplayTextEntryHistory(true);
    if (entry->editor()) entry->editor()->setTextLengthLimit(kSettingsDeviceNameLengthLimit);
    if (auto* controllers = stack()) controllers->pushController(entry);
}

void SettingsDeviceNameController::textDidEndEditing(GXTextFieldControl& field) {
    GXControllerStack* controllers = stack();
    if (!controllers || !_customNameController || controllers->peekController() != _customNameController.get())
        return;
    std::string typed = field.stringValue();
    if (!typed.empty()) setDeviceName(typed);
    // Back past the name screen to the General screen, whatever was typed.
    pf::Ref<GXController> entry = _customNameController;
    _customNameController = nullptr;
    controllers->removeController(entry);
    controllers->removeController(pf::Ref<GXController>(this));
}

std::string SettingsDeviceNameController::accessibilityLabel() const {
    return _menuView ? _menuView->accessibilityLabel() : GXViewController::accessibilityLabel();
}
